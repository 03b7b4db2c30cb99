#include "colours/PdfDocument.h"

#include "platform/OutputFile.h"

#include <hpdf.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

namespace pix {

namespace {

// The library's units are points; the pages are drawn in millimetres.
constexpr double kPointsPerMillimetre = 72 / 25.4;

constexpr const char* kProducer = "pixelizer";

// The tag that marks the embedded font as a subset, as the library's own
// loader names its first font.
char kFontTag[] = "HPDFAA";

// The file goes to the sink in blocks of this size: the library writes a
// few bytes at a time.
constexpr std::size_t kSinkBlockBytes = std::size_t{1} << 20;

// What the library holds, counted against the cap of the document being
// made on this thread (one at a time; its allocation functions take no
// context). Each block carries its size in front.
struct TAllocationAccount {
    uint64_t Cap;
    uint64_t Held = 0;
    uint64_t Peak = 0;
};

thread_local TAllocationAccount* tAccount = nullptr;

constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

void* Allocate(HPDF_UINT size)
{
    TAllocationAccount& account = *tAccount;
    if (size > account.Cap - account.Held)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kBlockHeader + size));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    account.Held += size;
    account.Peak = std::max(account.Peak, account.Held);
    return block + kBlockHeader;
}

void Release(void* memory)
{
    if (!memory)
        return;
    unsigned char* block = static_cast<unsigned char*>(memory) - kBlockHeader;
    HPDF_UINT size;
    std::memcpy(&size, block, sizeof size);
    tAccount->Held -= size;
    std::free(block);
}

// The texts are UTF-8; the font is used in code page 1251, which holds
// Ukrainian, Russian and Latin letters and common punctuation. Its upper
// half past the Cyrillic alphabet, from 0x80; 0 where a code is unused.
constexpr char16_t kCodePage1251From80[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// The character's code, or nothing outside the code page and for control
// characters, which no text may draw.
std::optional<unsigned char> CodeInPage1251(char32_t character)
{
    if (character >= 0x20 && character < 0x7F)
        return static_cast<unsigned char>(character);
    if (character >= 0x0410 && character <= 0x044F)
        return static_cast<unsigned char>(character - 0x0410 + 0xC0);
    for (std::size_t i = 0; i < std::size(kCodePage1251From80); ++i)
        if (kCodePage1251From80[i] != 0 && kCodePage1251From80[i] == character)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

// Each character of UTF-8 text, with the bytes it takes; a malformed or
// overlong sequence comes out as U+FFFD, outside the code page.
template <class TVisit>
void ForEachCharacter(std::string_view utf8, TVisit visit)
{
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view bytes = utf8.substr(i, length);
        bool formed = bytes.size() == length && (length == 1 || lead >= 0xC0);
        char32_t character = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < bytes.size(); ++k) {
            formed = formed && (static_cast<unsigned char>(bytes[k]) & 0xC0) == 0x80;
            character = character << 6 | (static_cast<unsigned char>(bytes[k]) & 0x3F);
        }
        visit(formed && character >= kSmallest[length] ? character : U'\uFFFD', bytes);
        i += bytes.size();
    }
}

std::string InCodePage1251(std::string_view utf8)
{
    std::string text;
    text.reserve(utf8.size());
    ForEachCharacter(utf8, [&](char32_t character, std::string_view) {
        const std::optional<unsigned char> code = CodeInPage1251(character);
        if (!code)
            throw std::logic_error("a chart text holds a character outside code page 1251");
        text += static_cast<char>(*code);
    });
    return text;
}

// The library's writes gathered into blocks for the sink. A failure of the
// sink is kept for the caller, since it must not travel through the
// library.
class TBlockSink {
public:
    explicit TBlockSink(TByteSink& sink)
        : fSink(sink)
    {
        fBlock.reserve(kSinkBlockBytes);
    }

    static HPDF_STATUS Write(HPDF_Stream stream, const HPDF_BYTE* data, HPDF_UINT size)
    {
        auto& self = *static_cast<TBlockSink*>(stream->attr);
        try {
            if (self.fBlock.size() + size > kSinkBlockBytes)
                self.Flush();
            self.fBlock.insert(self.fBlock.end(), data, data + size);
            return HPDF_OK;
        } catch (...) {
            self.Failure = std::current_exception();
            return HPDF_FILE_IO_ERROR;
        }
    }
    void Flush()
    {
        fSink.Write(fBlock.data(), fBlock.size());
        fBlock.clear();
    }

    std::exception_ptr Failure;

private:
    TByteSink& fSink;
    std::vector<char> fBlock;
};

} // namespace

std::string ShowableText(std::string_view utf8)
{
    std::string text;
    ForEachCharacter(utf8, [&](char32_t character, std::string_view bytes) {
        if (CodeInPage1251(character))
            text += bytes;
        else
            text += '?';
    });
    return text;
}

std::string ShowableCharacters()
{
    std::string characters;
    const auto add = [&](char32_t character) {
        if (character < 0x80) {
            characters += static_cast<char>(character);
        } else if (character < 0x800) {
            characters += static_cast<char>(0xC0 | character >> 6);
            characters += static_cast<char>(0x80 | (character & 0x3F));
        } else {
            characters += static_cast<char>(0xE0 | character >> 12);
            characters += static_cast<char>(0x80 | (character >> 6 & 0x3F));
            characters += static_cast<char>(0x80 | (character & 0x3F));
        }
    };
    for (char32_t character = 0x20; character < 0x7F; ++character)
        add(character);
    for (char32_t character = 0x0410; character <= 0x044F; ++character)
        add(character);
    for (const char16_t character : kCodePage1251From80)
        if (character != 0)
            add(character);
    return characters;
}

struct TPdfDocument::TState {
    const TPdfDocument* Document;
    TAllocationAccount Account;
    HPDF_Font Font = nullptr;
    std::bitset<256> Prepared; // the codes whose glyphs the file carries
    // The first error the library reported; 0 while none.
    HPDF_STATUS Error = HPDF_OK;
    HPDF_STATUS Detail = HPDF_OK;
    // Pages drawn while written, in the order the file holds them.
    struct TPaintedPage {
        HPDF_Page Page;
        TPainter Painter;
    };
    std::vector<TPaintedPage> Painted;
    std::size_t NextPainted = 0;
    std::exception_ptr PainterFailure;
    bool Cancelled = false;

    static void RecordError(HPDF_STATUS error, HPDF_STATUS detail, void* state)
    {
        auto& self = *static_cast<TState*>(state);
        if (self.Error == HPDF_OK) {
            self.Error = error;
            self.Detail = detail;
        }
    }
};

TPdfDocument::TPdfDocument(std::span<const uint8_t> fontFile, std::string_view characters, uint64_t allocationCap)
    : fState(std::make_unique<TState>())
{
    fState->Document = this;
    if (tAccount)
        throw std::logic_error("one PDF document at a time per thread");
    fState->Account.Cap = allocationCap;
    tAccount = &fState->Account;
    fDocument = HPDF_NewEx(&TState::RecordError, Allocate, Release, 0, fState.get());
    if (!fDocument) {
        tAccount = nullptr;
        throw std::bad_alloc();
    }
    try {
        Check(HPDF_SetCompressionMode(fDocument, HPDF_COMP_ALL));
        // Printed at 100 %, the chart's millimetres stay millimetres.
        Check(HPDF_SetViewerPreference(fDocument, HPDF_PRINT_SCALING_NONE));
        // The library names itself with its version text, which differs
        // between builds of the same version: the program's name keeps the
        // bytes alike everywhere. No dates are written.
        Check(HPDF_SetInfoAttr(fDocument, HPDF_INFO_PRODUCER, kProducer));

        HPDF_Stream fontData = HPDF_MemStream_New(fDocument->mmgr, static_cast<HPDF_UINT>(fontFile.size()));
        if (!fontData)
            Fail();
        if (HPDF_Stream_Write(fontData, fontFile.data(), static_cast<HPDF_UINT>(fontFile.size())) != HPDF_OK) {
            HPDF_Stream_Free(fontData);
            Fail();
        }
        HPDF_FontDef definition = HPDF_TTFontDef_Load(fDocument->mmgr, fontData, HPDF_TRUE);
        if (!definition)
            Fail();
        Check(HPDF_Doc_RegisterFontDef(fDocument, definition));
        HPDF_TTFontDef_SetTagName(definition, kFontTag);
        fState->Font = HPDF_GetFont(fDocument, definition->base_font, "CP1251");
        if (!fState->Font)
            Fail();

        // The font's widths and glyphs go into the file before the pages
        // drawn while it is written: every character is measured now.
        const std::string codes = InCodePage1251(characters) + ' ';
        HPDF_Font_TextWidth(fState->Font, reinterpret_cast<const HPDF_BYTE*>(codes.data()),
                            static_cast<HPDF_UINT>(codes.size()));
        if (fState->Error != HPDF_OK)
            Fail();
        for (const char code : codes)
            fState->Prepared.set(static_cast<unsigned char>(code));
    } catch (...) {
        HPDF_Free(fDocument);
        tAccount = nullptr;
        throw;
    }
}

TPdfDocument::~TPdfDocument()
{
    HPDF_Free(fDocument);
    tAccount = nullptr;
}

void TPdfDocument::Check(HPDF_STATUS status) const
{
    if (status != HPDF_OK || fState->Error != HPDF_OK)
        Fail();
}

void TPdfDocument::Fail() const
{
    if (fState->Error == HPDF_FAILD_TO_ALLOC_MEM)
        throw std::bad_alloc();
    char text[96];
    std::snprintf(text, sizeof text, "Chart not written: PDF library error 0x%04X (detail %u)",
                  static_cast<unsigned>(fState->Error), static_cast<unsigned>(fState->Detail));
    throw std::runtime_error(text);
}

double TPdfDocument::TextWidth(std::string_view text, double size) const
{
    const std::string codes = InCodePage1251(text);
    const HPDF_TextWidth width = HPDF_Font_TextWidth(fState->Font, reinterpret_cast<const HPDF_BYTE*>(codes.data()),
                                                     static_cast<HPDF_UINT>(codes.size()));
    return width.width * size / 1000;
}

double TPdfDocument::CapHeight(double size) const
{
    return HPDF_Font_GetCapHeight(fState->Font) * size / 1000;
}

namespace {

HPDF_Page NewPage(HPDF_Doc document, double width, double height)
{
    HPDF_Page page = HPDF_AddPage(document);
    if (page) {
        HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(width * kPointsPerMillimetre));
        HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(height * kPointsPerMillimetre));
    }
    return page;
}

// A painted page's drawing, compressed into the file, is not kept.
HPDF_STATUS ReleaseDrawing(HPDF_Dict contents)
{
    HPDF_MemStream_FreeData(contents->stream);
    return HPDF_OK;
}

// Every page is drawn in millimetres: its drawing starts by scaling.
HPDF_STATUS BeginMillimetres(HPDF_Page page)
{
    const auto scale = static_cast<HPDF_REAL>(kPointsPerMillimetre);
    HPDF_STATUS status = HPDF_Page_GSave(page);
    return status != HPDF_OK ? status : HPDF_Page_Concat(page, scale, 0, 0, scale, 0, 0);
}

// A drawing cut short by a failure leaves the graphics states it saved,
// and the library frees only the last of a page's states with the page.
void DropSavedStates(HPDF_Page page)
{
    auto* attributes = static_cast<HPDF_PageAttr>(page->attr);
    while (attributes->gstate && attributes->gstate->prev)
        attributes->gstate = HPDF_GState_Free(page->mmgr, attributes->gstate);
}

} // namespace

void TPdfDocument::AddPage(double width, double height, const std::function<void(TPdfPage&)>& draw)
{
    HPDF_Page page = NewPage(fDocument, width, height);
    if (!page)
        Fail();
    try {
        Check(BeginMillimetres(page));
        TPdfPage drawn(*this, page, false);
        draw(drawn);
        Check(HPDF_Page_GRestore(page));
    } catch (...) {
        DropSavedStates(page);
        throw;
    }
}

void TPdfDocument::AddPaintedPage(double width, double height, TPainter painter)
{
    HPDF_Page page = NewPage(fDocument, width, height);
    // The font among the page's resources now: they are written before
    // the drawing.
    if (!page || !HPDF_Page_GetLocalFontName(page, fState->Font))
        Fail();
    fState->Painted.push_back({page, std::move(painter)});
    HPDF_Dict contents = static_cast<HPDF_PageAttr>(page->attr)->contents;
    contents->before_write_fn = PaintBeforeWrite;
    contents->after_write_fn = ReleaseDrawing;
}

// Runs inside the library's writing: nothing may be thrown from here. A
// failure or a cancel is kept for Save and stops the writing.
HPDF_STATUS TPdfDocument::PaintBeforeWrite(HPDF_Dict contents)
{
    TState& state = *static_cast<TState*>(contents->error->user_data);
    if (state.NextPainted >= state.Painted.size()
        || static_cast<HPDF_PageAttr>(state.Painted[state.NextPainted].Page->attr)->contents != contents) {
        state.PainterFailure = std::make_exception_ptr(std::logic_error("painted pages written out of order"));
        return HPDF_INVALID_OPERATION;
    }
    TState::TPaintedPage& painted = state.Painted[state.NextPainted];
    try {
        state.Document->Check(BeginMillimetres(painted.Page));
        TPdfPage page(*state.Document, painted.Page, true);
        state.Cancelled = !painted.Painter(page);
        state.Document->Check(HPDF_Page_GRestore(painted.Page));
    } catch (...) {
        state.PainterFailure = std::current_exception();
        DropSavedStates(painted.Page);
    }
    painted.Painter = nullptr; // what it holds is not needed any more
    ++state.NextPainted;
    return state.PainterFailure || state.Cancelled ? HPDF_INVALID_OPERATION : HPDF_OK;
}

bool TPdfDocument::Save(TByteSink& sink)
{
    TBlockSink blocks(sink);
    HPDF_Stream stream = HPDF_CallbackWriter_New(fDocument->mmgr, &TBlockSink::Write, &blocks);
    if (!stream)
        Fail();
    // The library writes to its document's stream, here the sink; it
    // frees the stream with the document.
    fDocument->stream = stream;
    const HPDF_STATUS status = HPDF_SaveToStream(fDocument);
    if (blocks.Failure)
        std::rethrow_exception(blocks.Failure);
    if (fState->PainterFailure)
        std::rethrow_exception(fState->PainterFailure);
    if (fState->Cancelled)
        return false;
    Check(status);
    if (fState->NextPainted != fState->Painted.size())
        throw std::logic_error("a painted page was not written");
    blocks.Flush();
    return true;
}

uint64_t TPdfDocument::PeakAllocation() const
{
    return fState->Account.Peak;
}

TPdfPage::TPdfPage(const TPdfDocument& document, HPDF_Page page, bool painted)
    : fDocument(document)
    , fPage(page)
    , fPainted(painted)
{
}

namespace {

HPDF_REAL Real(double value)
{
    return static_cast<HPDF_REAL>(value);
}

HPDF_REAL Channel(int32_t colourValue, int shift)
{
    return static_cast<HPDF_REAL>((colourValue >> shift & 0xFF) / 255.0);
}

} // namespace

void TPdfPage::SetLineWidth(double width)
{
    fDocument.Check(HPDF_Page_SetLineWidth(fPage, Real(width)));
}

void TPdfPage::SetStrokeGrey(double grey)
{
    fDocument.Check(HPDF_Page_SetGrayStroke(fPage, Real(grey)));
}

void TPdfPage::SetFillGrey(double grey)
{
    fDocument.Check(HPDF_Page_SetGrayFill(fPage, Real(grey)));
}

void TPdfPage::SetFillColour(int32_t colourValue)
{
    fDocument.Check(
        HPDF_Page_SetRGBFill(fPage, Channel(colourValue, 0), Channel(colourValue, 8), Channel(colourValue, 16)));
}

void TPdfPage::MoveTo(double x, double y)
{
    fDocument.Check(HPDF_Page_MoveTo(fPage, Real(x), Real(y)));
}

void TPdfPage::LineTo(double x, double y)
{
    fDocument.Check(HPDF_Page_LineTo(fPage, Real(x), Real(y)));
}

void TPdfPage::ClosePath()
{
    fDocument.Check(HPDF_Page_ClosePath(fPage));
}

void TPdfPage::Rectangle(double x, double y, double width, double height)
{
    fDocument.Check(HPDF_Page_Rectangle(fPage, Real(x), Real(y), Real(width), Real(height)));
}

void TPdfPage::Stroke()
{
    fDocument.Check(HPDF_Page_Stroke(fPage));
}

void TPdfPage::Fill()
{
    fDocument.Check(HPDF_Page_Fill(fPage));
}

void TPdfPage::BeginText(double size)
{
    fDocument.Check(HPDF_Page_BeginText(fPage));
    fDocument.Check(HPDF_Page_SetFontAndSize(fPage, fDocument.fState->Font, Real(size)));
}

void TPdfPage::EndText()
{
    fDocument.Check(HPDF_Page_EndText(fPage));
}

void TPdfPage::Text(double x, double y, std::string_view text)
{
    const std::string codes = InCodePage1251(text);
    for (const char code : codes)
        if (!fDocument.fState->Prepared.test(static_cast<unsigned char>(code)))
            throw std::logic_error("a chart text holds a character the document was not made for");
    fDocument.Check(HPDF_Page_TextOut(fPage, Real(x), Real(y), codes.c_str()));
}

void TPdfPage::Image(const TRgbImage& image, double x, double y, double width, double height)
{
    if (fPainted)
        throw std::logic_error("a picture on a page drawn while written");
    HPDF_Image loaded = HPDF_LoadRawImageFromMem(fDocument.fDocument, image.Pixels.data(),
                                                 static_cast<HPDF_UINT>(image.Width),
                                                 static_cast<HPDF_UINT>(image.Height), HPDF_CS_DEVICE_RGB, 8);
    if (!loaded)
        fDocument.Fail();
    fDocument.Check(HPDF_Page_DrawImage(fPage, loaded, Real(x), Real(y), Real(width), Real(height)));
}

} // namespace pix
