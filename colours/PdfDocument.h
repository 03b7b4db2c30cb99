#pragma once

// A PDF document made with the PDF library (libharu), kept to what the
// chart needs and to the rules of this program:
//
//   - no failure travels through the library's C code: its error handler
//     records the first error, and every call's result is checked here and
//     turned into an exception (std::bad_alloc for memory);
//   - what the library allocates is counted against a cap, so that a
//     chart that would outgrow it fails with the out-of-memory message;
//   - the font is read from memory and the file written through a byte
//     sink (the replacement file), so no file is opened by name;
//   - pages added with a painter are drawn while the file is written, each
//     compressed and released before the next: memory holds one page's
//     drawing, and the painter can report progress and cancel.
//
// Lengths are millimetres, y upwards from the paper's bottom edge.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct _HPDF_Dict_Rec;
struct _HPDF_Doc_Rec;

namespace pix {

class TByteSink;

struct TRgbImage {
    int Width;
    int Height;
    std::span<const uint8_t> Pixels; // red, green, blue; rows top-down
};

// The text with every character that the document's font cannot show, and
// every control character, as "?": for texts from outside the program,
// such as the names of a palette's colours.
std::string ShowableText(std::string_view utf8);
// Every character ShowableText keeps, in UTF-8.
std::string ShowableCharacters();

class TPdfPage {
public:
    void SetLineWidth(double width);
    void SetStrokeGrey(double grey); // 0 black, 1 white
    void SetFillGrey(double grey);
    void SetFillColour(int32_t colourValue); // red + 256 green + 65536 blue

    // Path pieces, then Stroke or Fill.
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void ClosePath();
    void Rectangle(double x, double y, double width, double height);
    void Stroke();
    void Fill();

    // Text: Text calls between BeginText and EndText, in the size and fill
    // colour set then; the baseline starts at x, y. Texts are UTF-8 and
    // hold only characters that the document was made for.
    void BeginText(double size);
    void EndText();
    void Text(double x, double y, std::string_view text);

    // The picture stretched over the rectangle, each pixel a sharp square.
    void Image(const TRgbImage& image, double x, double y, double width, double height);

private:
    friend class TPdfDocument;
    TPdfPage(const class TPdfDocument& document, _HPDF_Dict_Rec* page, bool painted);

    const TPdfDocument& fDocument;
    _HPDF_Dict_Rec* fPage;
    bool fPainted; // drawn while written: no new resources
};

class TPdfDocument {
public:
    // Drawn while the file is written; false cancels the writing.
    using TPainter = std::function<bool(TPdfPage&)>;

    // A document whose text uses the TrueType font in fontFile and only
    // the characters of characters (UTF-8): the file carries those glyphs
    // alone. The library may hold at most allocationCap bytes at a time.
    TPdfDocument(std::span<const uint8_t> fontFile, std::string_view characters, uint64_t allocationCap);
    ~TPdfDocument();
    TPdfDocument(const TPdfDocument&) = delete;
    TPdfDocument& operator=(const TPdfDocument&) = delete;

    // How wide text is in the document's font at size, and how high its
    // capital letters and digits stand above the baseline.
    double TextWidth(std::string_view text, double size) const;
    double CapHeight(double size) const;

    // A page of width x height, drawn now through draw.
    void AddPage(double width, double height, const std::function<void(TPdfPage&)>& draw);
    // A page drawn by painter while the file is written, text only in the
    // document's font (resources cannot be added to a page once written).
    void AddPaintedPage(double width, double height, TPainter painter);

    // The whole file into sink; false when a painter cancelled, and what
    // was written must then be discarded.
    bool Save(TByteSink& sink);

    // What the library held at most, in bytes.
    uint64_t PeakAllocation() const;

private:
    friend class TPdfPage;
    struct TState;

    // The library's status and first error as an exception.
    void Check(unsigned long status) const;
    [[noreturn]] void Fail() const;
    // Called by the library as it writes a painted page's drawing.
    static unsigned long PaintBeforeWrite(_HPDF_Dict_Rec* contents);

    std::unique_ptr<TState> fState;
    _HPDF_Doc_Rec* fDocument = nullptr;
};

} // namespace pix
