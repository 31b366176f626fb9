#!/usr/bin/env bash
# Mouse behaviour of the real window: drags by the title and the free picture area (also from
# an option's top row or left column), presses that do nothing, the close and wide buttons'
# press-release rule, the wide button's colours, an option toggling on release and never by key.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

e2e_start
e2e_window || exit 1

drag_moves() {  # NAME X Y DX DY: the window follows the drag
  local x0=$WX y0=$WY
  e2e_drag "$2" "$3" "$4" "$5"
  check_moved "$1 moves the window" "$x0" "$y0" "$4" "$5"
}
drag_stays() {  # NAME X Y DX DY: nothing moves
  local x0=$WX y0=$WY
  e2e_drag "$2" "$3" "$4" "$5"
  check "$1 does not move the window" "$WX,$WY" "$x0,$y0"
}

drag_moves "title line" 200 25 40 20
drag_moves "free picture area" 300 44 -40 -20
drag_moves "option's left column" 26 108 24 -12
drag_moves "option's top row" 200 96 -24 12
rest="$WX,$WY"
drag_stays "panel margin" 4 100 30 10
drag_stays "gap above the wide button" 200 177 30 10

# The hover shows that every earlier input has been handled and drawn.
e2e_move 20 200
check_pixel "wide button under the pointer" 20 200 227,227,227
check_pixel "the dragged-through option is still unchecked" 30 102 255,255,255
e2e_geometry
check "nor did a drag that should not move it do so later" "$WX,$WY" "$rest"
e2e_press 20 200
check_pixel "wide button held: the band shows" 20 200 251,251,251
e2e_release 491 24
sleep 2
check "wide button pressed, released on close: no close" "$(e2e_running && echo yes)" yes

e2e_press 491 24
check_pixel "close button pressed" 491 24 246,69,69
e2e_release 300 44
sleep 2
check "close pressed, released elsewhere: no close" "$(e2e_running && echo yes)" yes

e2e_press 100 108
check_pixel "option pressed, not yet toggled" 30 102 125,173,212
e2e_release 100 108
check_pixel "option toggles on release" 30 102 80,196,23
e2e_move 300 60
check_pixel "checked option at rest" 30 102 111,182,76
e2e_move 100 132
check_pixel "second option under the pointer" 29 125 21,131,221
e2e_key space Return Escape
# Leaving the option shows that the keys before it have been handled and drawn.
e2e_move 300 60
check_pixel "second option at rest" 29 125 178,178,178
check_pixel "no key toggles an option" 30 126 255,255,255
check_pixel "nor changes the checked one" 30 102 111,182,76
check "no key closes the window" "$(e2e_running && echo yes)" yes

e2e_click 491 24
e2e_wait_exit
check "exit code after the close button" "$EXIT_CODE" 0
e2e_done
