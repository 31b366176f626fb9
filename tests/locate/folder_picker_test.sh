#!/usr/bin/env bash
# The path label's folder dialog, driven by real input under Xvfb. Wine ignores text typed
# into the dialog's edit box, so each case picks its item in the tree by keyboard. The
# probe's windows take no input while the dialog is up and get their state back afterwards;
# the folder known before ("D:\QQ") is replaced by the result, also by an empty one.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/env.sh" 2>/dev/null
bin=$(cd "$1" && pwd)
scratch=$bin/folder_picker
pick=$WINEPREFIX/drive_c/locate_pick
rm -rf "$scratch"
mkdir -p "$scratch" "$pick/QQ"
trap 'rm -rf "$scratch" "$pick"' EXIT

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

# The probe reports the dialog's tree as "tree <items> <selected text>" whenever it changes.
tree_line() { tr -d '\r' <"$1" | grep '^tree ' | tail -1; }
tree_items() { tree_line "$1" | cut -d' ' -f2; }
tree_selected() { tree_line "$1" | cut -d' ' -f3-; }

# Waits up to SECS for the tree to show what a step should have done, so that no key is sent
# before the dialog has taken the one before it.
#   SECS selected OUT TEXT    the selected item is TEXT
#   SECS grown OUT N          the tree holds more than N items
await_tree() {
  local i
  for ((i = 0; i < $1 * 20; i++)); do
    case $2 in
      selected) [ "$(tree_selected "$3")" = "$4" ] && return 0 ;;
      grown) [ "$(tree_items "$3")" -gt "$4" ] 2>/dev/null && return 0 ;;
    esac
    sleep 0.05
  done
  return 1
}

# Steps: "KEY@TEXT" presses KEY (an xdotool key name) and waits for TEXT to be selected;
# "=TEXT" types TEXT (the tree selects by typed prefix) and waits for TEXT to be selected;
# "Right" opens the selected folder and waits for its children; other keys are just pressed.
# The first step is repeated until it shows, since the dialog takes the focus from the click
# into it only after a moment; typing is repeated once the tree has forgotten the last letters,
# in case a stalled dialog let the letters fall too far apart to make one name. False, naming
# the step, when a step does not show.
drive_tree() {
  local out=$1 step items tries secs first=2 again
  shift
  for step in "$@"; do
    first=$((first - 1))
    tries=1 secs=10 again=0
    [ "$first" = 1 ] && tries=20 secs=1
    [ "${step#=}" != "$step" ] && tries=3 secs=3
    while ((tries-- > 0)); do
      # A click that did not give the dialog the focus is made again.
      [ "$first" = 1 ] && [ "$again" = 1 ] && xdotool mousemove $FOCUS_AT click 1
      again=1
      case "$step" in
        =*)
          xdotool type --delay 80 "${step#=}"
          await_tree "$secs" selected "$out" "${step#=}" && continue 2
          ;;
        *@*)
          xdotool key "${step%%@*}"
          await_tree "$secs" selected "$out" "${step#*@}" && continue 2
          ;;
        Right)
          items=$(tree_items "$out")
          xdotool key Right
          await_tree "$secs" grown "$out" "${items:-0}" && continue 2
          ;;
        *)
          xdotool key "$step"
          continue 2
          ;;
      esac
    done
    echo "$step (tree: $(tree_line "$out"))"
    return 1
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
  FOCUS_AT="$((X + WIDTH - 60)) $((Y + HEIGHT - 90))"
  xdotool mousemove $FOCUS_AT click 1
  local stuck
  if ! stuck=$(drive_tree "$out" "$@"); then
    fail "$what: the tree did not follow: $stuck"
    xdotool key Escape
  fi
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
  Home@桌面 Down@/ Down@回收站 Down@文档 Down@我的电脑 Right 'Down@ (C:)' Right \
  =locate_pick Right Down@QQ Return
run_case drive 'C:\' Home@桌面 Down@/ Down@回收站 Down@文档 Down@我的电脑 Right 'Down@ (C:)' Return
run_case virtual_item '' Home@桌面 Down@/ Down@回收站 Return
run_case cancel '' Home@桌面 Down@/ Escape

[ "$failures" -eq 0 ] && echo "folder picker: all checks passed"
exit $((failures > 0))
