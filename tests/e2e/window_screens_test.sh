#!/usr/bin/env bash
# Centring on screens of an even and an odd width, each with its own Xvfb and Wine server.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

for case in 1366x768:423,269 1365x768:422,269; do
  screen=${case%%:*}
  e2e_own_rig "$screen"
  e2e_start
  if e2e_window; then
    check "place on a $screen screen" "$WX,$WY" "${case#*:}"
  else
    check "window on a $screen screen" none shown
  fi
  e2e_click 491 24
  e2e_wait_exit
  check "exit code on a $screen screen" "$EXIT_CODE" 0
  e2e_stop_own_rig
done
e2e_done
