/*
 * Runs the pixcsv command line. ParseArguments turns the arguments into TOptions and throws
 * EUsageError for wrong or conflicting ones. RunPixCsv reads any palette once and calls Convert
 * for each input in turn. Convert loads the picture, numbers and chooses its colours through the
 * shared pipeline, and writes the table and any legend, committing both only after both are
 * written. TProgressReport spreads progress over one conversion's passes and turns an interrupt
 * flag into a cancel, which Convert throws as ECancelled to stop the whole run.
 */
#include "app/pixcsv/PixCsv.h"

#include "app/core/Conversion.h"
#include "app/core/Messages.h"
#include "app/core/TableKinds.h"
#include "colours/ChartExport.h"
#include "colours/ColorTable.h"
#include "colours/CsvExport.h"
#include "colours/NumberedTable.h"
#include "colours/Numbering.h"
#include "colours/PaletteFile.h"
#include "colours/WorkbookExport.h"
#include "graphics/PngGraphic.h"
#include "platform/OutputFile.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>

#ifndef PIXELIZER_VERSION
// The version text used when the build defines none.
#define PIXELIZER_VERSION "unknown"
#endif

namespace pix {

namespace {

constexpr const char* kUsage =
    "usage: pixcsv [-o OUTPUT | --xlsx | --pdf] [--paper A4|Letter] [--black-and-white]\n"
    "              [--legend FILE] [--colours N] [--palette FILE] [--dither] [-q] INPUT.png...\n";
constexpr const char* kHelp =
    "Converts PNG pictures into CSV tables of colour numbers: the distinct colours\n"
    "of a picture are sorted by red + 256 * green + 65536 * blue and numbered from 1;\n"
    "every pixel row becomes a line of numbers, each followed by \";\", ended by CR LF.\n"
    "Partly transparent pictures are numbered as drawn onto black.\n"
    "An OUTPUT ending in \".xlsx\" (any case) is written as a spreadsheet workbook\n"
    "instead: a cell per pixel holding its number, filled with its colour, and a\n"
    "second sheet with the key of colours and pixel counts. An OUTPUT ending in\n"
    "\".pdf\" is written as a chart to print: an overview, pages of numbered cells\n"
    "filled with their colours, a bold line every ten cells, and the key.\n"
    "\n"
    "  -o, --output OUTPUT  write to OUTPUT (\"-\" for standard output, CSV only);\n"
    "                       one input only. Without it, INPUT's name with the\n"
    "                       extension \".csv\"\n"
    "  --xlsx               write each INPUT's workbook to INPUT's name with the\n"
    "                       extension \".xlsx\"\n"
    "  --pdf                write each INPUT's chart to INPUT's name with the\n"
    "                       extension \".pdf\"\n"
    "  --paper A4|Letter    the chart's paper, A4 when not given\n"
    "  --black-and-white    the chart's numbers and lines without fills, for\n"
    "                       printers without colour\n"
    "  --legend FILE        also write the colour key, \"NUMBER;#RRGGBB;COUNT\" per\n"
    "                       line, COUNT the pixels of that colour, and \";NAME\"\n"
    "                       where a palette names it; one input only\n"
    "  --colours N          number at most N colours (1 to 65536), chosen for the\n"
    "                       picture by how they look (CIELAB), each colour taking\n"
    "                       the nearest by CIEDE2000; a picture of N colours or\n"
    "                       fewer keeps its own\n"
    "  --palette FILE       take the colours of a palette file instead, each\n"
    "                       colour the nearest by CIEDE2000: a GIMP palette,\n"
    "                       #RRGGBB lines, CSV with a hex or R,G,B fields, or a\n"
    "                       key written by --legend; with --colours, the best N\n"
    "                       of them\n"
    "  --dither             spread each pixel's difference to its neighbours\n"
    "                       (error diffusion) instead; needs --colours or\n"
    "                       --palette\n"
    "  -q, --quiet          no progress on standard error\n"
    "  -h, --help           show this text\n"
    "  --version            show the version\n"
    "\n"
    "An existing output is replaced only once the new one is completely written.\n"
    "Exit status: 0 all converted, 1 some input failed, 2 wrong command line,\n"
    "130 interrupted.\n";

// Progress shows only once a conversion has taken this long.
constexpr std::chrono::milliseconds kQuietTime{1000};
// Once shown, progress is redrawn at most once per this interval.
constexpr std::chrono::milliseconds kProgressInterval{100};

// The value options hold their text as given. Colours and Paper are checked in ParseArguments, and
// Colours is parsed again in RunPixCsv.
struct TOptions {
    std::optional<std::string> Output;
    std::optional<std::string> Legend;
    std::optional<std::string> Colours;
    std::optional<std::string> Palette;
    bool Dither = false;
    // The kind of table written beside each input, under a name derived
    // from the input's.
    const TTableKind* Kind = &DefaultTableKind();
    std::optional<std::string> Paper;
    TChartOptions Chart;
    bool Quiet = false;
    bool Help = false;
    bool Version = false;
    std::vector<std::string> Inputs;
};

// Caught only in RunPixCsv, which prints Message with the usage and returns the usage status.
struct EUsageError {
    std::string Message;
};

// Accepts "-o X", "--output X" and "--output=X" for an option with a value.
bool TakeValue(const std::vector<std::string>& arguments, std::size_t& i, const char* shortName,
               const std::string& longName, std::optional<std::string>& value)
{
    const std::string& argument = arguments[i];
    // The rfind at 0 is a prefix test: "--output=a.csv" gives "a.csv", and "--output=" gives an
    // empty value.
    if (argument.rfind(longName + "=", 0) == 0) {
        value = argument.substr(longName.size() + 1);
        return true;
    }
    // A null shortName means the option has only its long form.
    if (argument != longName && (!shortName || argument != shortName))
        return false;
    // The option is the last argument, so no value can follow it.
    if (i + 1 == arguments.size())
        throw EUsageError{"option " + argument + " needs a value"};
    // Advancing i makes the caller's loop skip the value, so a value such as "-x" is never read as
    // an option.
    value = arguments[++i];
    return true;
}

// "--xlsx" for the workbook: every kind but the default has an option of
// its own; nothing for any other argument.
const TTableKind* KindOption(const std::string& argument)
{
    // subspan(1) skips the default kind, so "--csv" is no option and ends as "unknown option
    // --csv".
    for (const TTableKind& kind : TableKinds().subspan(1))
        if (argument.starts_with("--") && argument.substr(2) == kind.Key())
            return &kind;
    return nullptr;
}

// The value of --colours.
int ColourCount(const std::string& text)
{
    int count = 0;
    // At most five digits keeps stoi from overflowing and rules out signs and spaces. "0", or a
    // value above kMostChosenColours, then fails the range test.
    const bool digits = !text.empty() && text.size() <= 5
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits)
        count = std::stoi(text);
    if (count < 1 || count > kMostChosenColours)
        throw EUsageError{"--colours takes a number from 1 to " + std::to_string(kMostChosenColours)};
    return count;
}

bool IsChart(const TTableKind& kind)
{
    // A chart is recognised by its writer's dynamic type, so pixcsv can write it with its own
    // chart options.
    return dynamic_cast<const TChartTableWriter*>(&kind.Writer) != nullptr;
}

TPaper PaperNamed(std::string name)
{
    // ASCII lower-casing, so "A4", "a4" and "LETTER" are all accepted.
    for (char& c : name)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (name == "a4")
        return TPaper::A4;
    if (name == "letter")
        return TPaper::Letter;
    throw EUsageError{"--paper takes A4 or Letter"};
}

TOptions ParseArguments(const std::vector<std::string>& arguments)
{
    TOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // "-" and empty arguments are inputs, and after "--" every argument is an input, even one
        // starting with "-".
        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-')
            options.Inputs.push_back(argument);
        else if (argument == "--")
            optionsEnded = true;
        else if (const TTableKind* kind = KindOption(argument))
            options.Kind = kind;
        else if (argument == "-q" || argument == "--quiet")
            options.Quiet = true;
        else if (argument == "-h" || argument == "--help")
            options.Help = true;
        else if (argument == "--version")
            options.Version = true;
        else if (argument == "--dither")
            options.Dither = true;
        else if (argument == "--black-and-white")
            options.Chart.BlackAndWhite = true;
        else if (!TakeValue(arguments, i, "-o", "--output", options.Output)
                 && !TakeValue(arguments, i, nullptr, "--legend", options.Legend)
                 && !TakeValue(arguments, i, nullptr, "--colours", options.Colours)
                 && !TakeValue(arguments, i, nullptr, "--palette", options.Palette)
                 && !TakeValue(arguments, i, nullptr, "--paper", options.Paper))
            throw EUsageError{"unknown option " + argument};
    }
    // Help and version skip every check, even the one for a missing input.
    if (options.Help || options.Version)
        return options;
    if (options.Inputs.empty())
        throw EUsageError{"no input file"};
    if (options.Inputs.size() > 1 && (options.Output || options.Legend))
        throw EUsageError{"-o and --legend take one input only"};
    // Kind points into the list, so any kind other than the default means --xlsx or --pdf was
    // given.
    const bool kindAsked = options.Kind != &DefaultTableKind();
    // An absent Output compares unequal to "-", so only an explicit "-o -" is refused here.
    if (kindAsked && options.Output == "-")
        throw EUsageError{std::string("a ") + options.Kind->Noun + " needs a file, not standard output"};
    if (kindAsked && options.Output)
        throw EUsageError{"--" + std::string(options.Kind->Key()) + " and -o both name the output; give one of them"};
    if (options.Output == "-" && options.Legend == "-")
        throw EUsageError{"the table and the legend cannot both go to standard output"};
    // Called only to check the value; the count itself is taken again in RunPixCsv.
    if (options.Colours)
        ColourCount(*options.Colours);
    if (options.Dither && !options.Colours && !options.Palette)
        throw EUsageError{"--dither needs --colours or --palette"};
    if (options.Paper || options.Chart.BlackAndWhite) {
        // With -o, the kind is the one the output's name asks for. So "-o out.pdf --paper Letter"
        // passes, while "--paper Letter" alone fails, since the default kind is CSV.
        if (!IsChart(options.Output ? KindOfName(*options.Output) : *options.Kind))
            throw EUsageError{"--paper and --black-and-white are for charts (.pdf) only"};
        if (options.Paper)
            options.Chart.Paper = PaperNamed(*options.Paper);
    }
    return options;
}

class ECancelled {};

// Reports progress of the passes of one conversion on a terminal, and
// turns an interrupt into a cancel.
class TProgressReport {
public:
    // Shown only when not quiet and standard error is a terminal; the interrupt is checked either
    // way.
    TProgressReport(TPixCsvStreams& streams, bool show, std::string input, int passes)
        : fStreams(streams)
        , fShow(show && streams.ErrIsTerminal)
        , fInput(std::move(input))
        , fPasses(passes)
        , fStart(std::chrono::steady_clock::now())
    {
    }
    ~TProgressReport()
    {
        // Overwrites the widest line drawn with spaces, so the terminal's next output starts on a
        // clean line.
        if (fShown)
            fStreams.Err << '\r' << std::string(fWidth, ' ') << '\r' << std::flush;
    }

    TExportProgress Pass(int pass)
    {
        // The function captures this, so it is called only while the report lives, which Convert's
        // scope ensures.
        return [this, pass](int64_t done, int64_t total) { return Report(pass, done, total); };
    }

private:
    bool Report(int pass, int64_t done, int64_t total)
    {
        // Checked before the quiet test, so a quiet run can still be interrupted.
        if (fStreams.Interrupted && *fStreams.Interrupted)
            return false;
        if (!fShow)
            return true;
        const auto now = std::chrono::steady_clock::now();
        // fLastShown starts at the clock's epoch, so the interval test passes the first time the
        // quiet time is over.
        if (now - fStart < kQuietTime || now - fLastShown < kProgressInterval)
            return true;
        fLastShown = now;
        // Each pass takes an equal share of the total. Pass 1 of 3 at half done gives (100 + 50) /
        // 3 = 50%, and an empty pass counts as complete.
        const int64_t percent = (pass * 100 + (total > 0 ? done * 100 / total : 100)) / fPasses;
        const std::string line = "pixcsv: " + fInput + ": " + std::to_string(percent) + "%";
        // Kept at the widest line, so the destructor's spaces cover every line drawn.
        fWidth = std::max(fWidth, line.size());
        fStreams.Err << '\r' << line << std::flush;
        fShown = true;
        return true;
    }

    TPixCsvStreams& fStreams;
    bool fShow;
    std::string fInput;
    int fPasses;
    std::chrono::steady_clock::time_point fStart;
    std::chrono::steady_clock::time_point fLastShown{};
    bool fShown = false;
    std::size_t fWidth = 0;
};

// The table, or nothing for standard output, which is written at once.
std::unique_ptr<TReplacementFile> WriteTableOutput(const TNumberedTable& table, const std::string& name,
                                                   const TOptions& options, TPixCsvStreams& streams,
                                                   const TExportProgress& progress)
{
    // Standard output always takes CSV, written straight to the stream with nothing to commit;
    // ParseArguments refuses other kinds with "-".
    if (name == "-") {
        if (!TCsvTableWriter().WriteTo(table, streams.StandardOutput, progress))
            throw ECancelled();
        return nullptr;
    }
    // The chart's writer with pixcsv's options for it.
    const TChartTableWriter chart(options.Chart);
    const TTableKind& kind = KindOfName(name);
    // A chart is written with pixcsv's paper and black-and-white choice; other kinds use their
    // list writers.
    std::unique_ptr<TReplacementFile> file = WriteTable(table, name, IsChart(kind) ? chart : kind.Writer, progress);
    if (!file)
        throw ECancelled();
    return file;
}

std::unique_ptr<TReplacementFile> WriteLegendOutput(const TNumberedTable& table, const std::string& name,
                                                    TPixCsvStreams& streams)
{
    // A legend on standard output is written at once; ParseArguments keeps the table from going
    // there as well.
    if (name == "-") {
        WriteLegend(table, streams.StandardOutput);
        return nullptr;
    }
    auto file = std::make_unique<TReplacementFile>(name);
    WriteLegend(table, *file);
    return file;
}

void Convert(const std::string& input, const TOptions& options, const TColourChoice& choice, TPixCsvStreams& streams)
{
    // Numbering, the reduction when asked, writing.
    const int passes = choice.Reduces() ? 3 : 2;
    // Without a reduction there are two passes: Choose returns at once and never reports pass 1,
    // so writing is pass 1 of 2. With a reduction, writing is pass 2 of 3.
    TProgressReport progress(streams, !options.Quiet, input, passes);
    TPNGGraphic bitmap;
    LoadPicture(input, bitmap);
    TColorTable colours;
    if (!NumberColours(bitmap, colours, progress.Pass(0)))
        throw ECancelled();

    TNumberedTable own(bitmap, colours);
    TChosenTable chosen(own);
    if (!chosen.Choose(choice, progress.Pass(1)))
        throw ECancelled();
    const TNumberedTable& table = chosen.Table();
    // Without -o, the name is derived from the input's: "a.png" with --pdf gives "a.pdf".
    const std::string output = options.Output.value_or(NameOfKind(input, *options.Kind));
    const auto tableFile = WriteTableOutput(table, output, options, streams, progress.Pass(passes - 1));
    // The legend is written before either file is committed, so a failure writing it leaves the
    // table's old file in place too.
    const auto legendFile = options.Legend ? WriteLegendOutput(table, *options.Legend, streams) : nullptr;
    if (tableFile)
        tableFile->Commit();
    if (legendFile)
        legendFile->Commit();
}

} // namespace

int RunPixCsv(const std::vector<std::string>& arguments, TPixCsvStreams& streams)
{
    TOptions options;
    try {
        options = ParseArguments(arguments);
    } catch (const EUsageError& error) {
        streams.Err << "pixcsv: " << error.Message << '\n'
                    << kUsage << "Try 'pixcsv --help' for more information.\n";
        // A wrong command line converts nothing.
        return kPixCsvUsage;
    }
    if (options.Help) {
        streams.Out << kUsage << '\n' << kHelp;
        return kPixCsvDone;
    }
    if (options.Version) {
        streams.Out << "pixcsv " PIXELIZER_VERSION "\n";
        return kPixCsvDone;
    }

    TColourChoice choice;
    // Cannot throw here, since ParseArguments has already checked the value.
    choice.Count = options.Colours ? ColourCount(*options.Colours) : 0;
    choice.Dither = options.Dither;
    if (options.Palette) {
        // Read once for every input; without it none can be converted.
        try {
            choice.Palette = ReadPaletteFile(*options.Palette);
        } catch (const std::exception& failure) {
            streams.Err << "pixcsv: " << WithFullStop(FailureMessage(failure)) << '\n';
            // A palette that cannot be read fails the run before any input is tried.
            return kPixCsvFailed;
        }
    }

    int status = kPixCsvDone;
    for (const std::string& input : options.Inputs) {
        try {
            Convert(input, options, choice, streams);
        } catch (const ECancelled&) {
            streams.Err << "pixcsv: " << input << ": interrupted\n";
            // An interrupt stops the inputs still to come, while a failure only marks the status
            // and goes on to the next input.
            return kPixCsvInterrupted;
        } catch (const EWorkbookColourLimit& failure) {
            // The count suggested is the smaller of the workbook's limit and the most that
            // --colours accepts, so it is one the option takes.
            streams.Err << "pixcsv: " << input << ": " << failure.what() << "; fewer with --colours "
                        << std::min(kWorkbookColours, kMostChosenColours) << " or less.\n";
            status = kPixCsvFailed;
        } catch (const std::exception& failure) {
            streams.Err << "pixcsv: " << input << ": " << FailureText(failure) << '\n';
            status = kPixCsvFailed;
        }
    }
    // kPixCsvFailed if any input failed, otherwise kPixCsvDone.
    return status;
}

} // namespace pix
