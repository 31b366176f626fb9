#!/usr/bin/env bash
# The path label's folder dialog, driven by real input under Xvfb. Wine ignores text typed
# into the dialog's edit box, so each case picks its item in the tree by keyboard. The
# probe's windows take no input while the dialog is up and get their state back afterwards;
# the folder known before ("D:\QQ") is replaced by the result, also by an empty one.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/env.sh" 2>/dev/null
bin=$(cd "$1" && pwd)
scratch=$bin/folder_picker
rm -rf "$scratch"
mkdir -p "$scratch" "$WINEPREFIX/drive_c/locate_pick/QQ"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

window_of() {
  local name=$1 w= i
  for i in $(seq 100); do
    w=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  echo "$w"
}

# Steps are xdotool key names; "=text" types the text (the tree selects by typed prefix).
# A folder opened with Right fills in its children a moment later.
drive_tree() {
  local step
  for step in "$@"; do
    case "$step" in
      =*) xdotool type --delay 80 "${step#=}" ;;
      Right) xdotool key Right; sleep 0.5 ;;
      *) xdotool key "$step" ;;
    esac
    sleep 0.15
  done
}

run_case() {
  local what=$1 expected=$2
  shift 2
  local out=$scratch/$what.out
  wine "$bin/locate_probe.exe" picker >"$out" 2>/dev/null &
  local probe=$!
  local dialog second
  dialog=$(window_of '选择文件夹')
  second=$(window_of 'locate-probe-second')
  if [ -z "$dialog" ] || [ -z "$second" ]; then
    fail "$what: no dialog"
    kill "$probe" 2>/dev/null
    wait "$probe"
    return
  fi
  # A press on another window of the program while the dialog is up must not arrive.
  eval "$(xdotool getwindowgeometry --shell "$second")"
  xdotool mousemove $((X + 20)) $((Y + HEIGHT - 20)) click 1
  sleep 0.2
  # The dialog is not focused on its own: a click into the empty part of its tree first.
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove $((X + WIDTH - 60)) $((Y + HEIGHT - 90)) click 1
  sleep 0.3
  drive_tree "$@"
  wait "$probe"

  local report
  report=$(tr -d '\r' <"$out")
  local want
  for want in "folder=$expected" "caption=$expected" activeBefore=1 enabledTicks=0 \
    clicksDuringDialog=0 lockHeldTicks=0 lockHeldDuringAWrite=0 mainEnabledAfter=1 \
    secondEnabledAfter=1 otherEnabledAfter=0 foregroundAfter=1 activeAfter=1; do
    grep -qxF -- "$want" <<<"$report" ||
      fail "$what: expected '$want' in: $(tr '\n' ' ' <<<"$report")"
  done
  grep -qx 'ticks=[1-9][0-9]*' <<<"$report" || fail "$what: the dialog was never seen open"
}

# The tree starts at the desktop: "/", the recycle bin, documents, then my computer, whose
# first child is drive C:.
run_case folder 'C:\locate_pick\QQ' \
  Home Down Down Down Down Right Down Right =locate_pick Right =QQ Return
run_case drive 'C:\' Home Down Down Down Down Right Down Return
run_case virtual_item '' Home Down Down Return
run_case cancel '' Home Down Escape

[ "$failures" -eq 0 ] && echo "folder picker: all checks passed"
exit $((failures > 0))
