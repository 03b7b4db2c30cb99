#pragma once

// The choice of colours beside the type of table, as one list that the
// save dialogs of both windows and the page's choice read: all of the
// picture's colours, at most a number of them, or a palette file's.

#include <cstddef>
#include <span>

namespace pix {

struct TColourOption {
    // How the list shows it.
    const char* Label;
    // At most this many colours, chosen for the picture; 0 for all.
    int Count;
    // The colours of a palette file, chosen in a dialog of its own.
    bool FromPaletteFile;
};

// Every option, in the list's order. The first, all colours, is the
// default: every save starts from it.
std::span<const TColourOption> ColourOptions();

// The option at a place of the list; the default outside it.
const TColourOption& ColourOptionAt(std::size_t place);

} // namespace pix
