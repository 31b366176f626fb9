#!/usr/bin/env bash
# The real window on the rig's screen: centred, borderless, the skin's opaque pixels, clicks
# through its fully transparent edge to the window beneath, and exit code 0 after closing.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

screen=$(xdpyinfo | sed -n 's/ *dimensions: *\([0-9]*\)x\([0-9]*\) .*/\1 \2/p')
read -r sw sh <<<"$screen"

# A plain X window beneath the program's, reporting the clicks it gets.
xev -geometry 640x330+$(((sw - 640) / 2))+$(((sh - 330) / 2)) -event button >"$E2E_ROOT/build/xev.$$" 2>&1 &
XEV=$!
trap 'kill $XEV 2>/dev/null; e2e_cleanup; rm -f "$E2E_ROOT/build/xev.$$"' EXIT
sleep 0.5

e2e_start
e2e_window || exit 1
check "left is (screen width - 520) / 2" "$WX" $(((sw - 520) / 2))
check "top is (screen height - 230) / 2" "$WY" $(((sh - 230) / 2))
check "no frame: the window is the skin's size" "${WW}x$WH" 520x230

check "panel under the title" "$(e2e_pixel 300 44)" 255,255,255
check "line above the footer" "$(e2e_pixel 300 177)" 239,239,239
check "footer band and resting wide button" "$(e2e_pixel 20 200)" 251,251,251
check "close cross" "$(e2e_pixel 491 24)" 130,130,130
check "outermost shadow column, alpha 1, black" "$(e2e_pixel 517 100)" 0,0,0
check "first fully transparent column shows what lies beneath" "$(e2e_pixel 518 100)" \
  255,255,255

e2e_click 200 177  # opaque, but no control: nothing happens, nothing passes through
check "a click on the panel stays with the program" "$(grep -c ButtonPress "$E2E_ROOT/build/xev.$$")" 0
e2e_click 518 100
e2e_click 300 229
check "clicks on transparent pixels reach the window beneath" \
  "$(grep -c ButtonPress "$E2E_ROOT/build/xev.$$")" 2
check "the program still runs" "$(e2e_running && echo yes)" yes

e2e_click 491 24
e2e_wait_exit
check "exit code after the close button" "$EXIT_CODE" 0
e2e_done
