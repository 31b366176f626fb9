#!/usr/bin/env bash
# The real "Message.dll" under Xvfb: each box is found by its title, its texts are read back
# from its controls and seen on screen, and its buttons are pressed with real keys and clicks.
# usage: message_box_test.sh <message_box_probe.exe> <Message.dll>
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/env.sh"
probe=$1
library=$(winepath -w "$2" 2>/dev/null)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A TITLE=([prompt]='Valo提示：' [notice]='Valo提示:')
declare -A MESSAGE=([prompt]='检测到您正在使用QQ，请先关闭！' [notice]='当前没有检测到您的QQ路径！')
declare -A DETAIL=(
  [prompt]='如QQ正在运行，这时修改QQ的数据文件可能不会成功修改，因为QQ正在读取数据。所以请先关闭您的QQ！'
  [notice]='请手动填写QQ安装目录，此提示消失后点击主界面 QQ位置 右侧即可手动选择QQ安卓目录。')

failures=0
row=""
fail() {
  echo "FAIL [$row]: $*" >&2
  failures=$((failures + 1))
}

# Share of dark pixels in a screen rectangle of the last screenshot: text drawn there.
dark_share() {
  /usr/bin/convert "$work/shot.png" -crop "$3x$4+$1+$2" +repage -colorspace Gray \
    -threshold 50% -format '%[fx:1-mean]' info:
}

# texts buttons icon default | input | buttons shown, icon shown, answer
run_row() {
  local texts=$1 ints="$2 $3 $4" input=$5 want_buttons=$6 want_icon=$7 want_answer=$8
  row="$texts $ints, $input"
  local out=$work/out.txt title=${TITLE[$texts]} window="" report=""
  wine "$probe" "$library" "$texts" $ints >"$out" 2>/dev/null &
  local pid=$!
  for _ in $(seq 300); do
    window=$(xdotool search --all --onlyvisible --pid "$pid" --name "^${title}\$" 2>/dev/null |
      head -n1)
    report=$(tr -d '\r' <"$out")
    [ -n "$window" ] && grep -qx shown <<<"$report" && break
    sleep 0.1
  done
  if [ -z "$window" ] || ! grep -qx shown <<<"$report"; then
    fail "no box titled $title"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return
  fi

  [ "$(xdotool getwindowname "$window")" = "$title" ] || fail "X window name differs"
  grep -qxF "box $title" <<<"$report" || fail "box title differs"
  local kind cls id x y w h text buttons="" icon=""
  declare -A static=() rect=()
  while read -r kind cls id x y w h text; do
    case "$kind $cls" in
      "control Static") static[$id]=$text rect[$id]="$x $y $w $h" ;;
      "control Button") buttons+=${buttons:+|}$text rect[$text]="$x $y $w $h" ;;
      "icon "*) icon=$cls ;;
    esac
  done <<<"$report"
  [ "${static[101]:-}" = "${MESSAGE[$texts]}" ] || fail "message: '${static[101]:-}'"
  [ "${static[102]:-}" = "${DETAIL[$texts]}" ] || fail "detail: '${static[102]:-}'"
  [ "$buttons" = "$want_buttons" ] || fail "buttons: '$buttons', wanted '$want_buttons'"
  [ "$icon" = "$want_icon" ] || fail "icon: '$icon', wanted '$want_icon'"

  # The box reports itself once it is up; its first paint may reach the screen later when
  # the machine is busy, so screenshots are taken until both texts are there.
  local id_ share undrawn
  for _ in $(seq 40); do
    import -window root "$work/shot.png"
    undrawn=""
    for id_ in 101 102; do
      share=$(dark_share ${rect[$id_]:-0 0 1 1})
      awk -v s="$share" 'BEGIN { exit !(s > 0.02) }' || undrawn+=" $id_ (dark $share)"
    done
    [ -z "$undrawn" ] && break
    sleep 0.1
  done
  [ -z "$undrawn" ] || fail "text not drawn:$undrawn"

  # On a busy machine the focus may not have reached the box yet when the key goes out: the
  # input is given again (the box closes on the first one that arrives).
  local attempt
  for attempt in 1 2 3; do
    case $input in
      key:*)
        xdotool windowfocus --sync "$window"
        sleep 0.2
        xdotool key "${input#key:}"
        ;;
      click:*)
        read -r x y w h <<<"${rect[${input#click:}]:-0 0 0 0}"
        xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
        ;;
    esac
    for _ in $(seq 40); do
      kill -0 "$pid" 2>/dev/null || break 2
      sleep 0.1
    done
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the box did not close on $input"
    kill "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  local answer
  answer=$(tr -d '\r' <"$out" | sed -n 's/^answer //p')
  [ "$answer" = "$want_answer" ] || fail "answer '$answer', wanted $want_answer"
}

# The program's prompt (2, 1, 0): agree is the default and answers 5; cancel or closing, 2.
run_row prompt 2 1 0 key:Return '同意|取消' warning 5
run_row prompt 2 1 0 click:同意 '同意|取消' warning 5
run_row prompt 2 1 0 click:取消 '同意|取消' warning 2
run_row prompt 2 1 0 key:Escape '同意|取消' warning 2
run_row prompt 2 1 0 key:alt+F4 '同意|取消' warning 2
run_row prompt 2 1 1 key:Return '同意|取消' warning 2
# The not-found notice (0, 0, 0): one button.
run_row notice 0 0 0 key:Return '确定' information 1
run_row notice 0 0 0 click:确定 '确定' information 1
run_row notice 1 2 0 key:Escape '确定|取消' error 2

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all boxes behaved"
