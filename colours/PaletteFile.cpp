// Palette files: text --lines--> fields --a colour and a name per line-->
// entries. Every line is looked at once; nothing grows beyond the file's
// size, which is checked before it is read.

#include "colours/PaletteFile.h"

#include "platform/InputFile.h"

#include <algorithm>
#include <array>
#include <optional>

namespace pix {

namespace {

// The blanks that trimming and space-splitting skip. '\n' is absent because lines are split on it
// first, and '\r' is absent because Parse strips only a line's final one.
constexpr std::string_view kSpaces = " \t\v\f";

// Returns an empty view when the text is all blanks. For example, "  ab " has first 2 and last 3,
// which gives "ab".
std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

// Folds ASCII letters only. Bytes of multi-byte UTF-8 are at or above 0x80, so they pass through
// unchanged, and header matching is case-blind for ASCII names only.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Returns -1 for any character that is not a hex digit, so callers can reject the whole field.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "RRGGBB" or, when withHash, "#RRGGBB", as a colour value.
std::optional<int32_t> HexColour(std::string_view field, bool withHash)
{
    // With the hash required, a bare "RRGGBB" is refused here. ColourByHeader and TakeLine's last
    // pass call again without the hash.
    if (withHash) {
        if (field.empty() || field[0] != '#')
            return std::nullopt;
        field.remove_prefix(1);
    }
    if (field.size() != 6)
        return std::nullopt;
    int32_t rgb = 0;
    for (const char c : field) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        // Six digits of four bits fill 24 bits. "FF8000" builds 0xFF8000, and the swap below turns
        // it into 0x0080FF, with red 0xFF in the low byte.
        rgb = rgb << 4 | digit;
    }
    // Written red first; a colour value has red lowest.
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

bool IsInteger(std::string_view field)
{
    // Accepts ASCII digits only, with no sign, from one to nine of them. An empty field is never
    // an integer.
    return !field.empty() && field.size() <= 9 && std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A channel, 0 to 255, in at most three digits.
std::optional<int> Channel(std::string_view field)
{
    // Leading zeros are allowed within three digits, so "007" gives 7. "256" fails the range test,
    // and "1000" fails the length test.
    if (!IsInteger(field) || field.size() > 3)
        return std::nullopt;
    int value = 0;
    for (const char c : field)
        value = value * 10 + (c - '0');
    return value <= 255 ? std::optional<int>(value) : std::nullopt;
}

bool IsNumber(std::string_view field)
{
    // Allows one sign and at most one point, and either side of the point may be empty: "-5", "5."
    // and ".5" all count as numbers. NameOf uses this to pass over numeric fields.
    if (!field.empty() && (field[0] == '-' || field[0] == '+'))
        field.remove_prefix(1);
    const std::size_t point = field.find('.');
    if (point != std::string_view::npos)
        return (point == 0 || IsInteger(field.substr(0, point))) && (point + 1 == field.size() || IsInteger(field.substr(point + 1)));
    return IsInteger(field);
}

// Well-formed UTF-8 without control characters: what the keys of every kind
// of table can hold.
bool IsPrintableUtf8(std::string_view text)
{
    // An empty text passes. Each step reads one whole sequence, so i always lands on a lead byte.
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Only lead bytes need this test, because continuation bytes are at or above 0x80.
        if (byte < 0x20 || byte == 0x7F)
            return false;
        // The lead byte gives the length. 0x80–0xC1 (continuation bytes and the always-overlong
        // C0/C1) and 0xF5 and up give 0 and are refused.
        const int length = byte < 0x80 ? 1 : byte >= 0xC2 && byte < 0xE0 ? 2 : byte >= 0xE0 && byte < 0xF0 ? 3 : byte >= 0xF0 && byte < 0xF5 ? 4 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size())
            return false;
        // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four.
        uint32_t code = length == 1 ? byte : byte & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF.
        const uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        // E0 80 80 decodes to 0, which is below 0x800, so it is refused as overlong. ED A0 80
        // gives 0xD800, a surrogate.
        if (code < smallest[length] || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF)
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

// One split field. In space mode, end is just past the field's last byte. In separator mode, end
// is the separator's index, or the line's size for the last field.
struct TField {
    std::string text;
    std::size_t end; // where the field ends in its line, for a name after the colour
};

// Reads one text once, line by line. The header columns and the header-tried flag carry over from
// one line to the next. Parse moves the entries out, so it is called once per parser.
class TPaletteParser {
public:
    TPaletteParser(std::string_view text, const std::string& fileName)
        : fText(text)
        , fFileName(fileName)
    {
    }

    std::vector<TNamedColour> Parse()
    {
        // Drops a UTF-8 byte order mark so that line one can still match "GIMP Palette" or a
        // header.
        if (fText.substr(0, 3) == "\xEF\xBB\xBF")
            fText.remove_prefix(3);
        bool gimp = false;
        // Using <= runs the last line even when it has no newline. A text ending in '\n' also
        // yields one empty line, which is skipped.
        for (std::size_t at = 0; at <= fText.size(); ++fLine) {
            std::size_t end = fText.find('\n', at);
            if (end == std::string_view::npos)
                end = fText.size();
            std::string_view line = fText.substr(at, end - at);
            at = end + 1;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            line = Trim(line);
            // The GIMP marker counts only on the first line.
            if (fLine == 1 && line == "GIMP Palette") {
                gimp = true;
                continue;
            }
            // "#FF0000 red" starts a colour and is kept. "# list" does not, so it is a comment.
            if (line.empty() || line.substr(0, 2) == "//" || (line[0] == '#' && !HexColour(line.substr(0, 7), true)))
                continue;
            // These GIMP lines are skipped wherever they appear, not only at the top.
            if (gimp && (line.substr(0, 5) == "Name:" || line.substr(0, 8) == "Columns:"))
                continue;
            TakeLine(line, gimp);
        }
        if (fEntries.empty())
            throw EPaletteError("Palette file \"" + fFileName + "\" holds no colour.");
        return std::move(fEntries);
    }

private:
    // fLine is 1-based and counts every line, skipped ones included.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw EPaletteError("Palette file \"" + fFileName + "\", line " + std::to_string(fLine) + ": " + what + ".");
    }

    // Space mode has no quoting. Separator mode keeps empty fields, so "a;;b" gives three fields
    // and a trailing separator adds an empty last one.
    std::vector<TField> Split(std::string_view line, char separator) const
    {
        std::vector<TField> fields;
        std::size_t at = 0;
        if (separator == ' ') {
            while (true) {
                at = line.find_first_not_of(kSpaces, at);
                if (at == std::string_view::npos)
                    return fields;
                // find_first_of returns npos at the last field, and min clamps it to the line's
                // size.
                const std::size_t end = std::min(line.find_first_of(kSpaces, at), line.size());
                fields.push_back({std::string(line.substr(at, end - at)), end});
                at = end;
            }
        }
        while (true) {
            std::string field;
            std::size_t next = at;
            const std::size_t start = line.find_first_not_of(kSpaces, at);
            // start is npos when only blanks remain, and the field is then read unquoted as empty.
            if (start != std::string_view::npos && line[start] == '"') {
                std::size_t i = start + 1;
                while (true) {
                    if (i >= line.size())
                        Fail("a quotation mark is not closed");
                    if (line[i] == '"') {
                        // A doubled quote inside quotes stands for one quote: "say ""hi""" becomes
                        // say "hi".
                        if (i + 1 < line.size() && line[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        break;
                    }
                    field += line[i++];
                }
                // Anything between the closing quote and the next separator is dropped. A quoted
                // field keeps its inner blanks untrimmed.
                next = line.find(separator, i + 1);
            } else {
                next = line.find(separator, at);
                field = std::string(Trim(line.substr(at, (next == std::string_view::npos ? line.size() : next) - at)));
            }
            if (next == std::string_view::npos) {
                fields.push_back({std::move(field), line.size()});
                return fields;
            }
            fields.push_back({std::move(field), next});
            at = next + 1;
        }
    }

    // Columns named by a first line, when the first line has no colour.
    bool TakeHeader(const std::vector<TField>& fields)
    {
        static constexpr std::array<std::string_view, 2> kRed{"r", "red"};
        static constexpr std::array<std::string_view, 2> kGreen{"g", "green"};
        static constexpr std::array<std::string_view, 2> kBlue{"b", "blue"};
        static constexpr std::array<std::string_view, 6> kHex{"hex", "rgb", "colour", "color", "code", "html"};
        static constexpr std::array<std::string_view, 3> kName{"name", "description", "label"};
        // Finds the first field whose trimmed, lower-cased text is one of the names, or -1 when
        // none matches.
        const auto find = [&](const auto& names) {
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (std::find(names.begin(), names.end(), Lower(Trim(fields[i].text))) != names.end())
                    return static_cast<int>(i);
            return -1;
        };
        fRed = find(kRed);
        fGreen = find(kGreen);
        fBlue = find(kBlue);
        fHex = find(kHex);
        fName = find(kName);
        // A header needs either all three channel columns or a hex column. The name column is
        // optional.
        fHeader = (fRed >= 0 && fGreen >= 0 && fBlue >= 0) || fHex >= 0;
        return fHeader;
    }

    std::optional<int32_t> ColourByHeader(const std::vector<TField>& fields) const
    {
        const auto field = [&](int column) -> std::string_view {
            // A column past this line's fields reads as empty, so the colour fails and TakeLine
            // reports the line.
            return column >= 0 && column < static_cast<int>(fields.size()) ? Trim(fields[static_cast<std::size_t>(column)].text) : std::string_view{};
        };
        // When both are present, red, green and blue columns take precedence over a hex column.
        if (fRed >= 0 && fGreen >= 0 && fBlue >= 0) {
            const auto r = Channel(field(fRed)), g = Channel(field(fGreen)), b = Channel(field(fBlue));
            if (r && g && b)
                return *r | *g << 8 | *b << 16;
            return std::nullopt;
        }
        const std::string_view hex = field(fHex);
        // A hex column may hold the value with or without '#'.
        return hex.substr(0, 1) == "#" ? HexColour(hex, true) : HexColour(hex, false);
    }

    void TakeLine(std::string_view line, bool gimp)
    {
        // The separator is chosen per line, with ';' before ',' before tab. So "#FF0000, Red"
        // splits on ',', and a ';' anywhere in the line wins over commas.
        const char separator = gimp ? ' '
            : line.find(';') != std::string_view::npos  ? ';'
            : line.find(',') != std::string_view::npos  ? ','
            : line.find('\t') != std::string_view::npos ? '\t'
                                                        : ' ';
        const std::vector<TField> fields = Split(line, separator);
        std::optional<int32_t> colour;
        std::string name;
        // Once a header is taken, every later line is read only by its columns.
        if (fHeader) {
            colour = ColourByHeader(fields);
            if (fName >= 0 && fName < static_cast<int>(fields.size()))
                name = Trim(fields[static_cast<std::size_t>(fName)].text);
        } else if (IsKeyLine(fields, separator)) {
            // pixcsv's own key: the fourth field is the name, whatever it holds.
            colour = HexColour(Trim(fields[1].text), true);
            // With three fields the key line has no name and the name stays empty.
            if (fields.size() == 4)
                name = Trim(fields[3].text);
        } else {
            // Which fields make the colour: [first, last].
            int first = -1;
            int last = -1;
            if (gimp) {
                // "R G B name": the name may be a number too.
                const auto r = fields.size() >= 3 ? Channel(fields[0].text) : std::nullopt;
                const auto g = fields.size() >= 3 ? Channel(fields[1].text) : std::nullopt;
                const auto b = fields.size() >= 3 ? Channel(fields[2].text) : std::nullopt;
                if (!r || !g || !b)
                    Fail("no colour (red, green and blue from 0 to 255)");
                colour = *r | *g << 8 | *b << 16;
                first = 0;
                last = 2;
            }
            // The search runs in this order: a '#' field, then three channels in a row, then six
            // bare hex digits. Each loop stops once first is set.
            for (std::size_t i = 0; i < fields.size() && first < 0; ++i)
                if ((colour = HexColour(Trim(fields[i].text), true)))
                    first = last = static_cast<int>(i);
            for (std::size_t i = 0; i + 2 < fields.size() && first < 0; ++i) {
                const auto r = Channel(fields[i].text), g = Channel(fields[i + 1].text), b = Channel(fields[i + 2].text);
                if (!r || !g || !b)
                    continue;
                // A fourth integer next to the run makes its start ambiguous, so "1 255 0 0"
                // fails. For "Green 0 255 0", i is 1, the neighbour "Green" is not an integer, and
                // the colour is 0x00FF00.
                if ((i > 0 && IsInteger(fields[i - 1].text)) || (i + 3 < fields.size() && IsInteger(fields[i + 3].text)))
                    Fail("more than three numbers in a row; name the columns in a first line (red, green, blue)");
                colour = *r | *g << 8 | *b << 16;
                first = static_cast<int>(i);
                last = first + 2;
            }
            for (std::size_t i = 0; i < fields.size() && first < 0; ++i)
                if ((colour = HexColour(fields[i].text, false)))
                    first = last = static_cast<int>(i);
            // Only the first line that has no colour and comes before any entry may be a header,
            // and only once. If it is not one, the Fail below reports that line.
            if (!colour && fEntries.empty() && !fTriedHeader) {
                fTriedHeader = true;
                if (TakeHeader(fields))
                    return;
            }
            if (colour)
                name = NameOf(line, fields, separator, first, last);
        }
        if (!colour)
            Fail("no colour (#RRGGBB, RRGGBB, or red, green and blue from 0 to 255)");
        // The check comes before the push, so at most kMostPaletteColours entries are kept and the
        // next one fails.
        if (static_cast<int>(fEntries.size()) == kMostPaletteColours)
            Fail("more than " + std::to_string(kMostPaletteColours) + " colours");
        // Both checks apply to every format. An empty name passes both.
        if (!IsPrintableUtf8(name))
            Fail("the name is not UTF-8 text");
        if (name.size() > kLongestPaletteName)
            Fail("the name is longer than " + std::to_string(kLongestPaletteName) + " bytes");
        fEntries.push_back({*colour, std::move(name)});
    }

    // "NUMBER;#RRGGBB;COUNT" with or without ";NAME".
    static bool IsKeyLine(const std::vector<TField>& fields, char separator)
    {
        // A key line needs ';' as the separator and 3 or 4 fields: an integer, a '#' colour and
        // another integer.
        return separator == ';' && (fields.size() == 3 || fields.size() == 4) && IsInteger(Trim(fields[0].text))
            && HexColour(Trim(fields[1].text), true) && IsInteger(Trim(fields[2].text));
    }

    // Split by spaces: the text after the colour, else the text before it.
    // Split by a separator: the first other field that is not a number.
    static std::string NameOf(std::string_view line, const std::vector<TField>& fields, char separator, int first, int last)
    {
        if (separator == ' ') {
            // In space mode, the name keeps its inner spacing: "#FF0000 Light red" gives "Light
            // red". For "Green 0 255 0", nothing follows, so the text before the colour gives
            // "Green".
            const std::string_view after = Trim(line.substr(fields[static_cast<std::size_t>(last)].end));
            if (!after.empty())
                return std::string(after);
            // Space-mode fields are raw substrings, so end minus length is where the first colour
            // field starts.
            const std::size_t start = fields[static_cast<std::size_t>(first)].end - fields[static_cast<std::size_t>(first)].text.size();
            return std::string(Trim(line.substr(0, start)));
        }
        for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
            const std::string_view text = Trim(fields[static_cast<std::size_t>(i)].text);
            // "5,Red,#FF0000" skips "5" as a number and returns "Red".
            if ((i < first || i > last) && !text.empty() && !IsNumber(text))
                return std::string(text);
        }
        return {};
    }

    // fText views the caller's text and fFileName refers to the caller's string, so both must
    // outlive the parser.
    std::string_view fText;
    const std::string& fFileName;
    int fLine = 1;
    std::vector<TNamedColour> fEntries;
    // Set once a header has been tried, so no later line is taken as a header.
    bool fTriedHeader = false;
    bool fHeader = false;
    // These are column indexes from the header, with -1 when a column is absent. They are read
    // only when fHeader is set.
    int fRed = -1;
    int fGreen = -1;
    int fBlue = -1;
    int fHex = -1;
    int fName = -1;
};

} // namespace

std::vector<TNamedColour> ParsePalette(std::string_view text, const std::string& fileName)
{
    return TPaletteParser(text, fileName).Parse();
}

std::vector<TNamedColour> ReadPaletteFile(const std::string& fileName)
{
    TInputFile file(fileName);
    // The size is checked before any buffer is allocated. With the cap at 16 << 20, the message
    // says "16 MiB".
    if (file.Size() > kLargestPaletteFile)
        throw EPaletteError("Palette file \"" + fileName + "\" is larger than " + std::to_string(kLargestPaletteFile >> 20) + " MiB.");
    std::string text(static_cast<std::size_t>(file.Size()), '\0');
    // If fewer bytes arrive than the reported size, the text is cut to what was read.
    text.resize(file.Read(text.data(), text.size()));
    return ParsePalette(text, fileName);
}

} // namespace pix
