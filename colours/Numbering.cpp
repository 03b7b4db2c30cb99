#include "colours/Numbering.h"

#include "colours/ColorTable.h"
#include "graphics/Bitmap.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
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
// both collections join the table, and it is sorted.
bool NumberColours(const TBitmap& bitmap, TColorTable& table, const TExportProgress& progress)
{
    const int64_t total = int64_t{bitmap.Width()} * bitmap.Height();
    TColourCollector upper(bitmap);
    std::optional<TColourCollector> lower;
    std::thread helper;
    std::atomic<int64_t> helperDone{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> helperFinished{false};
    int split = bitmap.Height();
    if (HelperPays(bitmap) && bitmap.Height() > 1) {
        lower.emplace(bitmap);
        try {
            helper = std::thread([&, firstRow = bitmap.Height() / 2] {
                CollectRows(*lower, bitmap, firstRow, bitmap.Height(), [&](int pixels) {
                    helperDone += pixels;
                    return !stop;
                });
                helperFinished = true;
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
    bool complete = CollectRows(upper, bitmap, 0, split, report);
    while (complete && helper.joinable() && !helperFinished) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        complete = report(0);
    }
    join(&helper);
    upper.AddTo(table);
    if (lower)
        lower->AddTo(table);
    if (complete)
        table.SortColors();
    return complete;
}

} // namespace pix
