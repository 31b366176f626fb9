#!/usr/bin/env bash
# A press while task 3 still works (a slow bundle tool): tasks 1 and 2 run again, task 3 does
# not start a second run; once it has ended, a press starts it again.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
. "$(dirname "${BASH_SOURCE[0]}")/qq_install.sh"

qq_plant || exit 1
bundle_stripped=$( (qq_bundle_listing "$BUNDLE" | grep -v '^i18n/2052/urlbundle.xml.enc '
  echo "Valo Tessary f 0 d41d8cd9") | sort)

# The slow stand-in as ".NET.xml": each start waits, then runs the real tool beside it. The wait
# is long enough for tasks 1 and 2 to end and be seen on a busy machine while task 3 unpacks.
e2e_lay_out
mv "$E2E_DIR/.NET.xml" "$E2E_DIR/real_tool.exe"
cp "$E2E_TESTS/bundle/fixture_tool.exe" "$E2E_DIR/.NET.xml"
export FIXTURE_TOOL_MODE=slow FIXTURE_TOOL_DELAY_MS=8000 FIXTURE_TOOL_LOG="$E2E_WIN_DIR\\tool.log"
e2e_launch
e2e_window || exit 1

tool_starts() { cat "$E2E_DIR/tool.log" 2>/dev/null | wc -l; }
replaced() { [ -f "$AD_DIR" ] && [ -f "$SHOW_DIR" ]; }
press_wide_button() { e2e_click 259 198; e2e_move 4 100; }
width3=$(option_width 3)

for n in 1 2 3; do e2e_click 30 $((108 + 24 * (n - 1))); done
e2e_move 4 100
press_wide_button
wait_for 10 eval 'option_in 1 00E080 && option_in 2 00E080'
check "first press: tasks 1 and 2 have run" "$(replaced && echo yes)" yes
check "first press: task 3 still works, grey" "$(option_in 3 808080 && echo yes)" yes
check "first press: task 3 shows its progress suffix" \
  "$(test "$(option_width 3)" -gt "$width3" && echo wider)" wider
check "first press: the tool started once so far" "$(tool_starts)" 1

qq_refill_folders
press_wide_button
wait_for 10 replaced
check "second press: tasks 1 and 2 run again" "$(replaced && echo yes)" yes
check "second press: task 3 still in its first run" "$(option_in 3 808080 && echo yes)" yes

wait_for 60 option_in 3 00E080
sleep 1
check "task 3 ends green" "$(option_in 3 00E080 && echo yes)" yes
check "task 3 ran once: one unpack and one pack" "$(tool_starts)" 2
check "task 3's one run stripped the bundle" "$(qq_bundle_listing "$BUNDLE")" "$bundle_stripped"
check "task 3: the backup is the bundle as it was" "$(md5sum <"$BUNDLE.Valo_bak")" "$BUNDLE_SUM"
check "task 3: the progress suffix is gone" "$(option_width 3)" "$width3"

# A press after task 3 has ended starts it again.
press_wide_button
wait_for 60 eval '[ "$(tool_starts)" -ge 4 ] && option_in 3 00E080'
sleep 1
check "a later press runs task 3 again" "$(tool_starts)" 4
check "the backup stays untouched" "$(md5sum <"$BUNDLE.Valo_bak")" "$BUNDLE_SUM"
check "the bundle is stripped as before" "$(qq_bundle_listing "$BUNDLE")" "$bundle_stripped"
e2e_click 491 24
e2e_wait_exit
check "exit code" "$EXIT_CODE" 0
e2e_done
