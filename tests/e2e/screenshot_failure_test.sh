#!/usr/bin/env bash
# The GUI checks' screen readers when the screenshot tool fails: it exits with an error, writes
# nothing, or writes a picture smaller than the screen. Every pixel, count, width and checksum
# must then fail its check (never read as "nothing drawn"), two failed checksums must differ,
# and the test must fail at e2e_done. Control: on a good screenshot they read the planted
# picture. "import" is a stand-in on PATH; no display or Wine is used.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

standIn=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$standIn"' EXIT
PATH=$standIn:$PATH
# The screen: white, with a 10x10 red square where the window's top left corner is.
WX=10 WY=20
/usr/bin/convert -size 100x80 xc:white -fill 'rgb(255,0,0)' -draw 'rectangle 10,20 19,29' \
  "$standIn/screen.png"

# case | what the stand-in does with "import -window root FILE"
while IFS='|' read -r name action; do
  printf '#!/bin/bash\n%s\n' "$action" >"$standIn/import"
  chmod +x "$standIn/import"
  : >"$E2E_SHOT_FAILURES"
  red=$(e2e_count 0 0 10 10 'r == 255 && g == 0')
  blue=$(e2e_count 0 0 10 10 'b == 255 && g == 0')
  blueHex=$(e2e_colour_count 0 0 10 10 0000FF)
  pixel=$(e2e_pixel 5 5)
  right=$(e2e_right_edge -5 -5 30 30 'g == 0')
  width=$(e2e_drawn_width -5 -5 30 30)
  first=$(e2e_region_sum 0 0 10 10)
  second=$(e2e_region_sum 0 0 10 10)
  done=$( (PASSED=0 FAILED=0; e2e_done >/dev/null) && echo passes || echo fails)
  if [ "$name" = good ]; then
    check "$name: counts" "$red/$blue/$blueHex" 100/0/0
    check "$name: pixel" "$pixel" 255,0,0
    check "$name: right edge and width of the square" "$right/$width" 9/10
    check "$name: the same picture, the same checksum" "$([ "$first" = "$second" ] && echo same)" same
    check "$name: the test can pass" "$done" passes
  else
    for value in "$red" "$blue" "$blueHex" "$right" "$width"; do
      check "$name: '$value' is no number" "$([[ $value =~ ^-?[0-9]+$ ]] || echo no)" no
    done
    check "$name: no pixel read" "$([[ $pixel =~ ^[0-9]+,[0-9]+,[0-9]+$ ]] || echo none)" none
    check "$name: two failed checksums differ" "$([ "$first" != "$second" ] && echo differ)" differ
    check "$name: the test fails" "$done" fails
  fi
done <<EOF
good|cp "$standIn/screen.png" "\$3"
fails|exit 1
writes nothing|: >"\$3"
a smaller picture|/usr/bin/convert -size 5x5 xc:red "\$3"
EOF
: >"$E2E_SHOT_FAILURES"  # the failures above were the point of the cases
e2e_done
