# End-to-end helpers: the real program from build/dist under Wine, driven with real X input
# (xdotool) and read back from screenshots. Source it from a test script; it uses $DISPLAY
# and the project's private prefix, and cleans up what it started when the script exits.
#
#   e2e_start [EXE]        copy build/dist into a scratch folder in the prefix (E2E_DIR, as seen
#                          by Windows E2E_WIN_DIR), with the scripted "Message.dll" double in
#                          place of ours unless E2E_REAL_MESSAGE_DLL=1, and start EXE there;
#                          the double logs to $E2E_DIR/calls.log (MESSAGE_DOUBLE_ANSWERS plans);
#                          E2E_WITHOUT="NAME..." leaves those files out of the copy, E2E_CWD
#                          starts it from another current folder (by its full Windows path)
#   e2e_lay_out, e2e_launch [EXE]   the two halves of e2e_start, for a test that changes the
#                          program's folder before the start
#   e2e_window             wait for the program's window: WIN, and its place WX WY WW WH;
#                          the pointer is then left on the window's margin
#   e2e_move/press/release/click X Y   mouse at X,Y of the window (press/release: left button)
#   e2e_drag X Y DX DY     press at X,Y, move by DX,DY in small steps, release there
#   e2e_key KEY...         keys to the focused window (xdotool key names)
#   e2e_pixel X Y          "r,g,b" at X,Y of the window, from a fresh screenshot
#   e2e_count X Y W H COND   how many pixels of that rectangle of the window satisfy the awk
#                          condition COND over r, g, b (one fresh screenshot)
#   e2e_right_edge X Y W H COND   the window's x of the rightmost column holding such a pixel
#                          (X - 1 when there is none)
#   e2e_region_sum X Y W H   a checksum of the rectangle's pixels, to compare looks between runs
#   e2e_drawn_width X Y W H  the width of what is drawn in the rectangle on its background
#                          (a failed screenshot gives each of these a value that equals no
#                          other and fails the test at e2e_done)
#   e2e_stop               end the program at once (for cases that only read its start)
#   e2e_install TYPE DATA | e2e_install absent   QQ's registry value "Install"; the key as it
#                          was before the first change comes back when the script exits
#   e2e_start_qq PATH      the idle fixture copied to PATH (a Linux path in the prefix) and
#                          started; ended by e2e_stop_qq or when the script exits
#   e2e_colour_count X Y W H RRGGBB   how many pixels of exactly that colour (hex) lie in the
#                          rectangle at X,Y of the window, from a fresh screenshot
#   check_pixel NAME X Y RGB   check that the pixel reads RGB, waiting for it to reach the screen
#   check_moved NAME X0 Y0 DX DY   check that the window has moved from X0,Y0 by DX,DY,
#                          waiting for the move to show
#   e2e_running            whether the program still runs
#   e2e_wait_exit [SECS]   wait for its end: EXIT_CODE (255 for -1; "timeout" if it did not end)
#   check NAME ACTUAL EXPECTED, e2e_done    count results and end the script
#   e2e_own_rig WxH / e2e_stop_own_rig      an Xvfb screen and Wine server of the test's own
set -uo pipefail
E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$E2E_ROOT/scripts/lib/rig.sh" 2>/dev/null
E2E_DIST=${E2E_DIST:-$E2E_ROOT/build/dist}
E2E_TESTS=${E2E_TESTS:-$E2E_ROOT/build/tests}  # the test programs and fixtures
E2E_DOUBLE=${E2E_DOUBLE:-$E2E_TESTS/double/Message.dll}
E2E_STEP=0.1  # seconds for Wine and the 30 ms redraw timer to catch up after an input
PASSED=0 FAILED=0 PROGRAM_PID="" E2E_DIR="" OWN_XVFB=""

e2e_start() {
  e2e_lay_out
  e2e_launch "$@"
}

e2e_lay_out() {
  [ -n "$E2E_DIR" ] && rm -rf "$E2E_DIR" "$E2E_DIR.log"
  E2E_DIR=$(mktemp -d "$WINEPREFIX/drive_c/e2e.XXXXXX")
  E2E_WIN_DIR="C:\\${E2E_DIR##*/}"
  cp -r "$E2E_DIST"/. "$E2E_DIR"/
  # The notice at start would otherwise wait for a click on our real box.
  [ "${E2E_REAL_MESSAGE_DLL:-0}" = 1 ] || cp "$E2E_DOUBLE" "$E2E_DIR/Message.dll"
  local name
  for name in ${E2E_WITHOUT:-}; do rm -f "$E2E_DIR/$name"; done
  export MESSAGE_DOUBLE_LOG="$E2E_WIN_DIR\\calls.log"
}

e2e_launch() {
  local exe=${1:-QQAdRemover.exe}
  (cd "${E2E_CWD:-$E2E_DIR}" && exec wine "$E2E_WIN_DIR\\$exe" </dev/null >"$E2E_DIR.log" 2>&1) &
  PROGRAM_PID=$!  # Wine's loader keeps this pid, so it is the program's own
}

e2e_geometry() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
  WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}

e2e_window() {
  local i
  WIN=""
  for ((i = 0; i < 300; i++)); do
    WIN=$(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null | head -1)
    [ -n "$WIN" ] && break
    sleep 0.1
  done
  [ -n "$WIN" ] || { echo "the program's window did not appear" >&2; return 1; }
  sleep 0.3
  e2e_geometry
  # Wine may place its pointer where X last reported it to Wine, possibly over a control of the
  # new window; a move onto the margin starts every control in its normal look.
  e2e_move 4 100
}

e2e_move() { xdotool mousemove $((WX + $1)) $((WY + $2)); sleep "$E2E_STEP"; }
e2e_press() { e2e_move "$1" "$2"; xdotool mousedown 1; sleep "$E2E_STEP"; }
e2e_release() { e2e_move "$1" "$2"; xdotool mouseup 1; sleep "$E2E_STEP"; }
e2e_click() { e2e_press "$1" "$2"; e2e_release "$1" "$2"; }
e2e_key() { xdotool key "$@"; sleep "$E2E_STEP"; }

# Wine's move loop follows the pointer only while it stays over the window, so the steps are
# small and the button is released over the window.
e2e_drag() {
  local x=$1 y=$2 dx=$3 dy=$4 steps i
  steps=$(( (${dx#-} > ${dy#-} ? ${dx#-} : ${dy#-}) / 4 + 1 ))
  e2e_press "$x" "$y"
  for ((i = 1; i <= steps; i++)); do
    xdotool mousemove $((WX + x + dx * i / steps)) $((WY + y + dy * i / steps))
    sleep 0.03
  done
  sleep "$E2E_STEP"
  xdotool mouseup 1
  sleep 0.3
  e2e_geometry
}

# Screenshots. A capture that fails (the screenshot or the crop fails, or gives fewer bytes
# than the rectangle holds) must fail the test and never read as "nothing drawn": its value is
# then a text that equals no other value, not even another failed one, and e2e_done counts it.
E2E_SHOT_FAILURES=$(mktemp)

# The rectangle X Y W H of the window as raw 8-bit RGB into FILE; false when it failed.
e2e_capture() {
  local shot ok=0 x=$((WX + $1)) y=$((WY + $2)) screen
  shot=$(mktemp --suffix=.png)
  # A crop outside the picture still gives bytes, so the picture must hold the rectangle.
  if import -window root "$shot" 2>/dev/null &&
    screen=$(/usr/bin/convert "$shot" -format '%w %h' info: 2>/dev/null) &&
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + $3)) -le "${screen% *}" ] &&
    [ $((y + $4)) -le "${screen#* }" ] &&
    /usr/bin/convert "$shot" -crop "$3x$4+$x+$y" +repage -depth 8 "rgb:$5" 2>/dev/null &&
    [ "$(stat -c %s "$5" 2>/dev/null)" = $(($3 * $4 * 3)) ]; then
    ok=1
  fi
  rm -f "$shot"
  [ "$ok" = 1 ] && return 0
  echo "no screenshot of $3x$4+$1+$2 of the window" | tee -a "$E2E_SHOT_FAILURES" >&2
  return 1
}

e2e_failed_value() { echo "no-screenshot-$BASHPID-$SRANDOM"; }

# The rectangle's pixels, one "r g b" line each, row by row; false when the capture failed.
e2e_region() {
  local data status=0
  data=$(mktemp)
  e2e_capture "$1" "$2" "$3" "$4" "$data" && od -An -v -tu1 -w3 "$data" || status=1
  rm -f "$data"
  return "$status"
}

e2e_pixel() {
  local pixel
  pixel=$(e2e_region "$1" "$2" 1 1) || { e2e_failed_value; return 1; }
  echo $pixel | tr ' ' ,
}

e2e_count() {
  local pixels
  pixels=$(e2e_region "$1" "$2" "$3" "$4") || { e2e_failed_value; return 1; }
  awk "{ r = \$1; g = \$2; b = \$3 } $5 { n++ } END { print n + 0 }" <<<"$pixels"
}

e2e_right_edge() {
  local pixels
  pixels=$(e2e_region "$1" "$2" "$3" "$4") || { e2e_failed_value; return 1; }
  awk -v x0="$1" -v w="$3" "{ r = \$1; g = \$2; b = \$3; x = (NR - 1) % w }
    ($5) && x > right { right = x } BEGIN { right = -1 } END { print x0 + right }" <<<"$pixels"
}

e2e_region_sum() {
  local pixels
  pixels=$(e2e_region "$@") || { e2e_failed_value; return 1; }
  md5sum <<<"$pixels" | cut -c1-32
}

# Width of what differs from the rectangle's corner colour, as ImageMagick's trim finds it.
e2e_drawn_width() {
  local data width
  data=$(mktemp)
  if e2e_capture "$1" "$2" "$3" "$4" "$data"; then
    width=$(/usr/bin/convert -size "$3x$4" -depth 8 "rgb:$data" -trim -format '%w' info:)
  else
    width=$(e2e_failed_value)
  fi
  rm -f "$data"
  echo "$width"
}

e2e_stop() {
  if e2e_running; then kill "$PROGRAM_PID" 2>/dev/null; fi
  [ -n "$PROGRAM_PID" ] && wait "$PROGRAM_PID" 2>/dev/null
  PROGRAM_PID=""
}

E2E_QQ_KEY='HKLM\SOFTWARE\Tencent\QQ2009'
E2E_SAVED_KEY=""
# QQ's key lies in the registry's 32-bit view, which is the one the program reads; in a 64-bit
# prefix "wine reg" would act on the other view.
qq_reg() { wine reg "$@" /reg:32 </dev/null >/dev/null 2>&1; }

e2e_install() {
  if [ -z "$E2E_SAVED_KEY" ]; then
    E2E_SAVED_KEY=$(mktemp --suffix=.reg)
    qq_reg export "$E2E_QQ_KEY" "$(winepath -w "$E2E_SAVED_KEY")" /y ||
      : >"$E2E_SAVED_KEY"
  fi
  if [ "$1" = absent ]; then
    qq_reg delete "$E2E_QQ_KEY" /v Install /f
  else
    qq_reg add "$E2E_QQ_KEY" /v Install /t "$1" /d "$2" /f
  fi
}

e2e_restore_key() {
  [ -n "$E2E_SAVED_KEY" ] || return 0
  qq_reg delete "$E2E_QQ_KEY" /f
  [ -s "$E2E_SAVED_KEY" ] && qq_reg import "$(winepath -w "$E2E_SAVED_KEY")"
  rm -f "$E2E_SAVED_KEY"
  E2E_SAVED_KEY=""
}

E2E_QQ_PIDS=()

# Wine shows the Windows command line in /proc once the process has started; its modules are
# listed a moment later.
e2e_start_qq() {
  local i
  mkdir -p "$(dirname "$1")"
  cp "$E2E_TESTS/idle_fixture.exe" "$1"
  wine "$(winepath -w "$1")" </dev/null >/dev/null 2>&1 &
  E2E_QQ_PIDS+=($!)
  for ((i = 0; i < 100; i++)); do
    tr '\0' ' ' <"/proc/$!/cmdline" 2>/dev/null | grep -q '^[A-Z]:' && break
    sleep 0.05
  done
  sleep 0.3
}

e2e_stop_qq() {
  local pid
  for pid in "${E2E_QQ_PIDS[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  E2E_QQ_PIDS=()
}

e2e_colour_count() {
  e2e_count "$1" "$2" "$3" "$4" \
    "r == $((16#${5:0:2})) && g == $((16#${5:2:2})) && b == $((16#${5:4:2}))"
}

# After an input the window redraws on its next timer tick and Wine then copies the picture
# to the screen; on a busy machine that can take longer than E2E_STEP, so a check of a change
# looks again for a while before it fails. A check that nothing changed passes at once, as
# after the fixed step it always did.
check_pixel() {
  local got i
  for ((i = 0; i < 50; i++)); do
    got=$(e2e_pixel "$2" "$3")
    [ "$got" = "$4" ] && break
    sleep 0.1
  done
  check "$1" "$got" "$4"
}

check_moved() {
  local i
  for ((i = 0; i < 50; i++)); do
    e2e_geometry
    [ "$((WX - $2)),$((WY - $3))" = "$4,$5" ] && break
    sleep 0.1
  done
  check "$1" "$((WX - $2)),$((WY - $3))" "$4,$5"
}

e2e_running() {
  [ -n "$PROGRAM_PID" ] && [ -r "/proc/$PROGRAM_PID/stat" ] &&
    [ "$(sed 's/.*) //' "/proc/$PROGRAM_PID/stat" | cut -d' ' -f1)" != Z ]
}

e2e_wait_exit() {
  local i
  for ((i = 0; i < ${1:-15} * 10; i++)); do
    e2e_running || break
    sleep 0.1
  done
  if e2e_running; then EXIT_CODE=timeout; return; fi
  wait "$PROGRAM_PID"
  EXIT_CODE=$?
  PROGRAM_PID=""
}

check() {
  if [ "$2" = "$3" ]; then
    PASSED=$((PASSED + 1)); echo "ok: $1"
  else
    FAILED=$((FAILED + 1)); echo "FAIL: $1: got '$2', expected '$3'"
  fi
}

e2e_done() {
  local shots
  shots=$(wc -l <"$E2E_SHOT_FAILURES")
  if [ "$shots" -gt 0 ]; then
    FAILED=$((FAILED + 1))
    echo "FAIL: $shots screenshots could not be taken"
  fi
  echo "$PASSED passed, $FAILED failed"
  [ "$FAILED" -eq 0 ]
}

# A screen of the given size with a Wine server of its own, in a second prefix made once:
# Wine takes the screen size from the display its desktop process started on. The screen
# comes first, so that the window Wine shows while it makes the prefix appears there and not
# on the rig's display, where it would lie over what the other GUI tests look at.
e2e_own_rig() {
  export WINEPREFIX=$RIG/pfx-e2e
  start_xvfb "$1x24" extra
  OWN_XVFB=$XVFB_PID
  ensure_prefix >/dev/null 2>&1
  start_wine
}

e2e_stop_own_rig() {
  wineserver -k >/dev/null 2>&1
  [ -n "$OWN_XVFB" ] && kill "$OWN_XVFB" 2>/dev/null && wait "$OWN_XVFB" 2>/dev/null
  OWN_XVFB=""
}

e2e_cleanup() {
  if e2e_running; then
    kill "$PROGRAM_PID" 2>/dev/null
    wait "$PROGRAM_PID" 2>/dev/null
  fi
  e2e_stop_qq
  e2e_restore_key
  [ -n "$OWN_XVFB" ] && e2e_stop_own_rig
  if [ -n "$E2E_DIR" ]; then rm -rf "$E2E_DIR" "$E2E_DIR.log"; fi
  rm -f "$E2E_SHOT_FAILURES"
}
trap e2e_cleanup EXIT
