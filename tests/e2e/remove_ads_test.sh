#!/usr/bin/env bash
# The wide button with QQ not running, on a planted QQ installation: with nothing checked it
# changes nothing; with all three options checked the three tasks do their work on disk and turn
# their captions green, without a prompt (which the stand-in library is first shown to log);
# with the bundle tool missing the third option cannot be checked and task 3 never starts.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
. "$(dirname "${BASH_SOURCE[0]}")/qq_install.sh"

qq_plant || exit 1
bundle_before=$(qq_bundle_listing "$BUNDLE")
check "the planted bundle holds the URL file" \
  "$(grep -c '^i18n/2052/urlbundle.xml.enc f ' <<<"$bundle_before")" 1
bundle_stripped=$( (grep -v '^i18n/2052/urlbundle.xml.enc ' <<<"$bundle_before"
  echo "Valo Tessary f 0 d41d8cd9") | sort)

empty_read_only_file() {  # PATH: "yes" for a regular empty file without any write bit
  [ -f "$1" ] && [ ! -s "$1" ] && [ $((0$(stat -c %a "$1") & 0222)) -eq 0 ] && echo yes
}
press_wide_button() { e2e_click 259 198; e2e_move 4 100; }

e2e_start
e2e_window || exit 1
calls() { cat "$E2E_DIR/calls.log" 2>/dev/null; }
check "no notice at start: the registry names QQ's folder" "$(calls)" ""
# Control: in this same set-up the stand-in library does log a prompt, so the checks of "no
# prompt" below can see one. A running QQ brings the prompt; its answer (2: closed) ends the
# command there.
qq_start QQ.exe
press_wide_button
wait_for 10 eval '[ -n "$(calls)" ]'
check "control: with QQ running the prompt is logged" "$(calls | cut -d' ' -f4-6)" "2 1 0"
kill "$QQ_PID"
qq_wait_gone "$QQ_PID"
logged=$(calls)
for n in 1 2 3; do check "option $n starts grey" "$(option_in $n 808080 && echo yes)" yes; done
width3=$(option_width 3)

disk=$(qq_disk)
look=$(options_look)
press_wide_button
sleep 2
check "nothing checked: no prompt" "$(calls)" "$logged"
check "nothing checked: nothing on disk changes" "$(qq_disk)" "$disk"
check "nothing checked: the options look as before" "$(options_look)" "$look"

unchecked=$(option_box 1)
for n in 1 2 3; do e2e_click 30 $((108 + 24 * (n - 1))); done
e2e_move 4 100
for n in 1 2 3; do check "option $n checked" "$(test "$(option_box $n)" != "$unchecked" && echo yes)" yes; done
press_wide_button
all_green() { option_in 1 00E080 && option_in 2 00E080 && option_in 3 00E080; }
wait_for 20 all_green
for n in 1 2 3; do check "all checked: option $n ends green" "$(option_in $n 00E080 && echo yes)" yes; done
check "all checked: no prompt" "$(calls)" "$logged"
check "task 1: the advertisement folder is an empty read-only file" "$(empty_read_only_file "$AD_DIR")" yes
check "task 2: the QQ-show folder is an empty read-only file" "$(empty_read_only_file "$SHOW_DIR")" yes
check "task 3: the backup is the bundle as it was" "$(md5sum <"$BUNDLE.Valo_bak" 2>/dev/null)" "$BUNDLE_SUM"
check "task 3: the bundle lost the URL file and gained the empty marker" \
  "$(qq_bundle_listing "$BUNDLE")" "$bundle_stripped"
check "task 3: no work folder is left" "$(test -e "$PLUGIN_DIR/Bundle" && echo left)" ""
check "task 3: the progress suffix is gone again" "$(option_width 3)" "$width3"
check "the options stay checked" "$(test "$(option_box 3)" != "$unchecked" && echo yes)" yes
e2e_click 491 24
e2e_wait_exit
check "exit code" "$EXIT_CODE" 0

# Without the bundle tool beside the program the third option is disabled at start.
qq_reset
e2e_lay_out
rm "$E2E_DIR/.NET.xml"
e2e_launch
e2e_window || exit 1
check "tool missing: option 3 is pink-red" "$(option_in 3 FF5080 && echo yes)" yes
box3=$(option_box 3)
for n in 1 2 3; do e2e_click 30 $((108 + 24 * (n - 1))); done
e2e_click 200 156
e2e_move 4 100
check "tool missing: option 3 cannot be checked" "$(option_box 3)" "$box3"
press_wide_button
wait_for 20 eval 'option_in 1 00E080 && option_in 2 00E080'
check "tool missing: task 1 runs" "$(empty_read_only_file "$AD_DIR")" yes
check "tool missing: task 2 runs" "$(empty_read_only_file "$SHOW_DIR")" yes
sleep 2
check "tool missing: option 3 stays pink-red" "$(option_in 3 FF5080 && echo yes)" yes
check "tool missing: the bundle is untouched" "$(md5sum <"$BUNDLE")" "$BUNDLE_SUM"
check "tool missing: no backup, no work folder" \
  "$(ls "$PLUGIN_DIR")" "Bundle.rdb"
e2e_click 491 24
e2e_wait_exit
check "exit code" "$EXIT_CODE" 0
e2e_done
