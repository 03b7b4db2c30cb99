# Writes OUTPUT, a C++ unit holding the bytes of FILES (a ;-list of paths)
# as arrays, and EmbeddedFiles() listing them by file name. Run with
#   cmake -DOUTPUT=... -DFILES=... -P EmbedFiles.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/EmbedBytes.cmake)
set(arrays "")
set(entries "")
set(index 0)
foreach(file IN LISTS FILES)
  get_filename_component(name "${file}" NAME)
  embed_bytes("${file}" bytes)
  string(APPEND arrays "const uint8_t kFile${index}[] = {\n    ${bytes}\n};\n")
  string(APPEND entries "    {\"${name}\", kFile${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
write_if_changed("${OUTPUT}" "// Generated from the files of resources/ at build time; not to be edited.
#include \"resources/EmbeddedFiles.h\"

namespace pix {

namespace {

${arrays}
const TEmbeddedFile kFiles[] = {
${entries}};

} // namespace

std::span<const TEmbeddedFile> EmbeddedFiles()
{
    return kFiles;
}

} // namespace pix
")
