#!/usr/bin/env bash
# The third option of the real program when a companion file is missing beside it: the light
# outline of the disabled box, the caption in pink-red and longer by its suffix, and a press on
# it changes nothing, not even into a drag. Compared with a start with both files there.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

ROW=(26 144 468 24)
BOX=(28 148 15 15)
IS_TEXT='r + g + b < 600'  # caption pixels, also anti-aliased ones, on the white panel

look() {
  DISABLED_OUTLINE=$(e2e_count "${BOX[@]}" 'r == 217 && g == 217 && b == 217')
  BORDER=$(e2e_count "${BOX[@]}" 'r == 178 && g == 178 && b == 178')
  PINK=$(e2e_count "${ROW[@]}" 'r == 255 && g == 80 && b == 128')
  GREY=$(e2e_count "${ROW[@]}" 'r == 128 && g == 128 && b == 128')
  RIGHT=$(e2e_right_edge 49 144 445 24 "$IS_TEXT")
}

e2e_start
e2e_window || exit 1
look
check "both files: the box has its normal border" "$([ "$BORDER" -gt 20 ] && echo yes)" yes
check "both files: no disabled outline" "$DISABLED_OUTLINE" 0
check "both files: the caption is grey" "$([ "$GREY" -gt 20 ] && echo yes)/$PINK" yes/0
enabled_right=$RIGHT
e2e_stop

for missing in .NET.xml RDB.exe.config; do
  E2E_WITHOUT=$missing e2e_start
  e2e_window || exit 1
  look
  check "$missing missing: the disabled box's outline" "$([ "$DISABLED_OUTLINE" -gt 20 ] && echo yes)/$BORDER" yes/0
  check "$missing missing: the caption is pink-red" "$([ "$PINK" -gt 20 ] && echo yes)/$GREY" yes/0
  check "$missing missing: the caption is longer by the suffix" \
    "$([ "$RIGHT" -gt $((enabled_right + 80)) ] && echo yes)" yes

  x0=$WX y0=$WY
  rest=$(e2e_region_sum "${ROW[@]}")
  e2e_drag 100 156 40 20
  check "$missing missing: a drag from the option does not move the window" "$WX,$WY" "$x0,$y0"
  e2e_press 100 156
  check "$missing missing: pressed, the option looks the same" "$(e2e_region_sum "${ROW[@]}")" "$rest"
  e2e_release 100 156
  e2e_move 4 100
  check "$missing missing: released, still unchecked and the same" "$(e2e_region_sum "${ROW[@]}")" "$rest"
  e2e_stop
done
e2e_done
