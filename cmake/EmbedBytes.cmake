# Helpers of the scripts that write C++ units carrying files inside the
# program (resources/EmbedFiles.cmake, colours/font/EmbedFont.cmake).

# The bytes of file as array initialisers, sixteen to a line, in variable.
function(embed_bytes file variable)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x..," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  set(${variable} "${bytes}" PARENT_SCOPE)
endfunction()

# Writes content to output only when it changed, so that nothing
# recompiles needlessly.
function(write_if_changed output content)
  file(WRITE "${output}.new" "${content}")
  file(COPY_FILE "${output}.new" "${output}" ONLY_IF_DIFFERENT)
  file(REMOVE "${output}.new")
endfunction()
