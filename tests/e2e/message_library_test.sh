#!/usr/bin/env bash
# The real program without "Message.dll" beside it. When the not-found notice is due, the error
# box names the library and MessageBox_Show, the main window never shows, and the program ends
# with -1 once the box is closed by a click; copies planted in the folder it was started from
# and on PATH are not loaded (each would leave a mark beside itself). When the registry gives
# the folder the library is not needed.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

PLANT=$(mktemp -d "$WINEPREFIX/drive_c/e2eplant.XXXXXX")
trap 'e2e_cleanup; rm -rf "$PLANT"' EXIT
mkdir -p "$PLANT/current" "$PLANT/onpath" "$PLANT/bare"
cp "$E2E_TESTS/locate/planted.dll" "$PLANT/current/Message.dll"
cp "$E2E_TESTS/locate/planted.dll" "$PLANT/onpath/Message.dll"
ONPATH=$(winepath -w "$PLANT/onpath")

# Control: a load by bare name from a program without the library beside it finds the copy in
# its current folder, and from elsewhere the one on PATH.
cp "$E2E_TESTS/locate/locate_probe.exe" "$PLANT/bare/"
for current in current bare; do
  (cd "$PLANT/$current" && WINEPATH=$ONPATH wine "$PLANT/bare/locate_probe.exe" load-bare \
    </dev/null >/dev/null 2>&1)
done
check "control: a careless load finds both copies" \
  "$(cd "$PLANT" && find . -name '*.loaded' | LC_ALL=C sort | tr '\n' ' ')" \
  "./current/Message.dll.loaded ./onpath/Message.dll.loaded "
find "$PLANT" -name '*.loaded' -delete

E2E_WITHOUT=Message.dll
e2e_install absent

# Waits for the error box, reads its texts, closes it by a click on its button and waits for
# the end; every window that the program showed meanwhile is listed in SHOWN.
expect_fatal() {
  local test=$1 box="" i w name
  SHOWN=""
  for ((i = 0; i < 100; i++)); do
    for w in $(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null); do
      # A window may be gone by the time its name is asked for: it is then not listed.
      name=$(xdotool getwindowname "$w" 2>/dev/null) || continue
      SHOWN+="[$name]"
      [ "$name" = 错误 ] && box=$w
    done
    [ -n "$box" ] && break
    sleep 0.1
  done
  check "$test: the error box" "$([ -n "$box" ] && echo yes)" yes
  [ -n "$box" ] || return
  local texts
  texts=$(wine "$E2E_TESTS/locate/window_texts.exe" 错误 </dev/null 2>/dev/null | tr -d '\r')
  check "$test: it names the library" "$(grep -cF "\"$E2E_WIN_DIR\\Message.dll\"" <<<"$texts")" 1
  check "$test: it names the routine" "$(grep -cF '"MessageBox_Show"' <<<"$texts")" 1
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$box")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 23)) click 1
  for ((i = 0; i < 150; i++)); do
    e2e_running || break
    for w in $(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null); do
      name=$(xdotool getwindowname "$w" 2>/dev/null) || continue
      SHOWN+="[$name]"
    done
    sleep 0.1
  done
  e2e_wait_exit
  check "$test: exit code -1" "$EXIT_CODE" 255
  check "$test: no other window was shown" "$(grep -o '\[[^]]*\]' <<<"$SHOWN" | sort -u)" '[错误]'
}

e2e_start
expect_fatal "missing"

E2E_CWD=$PLANT/current WINEPATH=$ONPATH e2e_start
expect_fatal "copies planted in the current folder and on PATH"
check "no planted copy was loaded" "$(find "$PLANT" -name '*.loaded' | wc -l)" 0

e2e_install REG_SZ 'D:\QQ'
e2e_start
e2e_window
check "value present: the window shows" "$?" 0
e2e_click 491 24
e2e_wait_exit
check "value present: exit code after the close button" "$EXIT_CODE" 0
e2e_done
