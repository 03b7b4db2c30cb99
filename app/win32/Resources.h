// The numbers of the window's resources, shared by pixelizer.rc and the
// window's code.
#pragma once

// The save dialog's own part: "Кольорів:" and its choice.
#define IDD_SAVE_COLOURS 100
#define IDC_COLOURS_LABEL 1001
#define IDC_COLOURS 1002
