// The window's core as the page's worker runs it: the same state, flows,
// texts, buttons and preview painting as the desktop windows, with the
// page's file picker, type chooser, progress box and canvases in place of
// the toolkit's. The worker script calls the functions at the end, one at
// a time.

#include "app/core/ColourOptions.h"
#include "app/core/Messages.h"
#include "app/core/TableKinds.h"
#include "app/core/WindowFlows.h"
#include "app/core/WindowLayout.h"
#include "app/core/WindowState.h"
#include "controls/Density.h"
#include "controls/TsAlphaImageList.h"
#include "controls/WindowPainter.h"
#include "graphics/PngGraphic.h"
#include "resources/Pictures.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The page's side of a pass's progress (app/web/Bridge.js).
extern "C" {
void pixelizer_pass_begin(const char* label);
void pixelizer_pass_report(int step);
void pixelizer_pass_end();
}

namespace pix {

namespace {

// A picture as a canvas takes it: red, green, blue and alpha bytes, rows
// top to bottom. The worker script reads the three fields from the heap.
struct TCanvasPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    const uint8_t* Bytes = nullptr;
};

class TWebPassProgress final : public TPassProgress {
public:
    explicit TWebPassProgress(const std::string& label) { pixelizer_pass_begin(label.c_str()); }
    ~TWebPassProgress() override { pixelizer_pass_end(); }
    TWebPassProgress(const TWebPassProgress&) = delete;
    TWebPassProgress& operator=(const TWebPassProgress&) = delete;

    // Never cancels from here: a worker busy with a pass reads no messages,
    // so the page cancels by ending the worker, and with it every trace of
    // the table.
    bool Report(int64_t donePixels, int64_t totalPixels) override
    {
        pixelizer_pass_report(ProgressStep(donePixels, totalPixels));
        return true;
    }
};

class TWebWindow final : public TWindowFrontEnd {
public:
    explicit TWebWindow(int32_t backgroundColour)
        : fBackground(backgroundColour)
    {
        fPicture.AssignPicture32(PlaceholderPicture());
        fPicture.OnChange = [this] { fPictureChanged = true; };
        LoadButtonPictures(fButtonPictures);
        ColorTable.Reset();
    }

    // The file the page's picker gave, or nothing when it was dismissed.
    std::optional<std::string> ChosenPicture;
    // The kind of table and the colours chosen beside the save button, by
    // their places in their lists, and the palette file the page's picker
    // gave when the colours ask for one.
    std::size_t ChosenKind = 0;
    std::size_t ChosenColours = 0;
    std::optional<std::string> ChosenPalette;

    std::optional<std::string> RunOpenDialog() override { return ChosenPicture; }

    // The browser saves the download under the proposed name, in its own
    // folder or one the user picks there.
    std::optional<TSaveChoice> RunSaveDialog(const std::string&, const std::string& fileName) override
    {
        return TSaveChoice{NameOfKind(fileName, TableKinds()[ChosenKind]), ChosenColours};
    }

    std::optional<std::string> RunPaletteDialog() override { return ChosenPalette; }

    std::unique_ptr<TPassProgress> ShowProgress(const std::string& label) override
    {
        return std::make_unique<TWebPassProgress>(label);
    }

    TPNGGraphic& WorkBitmap() override { return fPicture; }

    int ButtonPictureCount() const { return fButtonPictures.Count(); }

    // True once after every change of the work bitmap: the preview is then
    // painted again.
    bool TakePictureChange() { return std::exchange(fPictureChanged, false); }

    // The preview on a client of the given CSS size, its CSS pixels the
    // desktop windows' logical ones.
    const TCanvasPicture& PaintPreview(int clientWidth, int clientHeight, double ratio)
    {
        return Shown(PaintedPreview(fPicture, clientWidth, clientHeight, ratio, fBackground));
    }

    // A button's picture at the density of the device pixel ratio, on a
    // canvas of the picture's size.
    const TCanvasPicture& PaintButton(int index, double ratio)
    {
        const int density = DensityOfRatio(ratio);
        const TPictureSize size = fButtonPictures.PictureSizeAt(density);
        return Shown(PaintedButton(fButtonPictures, index, density, size.Width, size.Height, fBackground));
    }

private:
    const TCanvasPicture& Shown(const TBitmap32& picture)
    {
        fShownBytes.resize(static_cast<std::size_t>(picture.Width()) * picture.Height() * 4);
        uint8_t* out = fShownBytes.data();
        for (int y = 0; y < picture.Height(); ++y) {
            const uint8_t* pixel = picture.Row(y);
            for (int x = 0; x < picture.Width(); ++x, pixel += 4, out += 4) {
                out[0] = pixel[kRed];
                out[1] = pixel[kGreen];
                out[2] = pixel[kBlue];
                out[3] = pixel[kAlpha];
            }
        }
        fShown = {picture.Width(), picture.Height(), fShownBytes.data()};
        return fShown;
    }

    const int32_t fBackground;
    TPNGGraphic fPicture;
    bool fPictureChanged = true;
    TsAlphaImageList fButtonPictures;
    std::vector<uint8_t> fShownBytes;
    TCanvasPicture fShown;
};

std::unique_ptr<TWebWindow> gWindow;
std::string gFailure;

// Runs a flow as the window's event handling does: a failure that escapes
// it becomes the error box's text, which the worker script passes on.
template <class Flow>
const char* Handled(Flow flow)
{
    try {
        flow();
        return nullptr;
    } catch (const std::exception& failure) {
        gFailure = FailureText(failure);
        return gFailure.c_str();
    }
}

// Bounds as a JSON array: left, top, width, height.
std::string Bounds(const TDesignBounds& bounds)
{
    return "[" + std::to_string(bounds.Left) + "," + std::to_string(bounds.Top) + "," + std::to_string(bounds.Width)
        + "," + std::to_string(bounds.Height) + "]";
}

// An image button as the page places and swaps it.
std::string Button(const TImageButtonLayout& button)
{
    return "{\"bounds\":" + Bounds(button.Bounds) + ",\"atRest\":" + std::to_string(AtRestImageIndex(button.Tag))
        + ",\"pointerOver\":" + std::to_string(PointerOverImageIndex(button.Tag)) + "}";
}

// A text as a JSON string.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// The choices of colours as the page lists them, in the list's order: the
// label of each and whether it takes a palette file.
std::string Colours()
{
    std::string colours;
    for (const TColourOption& option : ColourOptions())
        colours += std::string(colours.empty() ? "[" : ",") + "{\"label\":" + Quoted(option.Label)
            + ",\"palette\":" + (option.FromPaletteFile ? "true" : "false") + "}";
    return colours + "]";
}

// The kinds of table as the page's choice lists them, in the list's order:
// the key and the type's label of each.
std::string Kinds()
{
    std::string kinds;
    for (const TTableKind& kind : TableKinds())
        kinds += std::string(kinds.empty() ? "[" : ",") + "{\"key\":" + Quoted(std::string(kind.Key()))
            + ",\"label\":" + Quoted(FileTypeLabel(kind.FileType())) + "}";
    return kinds + "]";
}

} // namespace

} // namespace pix

extern "C" {

// Creates the window over the page's background colour (red + 256 green +
// 65536 blue); programFile names the module's file, whose name titles the
// message boxes. The texts, layout and progress rules of the page, as a JSON
// object, so that the page says none of them again.
EMSCRIPTEN_KEEPALIVE const char* pixelizer_create(int32_t backgroundColour, const char* programFile)
{
    using namespace pix;
    gWindow = std::make_unique<TWebWindow>(backgroundColour);
    static std::string texts;
    texts = "{\"caption\":" + Quoted(kWindowCaption) + ",\"title\":" + Quoted(ApplicationTitle(programFile))
        + ",\"pictureExtension\":" + Quoted(FileTypeExtensions(PictureFileType())) + ",\"kinds\":" + Kinds()
        + ",\"fileTypeLabel\":" + Quoted(kFileTypeLabel) + ",\"colours\":" + Colours()
        + ",\"coloursLabel\":" + Quoted(kColoursLabel)
        + ",\"paletteExtensions\":" + Quoted(FileTypeExtensions(PaletteFileType()))
        + ",\"cancel\":" + Quoted(kCancelButton)
        + ",\"ok\":" + Quoted(kOkButton)
        + ",\"loadName\":" + Quoted(kLoadButtonName) + ",\"loadDescription\":" + Quoted(kLoadButtonDescription)
        + ",\"saveName\":" + Quoted(kSaveButtonName) + ",\"saveDescription\":" + Quoted(kSaveButtonDescription)
        + ",\"previewName\":" + Quoted(kPreviewName) + ",\"previewDescription\":" + Quoted(kPreviewDescription)
        + ",\"client\":[" + std::to_string(kClientWidth) + "," + std::to_string(kClientHeight) + "]"
        + ",\"frame\":" + Bounds(kShape1Bounds) + ",\"preview\":" + Bounds(kImage1Bounds)
        + ",\"load\":" + Button(kLoadButton) + ",\"save\":" + Button(kSaveButton)
        + ",\"buttonPictures\":" + std::to_string(gWindow->ButtonPictureCount())
        + ",\"progressDelayMs\":" + std::to_string(kProgressDelayMs)
        + ",\"progressSteps\":" + std::to_string(kProgressSteps) + "}";
    return texts.c_str();
}

// The load button with the picker's answer: a file's name, or null when
// the picker was dismissed. The failure text, or null.
EMSCRIPTEN_KEEPALIVE const char* pixelizer_load(const char* chosen)
{
    using namespace pix;
    gWindow->ChosenPicture = chosen ? std::optional<std::string>(chosen) : std::nullopt;
    return Handled([] { RunLoadFlow(*gWindow); });
}

// The save button with the kind of table and the colours chosen beside it,
// by their places in their lists, and the palette file's name when the
// colours take one (null when its picker was dismissed). The failure text,
// or null.
EMSCRIPTEN_KEEPALIVE const char* pixelizer_save(int kind, int colours, const char* palette)
{
    using namespace pix;
    gWindow->ChosenKind = kind >= 0 && static_cast<std::size_t>(kind) < TableKinds().size() ? kind : 0;
    gWindow->ChosenColours = colours >= 0 ? static_cast<std::size_t>(colours) : 0;
    gWindow->ChosenPalette = palette ? std::optional<std::string>(palette) : std::nullopt;
    return Handled([] { RunExportFlow(*gWindow); });
}

EMSCRIPTEN_KEEPALIVE int pixelizer_picture_changed()
{
    return pix::gWindow->TakePictureChange() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const pix::TCanvasPicture* pixelizer_paint_preview(int clientWidth, int clientHeight,
                                                                        double ratio)
{
    return &pix::gWindow->PaintPreview(clientWidth, clientHeight, ratio);
}

EMSCRIPTEN_KEEPALIVE const pix::TCanvasPicture* pixelizer_paint_button(int index, double ratio)
{
    return &pix::gWindow->PaintButton(index, ratio);
}

} // extern "C"
