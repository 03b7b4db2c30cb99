#!/usr/bin/env bash
# Makes the Windows installer of one architecture from the folder the zip
# is made of (the programs, the README, LICENSE and licences/):
#   tools/make-windows-installer.sh ARCH VERSION ICON FOLDER OUTPUT.exe
# ARCH is x86_64 or i686; every file of FOLDER is installed, and removed
# again by the uninstaller, which removes nothing else. The licence page
# shows LICENSE and then every licences/*.txt.
set -euo pipefail
arch=$1
version=$2
icon=$(realpath "$3")
folder=$(realpath "$4")
output=$(realpath -m "$5")
cd "$(dirname "${BASH_SOURCE[0]}")/.."
case $arch in
  x86_64) target=amd64-unicode ;;
  i686) target=x86-unicode ;;
  *) echo "make-windows-installer: ARCH is x86_64 or i686, not $arch" >&2; exit 2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The licence page's text, UTF-8 with its mark and CR LF, as the page's
# text box reads it.
{
  printf '\xef\xbb\xbf'
  cat "$folder/LICENSE"
  for licence in "$folder"/licences/*.txt; do
    printf '\n\n%s\n\n' "== $(basename "$licence" .txt) =="
    cat "$licence"
  done
} | sed 's/\r*$/\r/' >"$work/licences.txt"

# The files, folder by folder, as NSIS installs and removes them; folders are
# removed deepest first and only when empty.
(
  cd "$folder"
  echo '!macro InstallFiles'
  find . -type d | sort | while read -r dir; do
    echo "  SetOutPath \"\$INSTDIR$(echo "${dir#.}" | tr / '\\')\""
    find "$dir" -maxdepth 1 -type f | sort | while read -r file; do
      echo "  File \"$folder/${file#./}\""
    done
  done
  echo '!macroend'
  echo '!macro RemoveFiles'
  find . -type f | sort | while read -r file; do
    echo "  Delete \"\$INSTDIR\\$(echo "${file#./}" | tr / '\\')\""
  done
  find . -mindepth 1 -type d | sort -r | while read -r dir; do
    echo "  RMDir \"\$INSTDIR\\$(echo "${dir#./}" | tr / '\\')\""
  done
  echo '!macroend'
) >"$work/files.nsh"

copyright=$(grep -m1 '^Copyright ' LICENSE)
mkdir -p "$(dirname "$output")"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DTARGET="$target" -DFILES="$work/files.nsh" \
  -DLICENCES="$work/licences.txt" -DICON="$icon" -DCOPYRIGHT="$copyright" -DOUTFILE="$output" \
  packaging/pixelizer.nsi
