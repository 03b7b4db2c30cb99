# Writes OUTPUT, a C++ unit carrying the bytes of FONT as ChartFontFile().
# Run with cmake -DOUTPUT=... -DFONT=... -P EmbedFont.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/EmbedBytes.cmake)
embed_bytes("${FONT}" bytes)
write_if_changed("${OUTPUT}" "// Generated from colours/font/ at build time; not to be edited.
#include \"colours/ChartFont.h\"

namespace pix {

namespace {

const uint8_t kFont[] = {
    ${bytes}
};

} // namespace

std::span<const uint8_t> ChartFontFile()
{
    return kFont;
}

} // namespace pix
")
