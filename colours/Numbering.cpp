#include "colours/Numbering.h"

#include "colours/ColorTable.h"
#include "graphics/Bitmap.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace pix {

namespace {

// Smaller pictures are done before a thread would have started.
constexpr int64_t kHelperFrom = 1 << 18;

// Pixels between two progress reports: rare enough to cost nothing, often
// enough that a cancel is felt at once on any row width.
constexpr int kPixelsPerStep = 1 << 16;

// What one thread collects of its rows: the indexes met in an indexed
// bitmap, whose colours are looked up once at the end, and the colour
// values met in any other, a run's once. A row that repeats the one above
// adds nothing.
class TColourCollector {
public:
    explicit TColourCollector(const TBitmap& bitmap)
        : fBitmap(bitmap)
    {
        if (!bitmap.Indexed())
            fValues.emplace();
    }

    // Count pixels of row y from x on.
    void Collect(int x, int y, int count)
    {
        if (fBitmap.RepeatsRowAbove(y))
            return;
        if (fValues) {
            fBitmap.ForEachRun(x, y, count, [this](int, int, int32_t value) { fValues->Add(value); });
            return;
        }
        const uint8_t* indexes = fBitmap.Indexes(y);
        for (int i = x; i < x + count; ++i)
            fIndexes[indexes[i]] = true;
    }

    // Takes in what another collector of the same bitmap collected.
    void Add(const TColourCollector& other)
    {
        if (fValues) {
            fValues->Add(*other.fValues);
            return;
        }
        for (std::size_t index = 0; index < fIndexes.size(); ++index)
            fIndexes[index] = fIndexes[index] || other.fIndexes[index];
    }

    void AddTo(TColorTable& table) const
    {
        if (fValues) {
            table.AddColours(*fValues);
            return;
        }
        std::vector<int32_t> colours;
        for (int index = 0; index < 256; ++index)
            if (fIndexes[static_cast<std::size_t>(index)])
                colours.push_back(fBitmap.ColourOfIndex(static_cast<uint8_t>(index)));
        table.AddColours(colours.data(), static_cast<int>(colours.size()));
    }

private:
    const TBitmap& fBitmap;
    std::array<bool, 256> fIndexes{};
    std::optional<TColourSet> fValues;
};

// Collects rows firstRow to endRow - 1 in steps of at most kPixelsPerStep
// pixels of a row, calling report(pixels) after each; false once a report
// returned false.
template <class Report>
bool CollectRows(TColourCollector& collector, const TBitmap& bitmap, int firstRow, int endRow, Report report)
{
    const int width = bitmap.Width();
    for (int y = firstRow; y < endRow; ++y) {
        for (int x = 0; x < width; x += kPixelsPerStep) {
            const int count = std::min(kPixelsPerStep, width - x);
            collector.Collect(x, y, count);
            if (!report(count))
                return false;
        }
    }
    return true;
}

} // namespace

bool HelperPays(const TBitmap& bitmap)
{
    return int64_t{bitmap.Width()} * bitmap.Height() >= kHelperFrom && std::thread::hardware_concurrency() > 1;
}

// The lower half of the rows is collected on a helper thread while this
// thread collects the upper half and reports the progress of both; then
// both collections join the table as one, and it is sorted.
bool NumberColours(const TBitmap& bitmap, TColorTable& table, const TExportProgress& progress)
{
    const int64_t total = int64_t{bitmap.Width()} * bitmap.Height();
    TColourCollector upper(bitmap);
    std::optional<TColourCollector> lower;
    std::thread helper;
    std::atomic<int64_t> helperDone{0};
    std::atomic<bool> stop{false};
    std::mutex finishing;
    std::condition_variable finished;
    bool helperFinished = false;
    int split = bitmap.Height();
    if (HelperPays(bitmap) && bitmap.Height() > 1) {
        lower.emplace(bitmap);
        try {
            helper = std::thread([&, firstRow = bitmap.Height() / 2] {
                CollectRows(*lower, bitmap, firstRow, bitmap.Height(), [&](int pixels) {
                    helperDone += pixels;
                    return !stop;
                });
                const std::lock_guard lock(finishing);
                helperFinished = true;
                finished.notify_one();
            });
            split = bitmap.Height() / 2;
        } catch (const std::system_error&) {
            // Without a second thread this one takes every row.
        }
    }
    // Stops and joins the helper on every way out, a failing report too.
    const auto join = [&](std::thread* thread) {
        stop = true;
        if (thread->joinable())
            thread->join();
    };
    const std::unique_ptr<std::thread, decltype(join)> joined(&helper, join);
    int64_t done = 0;
    const auto report = [&](int64_t pixels) {
        done += pixels;
        return !progress || progress(done + helperDone, total);
    };
    // Reports go on while the helper finishes its half, which ends the wait
    // at once rather than at the next report.
    const auto helperFinishes = [&] {
        std::unique_lock lock(finishing);
        return finished.wait_for(lock, std::chrono::milliseconds(10), [&] { return helperFinished; });
    };
    bool complete = CollectRows(upper, bitmap, 0, split, report);
    while (complete && helper.joinable() && !helperFinishes())
        complete = report(0);
    join(&helper);
    if (lower)
        upper.Add(*lower);
    upper.AddTo(table);
    if (complete)
        table.SortColors();
    return complete;
}

} // namespace pix
