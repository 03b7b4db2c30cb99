/*
 * Shows a progress window for a long pass, but only once kProgressDelayMs has gone by since
 * construction, so short passes show nothing. Report, called by the pass on the same thread,
 * creates the window lazily through Show, moves the bar and pumps waiting messages so the window
 * paints and its button can be used. The Cancel button, closing the window or a WM_QUIT set
 * fCancelled, which Report returns as false. While the window is shown its owner is disabled, and
 * the destructor enables the owner again and destroys the window.
 */
#include "app/win32/PassProgress.h"

#include "app/core/Messages.h"
#include "controls/Density.h"
#include "platform/Utf16.h"

#include <commctrl.h>

namespace pix {

namespace {

constexpr wchar_t kWindowClass[] = L"TPassProgress";
constexpr int kWidth = 320;
constexpr int kHeight = 120;

} // namespace

// fStarted is the moment from which the delay before showing is measured.
TWin32PassProgress::TWin32PassProgress(HWND owner, const std::string& label)
    : fOwner(owner)
    , fLabel(WideFromUtf8(label))
    , fStarted(GetTickCount64())
{
}

TWin32PassProgress::~TWin32PassProgress()
{
    if (!fWindow)
        return;
    // The owner is enabled first, so that it, not another program, gets the
    // focus back.
    EnableWindow(fOwner, TRUE);
    DestroyWindow(fWindow);
}

// Returns true while the pass may go on; before the delay has passed it changes nothing and always
// returns true.
bool TWin32PassProgress::Report(int64_t donePixels, int64_t totalPixels)
{
    if (!fWindow && GetTickCount64() - fStarted >= kProgressDelayMs)
        Show();
    if (!fWindow)
        return true;
    SendMessageW(fBar, PBM_SETPOS, static_cast<WPARAM>(ProgressStep(donePixels, totalPixels)), 0);
    MSG message;
    // The pass holds the thread, so this loop is the only thing that keeps both windows painting
    // and lets a cancel arrive.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // GetMessageW in the main loop must still see the quit, so it is posted again, and the
        // pass stops.
        if (message.message == WM_QUIT) {
            // Kept for the main loop, which ends once the pass is over.
            PostQuitMessage(static_cast<int>(message.wParam));
            fCancelled = true;
            break;
        }
        // IsDialogMessageW gives the window dialog keys: Tab moves between controls and Escape
        // comes as IDCANCEL, which cancels.
        if (!IsDialogMessageW(fWindow, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return !fCancelled;
}

void TWin32PassProgress::Show()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);

    RECT ownerFrame{};
    GetWindowRect(fOwner, &ownerFrame);
    // Lengths are given at design size and scaled by the owner's screen density; the window is
    // centred on the owner's frame, e.g. an owner from x 100 to 900 and a width of 320 give a left
    // edge of (100 + 900 - 320) / 2 = 340.
    const int density = GetDeviceCaps(TWindowDc(fOwner).Dc(), LOGPIXELSX);
    const auto scaled = [density](int length) { return ScaledLength(length, density); };
    const int width = scaled(kWidth);
    const int height = scaled(kHeight);
    fWindow = CreateWindowExW(WS_EX_DLGMODALFRAME, kWindowClass, WideFromUtf8(kWindowCaption).c_str(),
                              WS_POPUP | WS_CAPTION | WS_SYSMENU,
                              (ownerFrame.left + ownerFrame.right - width) / 2,
                              (ownerFrame.top + ownerFrame.bottom - height) / 2, width, height, fOwner, nullptr,
                              instance, this);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // The font is kept in fFont because the label and button use it for as long as they exist.
    fFont.reset(CreateFontIndirectW(&metrics.lfMessageFont));

    const HWND label = CreateWindowExW(0, L"STATIC", fLabel.c_str(), WS_CHILD | WS_VISIBLE, scaled(12), scaled(10),
                                       scaled(280), scaled(18), fWindow, nullptr, instance, nullptr);
    fBar = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, scaled(12), scaled(32), scaled(280),
                           scaled(16), fWindow, nullptr, instance, nullptr);
    // The bar runs from 0 to kProgressSteps, the range of the steps Report sets.
    SendMessageW(fBar, PBM_SETRANGE32, 0, kProgressSteps);
    const HWND cancel =
        CreateWindowExW(0, L"BUTTON", WideFromUtf8(kCancelButton).c_str(), WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON,
                        scaled(202), scaled(56), scaled(90), scaled(24), fWindow,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), instance, nullptr);
    for (const HWND control : {label, cancel})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fFont.get()), TRUE);

    // Disabling the owner makes the window modal to it while the pass runs.
    EnableWindow(fOwner, FALSE);
    ShowWindow(fWindow, SW_SHOW);
    UpdateWindow(fWindow);
}

// GWLP_USERDATA holds the object passed as CreateWindowExW's last argument; messages before
// WM_NCCREATE find none and go to the default handling. Cancel and close only set the flag and
// return 0, so WM_CLOSE never destroys the window: it stays until the destructor, and Report
// answers false on its next call.
LRESULT CALLBACK TWin32PassProgress::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* progress = reinterpret_cast<TWin32PassProgress*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const bool cancels = (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE;
    if (progress && cancels) {
        progress->fCancelled = true;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace pix
