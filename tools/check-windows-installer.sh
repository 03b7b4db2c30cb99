#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix of its own, as a user would
# use it from a command line:
#   tools/check-windows-installer.sh ARCH VERSION ICON FOLDER INSTALLER.exe LINUX_PIXCSV
# (the arguments of tools/make-windows-installer.sh, and the Linux converter).
# An older version with one more file is installed first; the installer then
# installs over it silently and must leave exactly FOLDER's files, the
# uninstaller, the Start-menu shortcut and the key of the list of programs,
# with the version in each; the installed pixcsv.exe converts a picture to
# the Linux converter's bytes; the silent uninstall leaves none of it and
# keeps what is not its own.
set -euo pipefail
arch=$1
version=$2
icon=$3
folder=$(realpath "$4")
installer=$(realpath "$5")
pixcsv=$(realpath "$6")
cd "$(dirname "${BASH_SOURCE[0]}")/.."
wine_run=$PWD/tools/wine-run.sh

work=$(mktemp -d)
export PIXELIZER_WINEPREFIX_ROOT=$work/wine
trap 'WINEPREFIX=$(ls -d "$work"/wine/win* 2>/dev/null) wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "check-windows-installer ($arch): $*" >&2
  exit 1
}
# Wine's own commands run in the prefix the installer runs in; wineserver -w
# waits for what they started (an uninstaller goes on from a copy of itself).
wine_tool() {
  local status=0
  "$wine_run" --like "$installer" "$@" || status=$?
  WINEPREFIX=$(ls -d "$work"/wine/win*) wineserver -w
  return $status
}
unix_path() { # Windows path
  wine_tool winepath -u "$1" | tr -d '\r'
}
key=$work/key.txt
read_key() {
  rm -f "$work/key.reg"
  if wine_tool reg export 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pixelizer' \
    'Z:'"${work//\//\\}"'\key.reg' >/dev/null 2>&1; then
    iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r' >"$key"
  else
    : >"$key"
  fi
}
key_value() { # name
  sed -n "s/^\"$1\"=//p" "$key"
}

older=$work/older
cp -r "$folder" "$older"
echo "a file of the older version alone" >"$older/licences/older-library.txt"
tools/make-windows-installer.sh "$arch" 0.0.1 "$icon" "$older" "$work/older-setup.exe"

windows_installed="$(wine_tool cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')\\Programs\\Pixelizer"
appdata=$(unix_path "$(wine_tool cmd /c 'echo %APPDATA%' | tr -d '\r')")
installed=$(unix_path "$windows_installed")
localappdata=$(dirname "$(dirname "$installed")")
start_menu="$appdata/Microsoft/Windows/Start Menu/Programs"
shortcut=$start_menu/Пікселізація.lnk
# What is not the installer's must stay: another program's entry and files.
mkdir -p "$start_menu" "$localappdata/Programs/Other"
echo keep >"$start_menu/Other.lnk"
echo keep >"$localappdata/Programs/Other/keep.txt"

echo "== $arch: the older version, then this one over it, both silent"
"$wine_run" "$work/older-setup.exe" /S || fail "the older installer failed"
read_key
[ "$(key_value DisplayVersion)" = '"0.0.1"' ] || fail "the older version is not registered"
[ -f "$installed/licences/older-library.txt" ] || fail "the older version's own file is not installed"
"$wine_run" "$installer" /S || fail "the installer failed"

(cd "$installed" && find . -type f | sort) >"$work/installed.txt"
(cd "$folder" && { find . -type f; echo ./uninstall.exe; } | sort) >"$work/expected.txt"
diff "$work/expected.txt" "$work/installed.txt" || fail "the installed files are not the folder's and the uninstaller"
(cd "$folder" && find . -type f -exec cmp {} "$installed/{}" \;) || fail "an installed file differs from the folder's"
[ -f "$shortcut" ] || fail "no Start-menu shortcut $shortcut"
iconv -f UTF-16LE -t UTF-8 "$shortcut" 2>/dev/null | grep -q 'Pixelizer\\pixelizer\.exe' \
  || grep -aq 'Pixelizer\\pixelizer\.exe' "$shortcut" || fail "the shortcut does not start pixelizer.exe"
read_key
# As reg export writes a text: in quotes, with "\" and '"' escaped.
exported() { # text
  printf '"%s"' "$(printf '%s' "$1" | sed 's/\\/\\\\/g; s/"/\\"/g')"
}
for expected in "DisplayName=Пікселізація" "DisplayVersion=$version" "Publisher=the pixelizer developers" \
  "DisplayIcon=$windows_installed\\pixelizer.exe,0" "InstallLocation=$windows_installed" \
  "QuietUninstallString=\"$windows_installed\\uninstall.exe\" /S"; do
  name=${expected%%=*}
  [ "$(key_value "$name")" = "$(exported "${expected#*=}")" ] \
    || fail "key value $name is $(key_value "$name"), not $(exported "${expected#*=}")"
done
size=$(key_value EstimatedSize)
[ $((16#${size#dword:})) -ge $(($(du -sk "$installed" | cut -f1) / 2)) ] || fail "EstimatedSize $size is too small"
echo "installed: $(wc -l <"$work/installed.txt") files, the shortcut, the key; the older version's file gone"

# The same version in the installed programs' and the installer's resources,
# and an installer that runs with the user's rights.
/usr/bin/python3 - "$version" "$installer" "$installed/pixelizer.exe" "$installed/pixcsv.exe" <<'PYTHON' || fail "a version resource or the installer's manifest is wrong"
import sys, pefile
version = sys.argv[1]
for path in sys.argv[2:]:
    pe = pefile.PE(path)
    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        sys.exit(f"{path}: no version resource")
    strings = {k.decode(): v.decode() for info in pe.FileInfo[0] if info.Key == b"StringFileInfo"
               for table in info.StringTable for k, v in table.entries.items()}
    fixed = pe.VS_FIXEDFILEINFO[0]
    numbers = ".".join(str(n) for n in (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF, fixed.FileVersionLS >> 16))
    if strings.get("FileVersion") != version or strings.get("ProductVersion") != version or numbers != version:
        sys.exit(f"{path}: {strings.get('FileVersion')}, {strings.get('ProductVersion')}, {numbers}")
# The installer asks for no administrator: its manifest runs it as the user.
installer = pefile.PE(sys.argv[2])
manifest = next(installer.get_data(language.data.struct.OffsetToData, language.data.struct.Size)
                for kind in installer.DIRECTORY_ENTRY_RESOURCE.entries if kind.id == pefile.RESOURCE_TYPE["RT_MANIFEST"]
                for name in kind.directory.entries for language in name.directory.entries)
if b'level="asInvoker"' not in manifest:
    sys.exit("the installer's manifest asks for more than the user's rights")
PYTHON
[ "$("$wine_run" "$installed/pixcsv.exe" --version | tr -d '\r')" = "pixcsv $version" ] \
  || fail "the installed pixcsv.exe does not say version $version"

mkdir "$work/pictures"
cp resources/ProgramIcon256.png "$work/pictures/icon.png"
"$pixcsv" -q -o "$work/expected.csv" "$work/pictures/icon.png"
"$pixcsv" -q -o "$work/expected.xlsx" "$work/pictures/icon.png"
(cd "$work/pictures" && "$wine_run" "$installed/pixcsv.exe" -q icon.png && "$wine_run" "$installed/pixcsv.exe" -q --xlsx icon.png)
cmp "$work/expected.csv" "$work/pictures/icon.csv" && cmp "$work/expected.xlsx" "$work/pictures/icon.xlsx" \
  || fail "the installed pixcsv.exe wrote other bytes than the Linux converter"
echo "the installed pixcsv.exe $version writes the Linux converter's table and workbook"

echo "== $arch: the silent uninstall, as the list of programs starts it"
wine_tool "$(unix_path "$windows_installed\\uninstall.exe")" /S
[ ! -e "$installed" ] || fail "left behind: $(cd "$installed" && find . | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the shortcut is left behind"
read_key
[ ! -s "$key" ] || fail "the key is left behind"
[ -f "$start_menu/Other.lnk" ] && [ -f "$localappdata/Programs/Other/keep.txt" ] \
  || fail "the uninstaller removed what is not its own"
echo "uninstalled: no file, shortcut or key left; other programs' files kept"
