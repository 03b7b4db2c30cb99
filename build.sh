#!/usr/bin/env bash
# Set-up, build, run and test in one place, so that a fresh Debian 12 machine
# needs exactly one command for each of the two jobs:
#   bash build.sh run    install what is missing, build, start the window program
#   bash build.sh test   install what is missing, build, run the whole test suite
# and beside them
#   bash build.sh windows  cross-build the Windows programs (i686, x86-64), test
#                          them under Wine, leave them in dist/ with a zip and
#                          an installer each
#   bash build.sh package  build the Debian package into dist/ and check it with lintian
#   bash build.sh web      build the page (the core as WebAssembly) into dist/web and
#                          test it in headless Chromium against the native programs
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-translations-l10n zlib1g-dev libisal-dev libxlsxwriter-dev libhpdf-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
  clang libclang-rt-14-dev
  python3 python3-numpy python3-pil python3-png python3-openpyxl liblcms2-dev
  fonts-dejavu-core fonts-comfortaa xvfb xauth libreoffice-calc-nogui qpdf poppler-utils
)
WINDOWS_PACKAGES=(
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  wine wine64 file zip xvfb xauth openbox xdotool x11-xserver-utils imagemagick python3
  g++-multilib lib32z1-dev qemu-user dpkg-dev nsis python3-pefile
)
WEB_PACKAGES=(emscripten dpkg-dev chromium chromium-driver python3-selenium xdotool)
JOBS=$(nproc 2>/dev/null || echo 2)

as_root() { # command...
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() { # packages...
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
      || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  # One index that fails to load (a mirror in sync, an architecture without
  # its security index) must not stop the packages the others provide.
  as_root apt-get update -qq || echo "apt-get update failed for some index; installing from the rest" >&2
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# 32-bit Windows programs run in Debian's 32-bit Wine, from the archive's
# i386 architecture (added once); fails where its index cannot be had.
install_wine32() {
  dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
  install_packages wine32:i386 >/dev/null 2>&1
}

configure_and_build() { # build dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$JOBS"
}

run_tests() { # build dir
  ctest --test-dir "$1" --output-on-failure --parallel "$JOBS"
}

# The commands, in the order of the usage line, each followed by the steps
# that only it takes.
command_run() {
  install_packages "${PACKAGES[@]}"
  configure_and_build build -DCMAKE_BUILD_TYPE=Release -DPIXELIZER_TESTS=OFF
  exec ./build/bin/pixelizer
}

command_test() {
  install_packages "${PACKAGES[@]}"
  # The fuzz replay goes first so that the run ends with CTest's summary.
  replay_fuzz_inputs
  echo "== the test suite"
  configure_and_build build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXELIZER_WERROR=ON
  run_tests build-test
  echo "== the same suite under AddressSanitizer and UndefinedBehaviorSanitizer"
  configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPIXELIZER_WERROR=ON -DPIXELIZER_SANITIZE=ON
  run_tests build-sanitize
}

# The load path's fuzz target over its seeds, the regression inputs and PngSuite;
# the palette files' over its seeds.
replay_fuzz_inputs() {
  echo "== the load path's fuzz target over its seeds and regression inputs (clang, libFuzzer)"
  cmake -S . -B build-fuzz -G Ninja -DPIXELIZER_FUZZ=ON -DPIXELIZER_WERROR=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
  cmake --build build-fuzz --parallel "$JOBS" --target load_path_fuzzer load_path_seeds
  ./build-fuzz/bin/load_path_seeds build-fuzz/fuzz/corpus
  fuzz_inputs=(build-fuzz/fuzz/corpus fuzz/regressions)
  if [ -d ../shared/pngsuite ]; then fuzz_inputs+=(../shared/pngsuite); fi
  ./build-fuzz/bin/load_path_fuzzer -runs=0 -timeout=30 "${fuzz_inputs[@]}"
  echo "== the palette files' fuzz target over its seeds"
  cmake --build build-fuzz --parallel "$JOBS" --target palette_file_fuzzer
  ./build-fuzz/bin/palette_file_fuzzer -runs=0 -timeout=30 fuzz/palette-seeds
}

# The libraries linked in for a target without Debian packages of them,
# built from Debian's source packages into a prefix; prints the prefix.
# Each library's licence lands in PREFIX/share/licences/, from where the
# zips and the installers (and the page) take every licence: a library
# added here is the one line it needs.
dependencies_for() { # toolchain name
  local prefix=build-deps/$1
  echo "== libxlsxwriter and libharu for $1, from Debian's source packages" >&2
  tools/build-xlsxwriter.sh "cmake/toolchains/$1.cmake" "$prefix" >&2
  tools/build-libharu.sh "cmake/toolchains/$1.cmake" "$prefix" >&2
  # The charts' font, carried inside the programs.
  install -D -m 644 colours/font/DejaVu.txt "$prefix/share/licences/DejaVu.txt"
  case $1 in
    mingw-*) install -D -m 644 /usr/share/doc/libz-mingw-w64-dev/copyright "$prefix/share/licences/zlib.txt" ;;
  esac
  echo "$PWD/$prefix"
}

command_windows() {
  install_packages "${PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
  for arch in x86_64 i686; do
    prefix=$(dependencies_for "mingw-$arch")
    echo "== Windows $arch: the programs and the tests (mingw-w64, static runtime)"
    configure_and_build "build-windows-$arch" --toolchain "cmake/toolchains/mingw-$arch.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DPIXELIZER_WERROR=ON -DPIXELIZER_DEPENDENCY_PREFIX="$prefix"
  done
  local run=(x86_64)
  if install_wine32; then
    run+=(i686)
  else
    echo "== Windows i686: NOT RUN, only built: the archive's i386 index, and so 32-bit Wine, cannot be had here"
  fi
  for arch in "${run[@]}"; do
    echo "== Windows $arch: the tests under Wine"
    run_tests "build-windows-$arch"
  done
  prefix=$(dependencies_for linux-i686)
  echo "== 32-bit Linux: the core and the converter with their tests"
  configure_and_build build-linux-i686 --toolchain cmake/toolchains/linux-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release -DPIXELIZER_WERROR=ON -DPIXELIZER_GUI=OFF -DPIXELIZER_DEPENDENCY_PREFIX="$prefix"
  run_tests build-linux-i686
  echo "== The Linux converter, to hold the Windows ones against"
  configure_and_build build-linux-pixcsv -DCMAKE_BUILD_TYPE=Release -DPIXELIZER_TESTS=OFF -DPIXELIZER_GUI=OFF
  pictures=(resources)
  if [ -d ../shared/pngsuite ]; then pictures+=(../shared/pngsuite); fi
  for arch in "${run[@]}"; do
    echo "== Windows $arch and Linux converters, byte for byte"
    tools/compare-windows-conversions.sh build-linux-pixcsv/bin/pixcsv \
      "build-windows-$arch/bin/pixcsv.exe" "${pictures[@]}"
    echo "== The Windows $arch window under Wine: load and save through its dialogs"
    tools/drive-windows-window.sh "build-windows-$arch/bin/pixelizer.exe" build-linux-pixcsv/bin/pixcsv
  done
  make_windows_zips
  for arch in "${run[@]}"; do
    echo "== The Windows $arch installer under Wine: over an older version, then removed"
    tools/check-windows-installer.sh "$arch" "$(cat "build-windows-$arch/version.txt")" \
      "build-windows-$arch/app/win32/ProgramIcon.ico" "dist/windows-$arch" \
      dist/pixelizer-*-windows-"$arch"-setup.exe build-linux-pixcsv/bin/pixcsv
  done
}

# dist/windows-ARCH/ with the stripped programs, the README, the licence and
# those of the libraries linked in; a zip of each, and an installer of the
# same files.
make_windows_zips() {
  for arch in x86_64 i686; do
    dist=dist/windows-$arch
    version=$(cat "build-windows-$arch/version.txt")
    rm -rf "$dist" "dist/pixelizer-windows-$arch.zip" dist/pixelizer-*-windows-"$arch"-setup.exe
    mkdir -p "$dist"
    for program in build-windows-$arch/bin/pix*.exe; do
      "$arch-w64-mingw32-strip" -o "$dist/$(basename "$program")" "$program"
    done
    cp README.md LICENSE "$dist/"
    mkdir -p "$dist/licences"
    cp "build-deps/mingw-$arch/share/licences/"*.txt "$dist/licences/"
    (cd dist && zip -qr "pixelizer-windows-$arch.zip" "windows-$arch")
    echo "dist/pixelizer-windows-$arch.zip: $(cd "$dist" && ls -l --block-size=K pix*.exe | awk '{print $9, $5}' | tr '\n' ' ')"
    installer=dist/pixelizer-$version-windows-$arch-setup.exe
    tools/make-windows-installer.sh "$arch" "$version" "build-windows-$arch/app/win32/ProgramIcon.ico" "$dist" "$installer"
    echo "$installer: $(ls -l --block-size=K "$installer" | awk '{print $5}')"
  done
}

command_package() {
  install_packages "${PACKAGES[@]}" lintian dpkg-dev fakeroot file desktop-file-utils
  # Debian's hardening flags, as its own packages are built with.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  configure_and_build build-package -DCMAKE_BUILD_TYPE=Release -DPIXELIZER_TESTS=OFF -DPIXELIZER_WERROR=ON \
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
  desktop-file-validate packaging/pixelizer.desktop
  (cd build-package && cpack >/dev/null)
  mkdir -p dist
  rm -f dist/pixelizer_*.deb
  cp build-package/pixelizer_*.deb dist/
  lintian --fail-on error dist/pixelizer_*.deb
  ls dist/pixelizer_*.deb
}

command_web() {
  install_packages "${PACKAGES[@]}" "${WEB_PACKAGES[@]}"
  # emscripten's tools need Debian's node modules and Python, whichever node
  # and python3 come first on the PATH.
  export NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3
  local toolchain=cmake/toolchains/emscripten.cmake prefix=build-deps/emscripten
  echo "== zlib, libxlsxwriter and libharu for the browser, from Debian's source packages"
  tools/build-zlib.sh "$toolchain" "$prefix"
  tools/build-xlsxwriter.sh "$toolchain" "$prefix"
  tools/build-libharu.sh "$toolchain" "$prefix"
  echo "== the page: the core as WebAssembly"
  cmake -S . -B build-web -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release -DPIXELIZER_WERROR=ON \
    -DPIXELIZER_TESTS=OFF -DPIXELIZER_GUI=OFF -DPIXELIZER_DEPENDENCY_PREFIX="$PWD/$prefix" >/dev/null
  cmake --build build-web --parallel "$JOBS" --target pixelizer_web pixelizer_offline
  rm -rf dist/web
  mkdir -p dist
  cp -r build-web/web dist/web
  echo "== the native converter and window, to hold the page against"
  configure_and_build build-web-native -DCMAKE_BUILD_TYPE=Release -DPIXELIZER_TESTS=OFF -DPIXELIZER_WERROR=ON
  echo "== the page in headless Chromium"
  local pictures=()
  if [ -d ../shared/pngsuite ]; then pictures+=(../shared/pngsuite); fi
  xvfb-run -a -s "-screen 0 1600x1200x24" /usr/bin/python3 tests/web/page_test.py \
    dist/web build-web-native/bin "${pictures[@]}"
  ls -l dist/web/pixelizer.*
}

case "${1:-}" in
  run | test | windows | package | web) "command_$1" ;;
  *)
    echo "usage: bash build.sh run|test|windows|package|web" >&2
    exit 2
    ;;
esac
