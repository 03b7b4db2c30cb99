# Every include of the project's own headers names the header's folder from
# the source root ("png/PngImage.h") and climbs nowhere, so that the only
# way to a header is a library's include folder (cmake/Headers.cmake): a
# bare name would be found beside the including file, in a folder another
# library may share, and a "../" would leave the include folder for any
# other. The build cannot refuse either form, so this check does.
#   cmake -DROOT=<source root> [-DFOLDERS="a;b" -DSKIP=<folder>] [-DFILES="x;y"] -P CheckIncludes.cmake
# checks the files of the folders (those under SKIP left out) and the files
# given, all named from ROOT, and fails naming every include that breaks the
# rule.

set(top_folders app bench colours controls fuzz graphics platform png resources tests)
list(JOIN top_folders "|" top)

set(sources ${FILES})
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.rc)
  list(FILTER found EXCLUDE REGEX "^${SKIP}/")
  list(APPEND sources ${found})
endforeach()

set(broken)
foreach(source IN LISTS sources)
  file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "" named "${include}")
    if(named MATCHES "\\.\\./")
      list(APPEND broken "${source}: ${named} climbs out of its folder")
    elseif(named MATCHES "^\"" AND NOT named MATCHES "^\"(${top})/")
      list(APPEND broken "${source}: ${named} does not name its folder from the source root")
    endif()
  endforeach()
endforeach()

if(broken)
  list(JOIN broken "\n  " listed)
  message(FATAL_ERROR "Includes that reach a header other than through an include folder:\n  ${listed}")
endif()
