#!/usr/bin/env bash
# The real window on the rig's screen: centred, borderless, the skin's opaque pixels, clicks
# through its fully transparent edge to the window beneath, and exit code 0 after closing.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

screen=$(xdpyinfo | sed -n 's/ *dimensions: *\([0-9]*\)x\([0-9]*\) .*/\1 \2/p')
read -r sw sh <<<"$screen"

# A plain X window beneath the program's, reporting the clicks it gets; it must be up before
# the program's window comes.
XEV_LOG=$E2E_ROOT/build/xev.$$
xev -geometry 640x330+$(((sw - 640) / 2))+$(((sh - 330) / 2)) -event button >"$XEV_LOG" 2>&1 &
XEV=$!
trap 'kill $XEV 2>/dev/null; e2e_cleanup; rm -f "$XEV_LOG"' EXIT
for ((i = 0; i < 100; i++)); do
  xdotool search --onlyvisible --name '^Event Tester$' >/dev/null 2>&1 && break
  sleep 0.1
done

# Presses the window beneath got, other than those on its own margin. A click on that margin,
# outside the program's window, comes first: X hands a client its events in order, so once
# that press is written all earlier ones are too.
margin_x=$(((sw - 640) / 2 + 10)) margin_y=$(((sh - 330) / 2 + 10))
presses_on_margin() { grep -A1 ButtonPress "$XEV_LOG" | grep -c "root:($margin_x,$margin_y)"; }
clicks_beneath() {
  local before i
  before=$(presses_on_margin)
  xdotool mousemove "$margin_x" "$margin_y" click 1
  for ((i = 0; i < 100; i++)); do
    [ "$(presses_on_margin)" -gt "$before" ] && break
    sleep 0.1
  done
  echo $(($(grep -c ButtonPress "$XEV_LOG") - $(presses_on_margin)))
}

e2e_start
e2e_window || exit 1
check "left is (screen width - 520) / 2" "$WX" $(((sw - 520) / 2))
check "top is (screen height - 230) / 2" "$WY" $(((sh - 230) / 2))
check "no frame: the window is the skin's size" "${WW}x$WH" 520x230

check_pixel "panel under the title" 300 44 255,255,255
check_pixel "line above the footer" 300 177 239,239,239
check_pixel "footer band and resting wide button" 20 200 251,251,251
check_pixel "close cross" 491 24 130,130,130
check_pixel "outermost shadow column, alpha 1, black" 517 100 0,0,0
check_pixel "first fully transparent column shows what lies beneath" 518 100 \
  255,255,255

e2e_click 200 177  # opaque, but no control: nothing happens, nothing passes through
check "a click on the panel stays with the program" "$(clicks_beneath)" 0
e2e_click 518 100
e2e_click 300 229
check "clicks on transparent pixels reach the window beneath" "$(clicks_beneath)" 2
check "the program still runs" "$(e2e_running && echo yes)" yes

e2e_click 491 24
e2e_wait_exit
check "exit code after the close button" "$EXIT_CODE" 0
e2e_done
