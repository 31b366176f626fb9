#!/usr/bin/env bash
# QQ's folder as the real program finds it at start, read from its path label on screen.
# Registry value, a running "qq.EXE", neither: each case's caption must look exactly like the
# one shown for a REG_SZ value holding the expected text, and only the last case gives the
# notice, before the window is shown.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

QQ_HOME=$(mktemp -d "$WINEPREFIX/drive_c/e2eqq.XXXXXX")
QQ_FOLDER="C:\\${QQ_HOME##*/}\\QQ"
trap 'e2e_cleanup; rm -rf "$QQ_HOME"' EXIT

LABEL=(112 48 360 32)
IS_BLUE='b > r + 60'                      # the label's blue text, also where anti-aliased
IS_PINK='r > g + 50 && b > g'             # pink-red caption pixels
OPTION3_CAPTION=(49 144 445 24)

# Starts the program with the registry value given, QQ running or not, and reads its start:
# CAPTION (checksum of the label), BLUE (its blue pixels), PINK (on the third option) and
# NOTICES (the double's log).
look_at_start() {
  local type=$1 data=$2 qq=$3
  e2e_install "$type" "$data"
  [ "$qq" = yes ] && e2e_start_qq "$QQ_HOME/QQ/Bin/qq.EXE"
  e2e_start
  if e2e_window; then
    CAPTION=$(e2e_region_sum "${LABEL[@]}")
    BLUE=$(e2e_count "${LABEL[@]}" "$IS_BLUE")
    PINK=$(e2e_count "${OPTION3_CAPTION[@]}" "$IS_PINK")
  else
    CAPTION=no-window BLUE=none PINK=none
  fi
  NOTICES=$(cat "$E2E_DIR/calls.log" 2>/dev/null)
  e2e_stop
  e2e_stop_qq
}

declare -A REFERENCE
reference_of() {
  [ -n "${REFERENCE[$1]:-}" ] && return
  look_at_start REG_SZ "$1" no
  REFERENCE[$1]=$CAPTION
}

# type | data | qq.EXE runs from QQ_HOME\QQ\Bin | caption as with REG_SZ of ("" = empty)
while IFS='|' read -r type data qq expected; do
  name="$type '$data', QQ running: $qq"
  look_at_start "$type" "$data" "$qq"
  caption=$CAPTION blue=$BLUE
  check "$name: no notice" "$NOTICES" ""
  if [ -z "$expected" ]; then
    check "$name: empty caption" "$blue" 0
  else
    check "$name: the caption has text" "$([ "$blue" -gt 20 ] && echo yes)" yes
    reference_of "$expected"
    check "$name: the caption reads '$expected'" "$caption" "${REFERENCE[$expected]}"
  fi
done <<EOF
REG_SZ|D:\QQ|no|D:\QQ
REG_SZ|D:\QQ|yes|D:\QQ
REG_EXPAND_SZ|%ProgramFiles%\Tencent\QQ|no|C:\Program Files\Tencent\QQ
absent||yes|$QQ_FOLDER
REG_DWORD|0x10|yes|
EOF
check "the three texts look different" "$(printf '%s\n' "${REFERENCE[@]}" | sort -u | wc -l)" 3

# Neither value nor QQ: the notice with its texts and 0, 0, 0, while no window of the program
# was visible; then the window with an empty caption, after the companion-file check.
gbk_hex() { printf '%s' "$1" | iconv -f UTF-8 -t GBK | od -An -v -tx1 | tr -d ' \n'; }
notice="$(gbk_hex 'Valo提示:') $(gbk_hex '当前没有检测到您的QQ路径！')"
notice+=" $(gbk_hex '请手动填写QQ安装目录，此提示消失后点击主界面 QQ位置 右侧即可手动选择QQ安卓目录。')"
notice+=" 0 0 0 0"  # the three integers, then no visible window of the program
# files left out | the third option flagged
while IFS='|' read -r E2E_WITHOUT flagged; do
  name="not found, left out: '$E2E_WITHOUT'"
  look_at_start absent "" no
  check "$name: one notice, before the window" "$NOTICES" "$notice"
  check "$name: empty caption" "$BLUE" 0
  check "$name: the third option flagged" "$([ "$PINK" -gt 20 ] && echo yes || echo no)" "$flagged"
done <<EOF
|no
.NET.xml|yes
EOF
E2E_WITHOUT=""
e2e_done
