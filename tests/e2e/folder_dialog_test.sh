#!/usr/bin/env bash
# The folder dialog of the real program, opened by a press on the path label and driven in its
# tree by keyboard (Wine ignores text typed into its edit box). While it is up the skinned
# window takes no press, drag or close; the folder chosen becomes the caption and the folder
# that a task 3 started afterwards works under; a cancel empties the caption.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

PICK_NAME=e2epick$$
PICK=$WINEPREFIX/drive_c/$PICK_NAME
PICK_WIN="C:\\$PICK_NAME"
SCRATCH=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$PICK" "$SCRATCH"' EXIT

LABEL=(112 48 360 32)
IS_BLUE='b > r + 60'
IS_GREEN='g > r + 50 && g > b + 20'

# QQ's advertisement bundle under the folder to be chosen, packed by the real tool.
AD=$PICK/Plugin/Com.Tencent.Advertisement
mkdir -p "$AD" "$SCRATCH/content/i18n/2052"
echo 'http://ad.example' >"$SCRATCH/content/i18n/2052/urlbundle.xml.enc"
echo 'kept' >"$SCRATCH/content/kept.txt"
tool() { wine "$E2E_DIST/.NET.xml" "$(winepath -w "$1")" "$(winepath -w "$2")" </dev/null >/dev/null 2>&1; }
tool "$SCRATCH/content" "$AD/Bundle.rdb"
cp "$AD/Bundle.rdb" "$SCRATCH/original.rdb"

dialog_window() {
  xdotool search --all --onlyvisible --pid "$PROGRAM_PID" --name '^选择文件夹$' 2>/dev/null
}
wait_for_dialog() {
  local i
  for ((i = 0; i < 50; i++)); do
    DIALOG=$(dialog_window | head -1)
    [ -n "$DIALOG" ] && return
    sleep 0.1
  done
}
# The dialog's X window stays on screen a moment after the dialog has ended.
wait_dialog_gone() {
  local i
  for ((i = 0; i < 50; i++)); do
    [ -z "$(dialog_window)" ] && return
    sleep 0.1
  done
}
# The dialog does not take the keyboard by itself: a click into the free part of its tree.
focus_tree() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
  xdotool mousemove $((X + WIDTH - 60)) $((Y + HEIGHT - 90)) click 1
  sleep 0.3
}
# Whether a point of the main window lies outside the dialog, so that a press there is meant
# for the main window.
outside_dialog() {
  local X Y WIDTH HEIGHT SCREEN WINDOW px=$((WX + $1)) py=$((WY + $2))
  eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
  [ "$px" -lt "$X" ] || [ "$px" -ge $((X + WIDTH)) ] || [ "$py" -lt "$Y" ] ||
    [ "$py" -ge $((Y + HEIGHT)) ]
}

# How the caption looks with the folder to be chosen, shown from the registry.
e2e_install REG_SZ "$PICK_WIN"
e2e_start
e2e_window || exit 1
chosen_look=$(e2e_region_sum "${LABEL[@]}")
e2e_stop

e2e_install REG_SZ 'D:\QQ'
e2e_start
e2e_window || exit 1
check "D:\\QQ shown at start" "$([ "$(e2e_region_sum "${LABEL[@]}")" != "$chosen_look" ] &&
  [ "$(e2e_count "${LABEL[@]}" "$IS_BLUE")" -gt 20 ] && echo yes)" yes
x0=$WX y0=$WY

e2e_click 200 64
wait_for_dialog
check "a press on the path label opens the folder dialog" "$([ -n "$DIALOG" ] && echo yes)" yes
for point in "200 25" "440 108" "440 64" "491 24"; do
  check "($point) is clear of the dialog" "$(outside_dialog $point && echo yes)" yes
done
e2e_click 491 24
e2e_drag 200 25 40 20
e2e_click 440 108
e2e_click 440 64
sleep 0.5
check "while the dialog is up: no drag" "$WX,$WY" "$x0,$y0"
check "while the dialog is up: no second dialog" "$(dialog_window | wc -l)" 1

# Desktop, "/", recycle bin, documents, my computer; its first child is drive C:.
focus_tree
for step in Home Down Down Down Down Right Down Right "=$PICK_NAME" Return; do
  case $step in
    =*) xdotool type --delay 80 "${step#=}" ;;
    Right) xdotool key Right; sleep 0.5 ;;
    *) xdotool key "$step" ;;
  esac
  sleep 0.15
done
wait_dialog_gone
# A close that got through would have ended the program by now.
check "the close pressed during the dialog did nothing" "$(e2e_running && echo yes)" yes
check "OK: the caption shows the folder chosen" "$(e2e_region_sum "${LABEL[@]}")" "$chosen_look"
check "the option pressed during the dialog stays unchecked" "$(e2e_pixel 30 102)" 255,255,255
check "the window is where it was" "$WX,$WY" "$x0,$y0"

# Task 3 now works under the chosen folder: the backup appears there and the option turns green.
e2e_click 100 156
e2e_click 250 200
for ((i = 0; i < 100; i++)); do
  [ "$(e2e_count 49 144 445 24 "$IS_GREEN")" -gt 20 ] && break
  sleep 0.1
done
check "task 3 ended well" "$([ "$i" -lt 100 ] && echo yes)" yes
check "the untouched bundle is the backup under the chosen folder" \
  "$(cmp -s "$SCRATCH/original.rdb" "$AD/Bundle.rdb.Valo_bak" && echo yes)" yes
tool "$AD/Bundle.rdb" "$SCRATCH/repacked"
check "the new bundle has the marker and not the URL file" \
  "$(cd "$SCRATCH/repacked" && find . -type f | LC_ALL=C sort | tr '\n' ' ')" "./Valo Tessary ./kept.txt "

e2e_click 200 64
wait_for_dialog
focus_tree
xdotool key Escape
wait_dialog_gone
check "cancel: the caption is empty" "$(e2e_count "${LABEL[@]}" "$IS_BLUE")" 0

e2e_click 491 24
e2e_wait_exit
check "exit code after the close button" "$EXIT_CODE" 0
e2e_done
