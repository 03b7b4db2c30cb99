#!/usr/bin/env bash
# The Windows window driven as a person would, under Wine on a virtual screen
# with a window manager: load a picture through the open dialog, save the
# table through the save dialog with Enter, then the workbook and the chart
# by choosing their file types there, then the table of a palette's colours,
# chosen under the type, through the palette's dialog; compare each with the
# Linux converter's.
#   tools/drive-windows-window.sh PIXELIZER.exe LINUX_PIXCSV [SCREENSHOT_FOLDER [DPI]]
# With a folder, screenshots of the window at start and with the picture are
# left there as windows-start[-DPI].png and windows-loaded[-DPI].png.
set -euo pipefail
program=$(realpath "$1")
pixcsv=$(realpath "$2")
shots=${3:-}
dpi=${4:-96}
cd "$(dirname "${BASH_SOURCE[0]}")/.."
[ -z "$shots" ] || shots=$(realpath "$shots")

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$program" "$pixcsv" "$shots" "$dpi"
fi

work=$(mktemp -d)
export PIXELIZER_WINEPREFIX_ROOT=$work/wine
cleanup() {
  WINEPREFIX=$(ls -d "$work"/wine/win* 2>/dev/null) wineserver -k 2>/dev/null || true
  [ -z "${manager:-}" ] || kill "$manager" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A prefix of its own, of the program's word size, at the density asked for.
tools/wine-run.sh --like "$program" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
WINEPREFIX=$(ls -d "$work"/wine/win*) wineserver -w

openbox >/dev/null 2>&1 &
manager=$!
sleep 1
# The name's Cyrillic letters get keys of their own before Wine reads the
# keyboard. Otherwise xdotool remaps a spare key for each letter as it
# types, and Wine on a loaded machine reads the new map late and types
# other letters.
free=($(xmodmap -pke | awk 'NF == 3 {print $2}'))
letters=("Cyrillic_ka Cyrillic_KA" Cyrillic_a Cyrillic_er Cyrillic_te Cyrillic_i Cyrillic_en Ukrainian_i)
for index in "${!letters[@]}"; do
  xmodmap -e "keycode ${free[$index]} = ${letters[$index]}"
done

mkdir "$work/Картинки"
cp resources/ProgramIcon256.png "$work/Картинки/кіт.png"
"$pixcsv" -q -o "$work/expected.csv" "$work/Картинки/кіт.png"
"$pixcsv" -q -o "$work/expected.xlsx" "$work/Картинки/кіт.png"
"$pixcsv" -q -o "$work/expected.pdf" "$work/Картинки/кіт.png"

tools/wine-run.sh "$program" &
window=$(xdotool search --sync --name 'Пікселізація' | head -1)
sleep 2
capture() { # name
  [ -n "$shots" ] || return 0
  local suffix=""
  [ "$dpi" = 96 ] || suffix="-$dpi"
  import -window "$window" -frame "$shots/$1$suffix.png" 2>/dev/null || import -window root "$shots/$1$suffix.png"
}
click_button() { # design x, design y of a point on the button
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --window "$window" $(($1 * dpi / 96)) $(($2 * dpi / 96)) click 1
}
# The dialog named (or the newest window when no name is given) takes the keys.
focus_dialog() { # title
  local dialog
  sleep 3
  if [ -n "$1" ]; then
    dialog=$(xdotool search --sync --name "$1" | tail -1)
  else
    dialog=$(xdotool search --onlyvisible --name '.' | tail -1)
  fi
  xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
  sleep 1
}
capture windows-start

click_button 168 376
focus_dialog 'Завантажити зображення'
[ -z "${PIXELIZER_DRIVE_DEBUG:-}" ] || import -window root "$PIXELIZER_DRIVE_DEBUG/open-dialog.png"
xdotool type --delay 120 "Z:${work//\//\\}\\Картинки\\кіт.png"
sleep 1
[ -z "${PIXELIZER_DRIVE_DEBUG:-}" ] || import -window root "$PIXELIZER_DRIVE_DEBUG/open-typed.png"
xdotool key Return
sleep 3
xdotool mousemove --window "$window" 5 5
sleep 1
capture windows-loaded

click_button 168 464
focus_dialog ''
[ -z "${PIXELIZER_DRIVE_DEBUG:-}" ] || import -window root "$PIXELIZER_DRIVE_DEBUG/save-dialog.png"
xdotool key Return
saved() { # name
  for _ in $(seq 20); do
    [ -f "$work/Картинки/$1" ] && break
    sleep 0.5
  done
  if cmp -s "$work/expected.${1##*.}" "$work/Картинки/$1"; then
    echo "the window's $1 equals pixcsv's ($(wc -c <"$work/Картинки/$1") bytes) at $dpi dpi"
  else
    echo "the window wrote no $1 or another one than pixcsv at $dpi dpi" >&2
    exit 1
  fi
}
saved кіт.csv

# The file type list follows the name box; choosing the workbook or the
# chart there (each dialog starts at the table) renames the proposal.
save_as_type() { # number of types down the list, name
  click_button 168 464
  focus_dialog ''
  xdotool key Tab
  for _ in $(seq "$1"); do xdotool key Down; done
  sleep 1
  [ -z "${PIXELIZER_DRIVE_DEBUG:-}" ] || import -window root "$PIXELIZER_DRIVE_DEBUG/save-$2.png"
  xdotool key Return
  saved "$2"
}
save_as_type 1 кіт.xlsx
save_as_type 2 кіт.pdf

# The colours beside the type: a palette from a file, chosen last in their
# list, asks for the palette in a dialog of its own.
cp tests/workbook/threads.gpl "$work/Картинки/нитки.gpl"
"$pixcsv" -q --palette "$work/Картинки/нитки.gpl" -o "$work/expected.csv" "$work/Картинки/кіт.png"
rm "$work/Картинки/кіт.csv"
click_button 168 464
focus_dialog ''
xdotool key Tab Tab Tab Tab End
sleep 1
[ -z "${PIXELIZER_DRIVE_DEBUG:-}" ] || import -window root "$PIXELIZER_DRIVE_DEBUG/save-colours.png"
xdotool key Return
focus_dialog 'Завантажити палітру'
xdotool type --delay 120 "Z:${work//\//\\}\\Картинки\\нитки.gpl"
sleep 1
[ -z "${PIXELIZER_DRIVE_DEBUG:-}" ] || import -window root "$PIXELIZER_DRIVE_DEBUG/palette-typed.png"
xdotool key Return
saved кіт.csv
