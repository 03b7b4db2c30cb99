# The version resource of a Windows program, from the project's version and
# the copyright line of LICENSE, so that neither is written twice.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE PIXELIZER_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)

# pixelizer_version_info(TARGET DESCRIPTION)
function(pixelizer_version_info target description)
  set(program ${target})
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionInfo.rc.in ${resource} @ONLY)
  target_sources(${target} PRIVATE ${resource})
endfunction()
