#!/usr/bin/env bash
# Builds libharu, the chart's PDF library, from Debian's source package as a
# static library for a target that Debian has no package of it for:
#   tools/build-libharu.sh TOOLCHAIN_FILE PREFIX
# installs headers and library into PREFIX (kept when already built there)
# and the library's licence as PREFIX/share/licences/libharu.txt.
set -euo pipefail
toolchain=$(realpath "$1")
prefix=$(realpath -m "$2")
cd "$(dirname "${BASH_SOURCE[0]}")/.."
[ -f "$prefix/lib/libhpdf.a" ] && exit 0
source=$(tools/debian-source.sh libharu build-deps/sources)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The library's own CMake project predates the CMake versions that build
# its targets alike everywhere: the static library alone, from the same
# sources, with its configured header. PNG loading stays out; the chart
# draws its picture from memory, and no target but Linux has libpng here.
cat >"$work/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(libharu C)
find_package(ZLIB REQUIRED)
set(LIBHPDF_HAVE_LIBZ 1)
set(LIBHPDF_HAVE_NOPNGLIB 1)
set(HPDF_NOPNGLIB 1)
set(LIBHPDF_STDC_HEADERS 1)
configure_file("$source/include/hpdf_config.h.cmake" include/hpdf_config.h)
file(GLOB sources "$source/src/*.c")
add_library(hpdf STATIC \${sources})
target_include_directories(hpdf PRIVATE "$source/include" "\${CMAKE_BINARY_DIR}/include")
target_link_libraries(hpdf PRIVATE ZLIB::ZLIB)
file(GLOB headers "$source/include/*.h")
install(TARGETS hpdf ARCHIVE DESTINATION lib)
install(FILES \${headers} "\${CMAKE_BINARY_DIR}/include/hpdf_config.h" DESTINATION include)
CMAKE
# zlib built from source into the same prefix (tools/build-zlib.sh), where
# the target has none of its own.
zlib=()
if [ -f "$prefix/lib/libz.a" ]; then
  zlib=(-DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a")
fi
# Not our code: its warnings are not ours to fix.
cmake -S "$work" -B "$work/build" -G Ninja --toolchain "$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG -w" -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${zlib[@]}" >/dev/null
cmake --build "$work/build" >/dev/null
cmake --install "$work/build" >/dev/null
# The upstream tarball states its licences file by file; Debian's copyright
# file for the same source (from libhpdf-dev, which the Linux build uses)
# gathers them.
install -D -m 644 /usr/share/doc/libhpdf-dev/copyright "$prefix/share/licences/libharu.txt"
