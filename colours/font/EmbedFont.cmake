# Writes OUTPUT, a C++ unit carrying the bytes of FONT as ChartFontFile().
# Run with cmake -DOUTPUT=... -DFONT=... -P EmbedFont.cmake
file(READ "${FONT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.new" "// Generated from colours/font/ at build time; not to be edited.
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
# Rewritten only when it changed, so that nothing recompiles needlessly.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
