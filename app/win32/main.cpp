/*
 * Starts the program: shows the version notice when the command line has the switch, creates the
 * one window, runs its message loop and returns the quit code; a failure escaping creation or the
 * loop shows the error box and returns 1.
 */
#include "app/core/CommandLine.h"
#include "app/core/Messages.h"
#include "app/win32/MainWindow.h"
#include "platform/Utf16.h"

#include <windows.h>

#include <exception>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    // The switch is judged on the command line as the system hands it over.
    if (pix::HasVersionSwitch(pix::CommandLineParameters(pix::Utf8FromWide(GetCommandLineW()))))
        pix::ShowNoticeBox(pix::kVersionNotice);
    try {
        pix::TForm1 Form1(instance);
        ShowWindow(Form1.Handle(), showCommand);
        MSG message;
        // GetMessageW gives 0 on WM_QUIT and -1 on failure; both end the loop.
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return static_cast<int>(message.wParam);
    } catch (const std::exception& failure) {
        pix::ShowErrorBox(nullptr, failure);
        return 1;
    }
}
