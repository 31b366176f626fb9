#!/usr/bin/env bash
# The wide button while fixture "QQ.exe" processes run: the prompt through "Message.dll" with its
# exact texts and 2, 1, 0; any answer but 5 starts nothing and leaves QQ and the options alone;
# each 5 ends one QQ (a name in other letter case counts too), and the prompt comes once for each.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
. "$(dirname "${BASH_SOURCE[0]}")/qq_install.sh"

gbk_hex() { printf '%s' "$1" | iconv -f UTF-8 -t GBK | od -An -v -tx1 | tr -d ' \n'; }
prompt="$(gbk_hex 'Valo提示：') $(gbk_hex '检测到您正在使用QQ，请先关闭！')"
prompt+=" $(gbk_hex '如QQ正在运行，这时修改QQ的数据文件可能不会成功修改，因为QQ正在读取数据。所以请先关闭您的QQ！')"
prompt+=" 2 1 0"

calls() { cut -d' ' -f1-6 "$E2E_DIR/calls.log" 2>/dev/null; }
call_count() { calls | wc -l; }
prompts() {  # N: the prompt N times
  local i
  for ((i = 0; i < $1; i++)); do echo "$prompt"; done
}
press_wide_button() { e2e_click 259 198; e2e_move 4 100; sleep 1; }
running() { qq_alive "$1" && echo running || echo ended; }

qq_plant || exit 1
export MESSAGE_DOUBLE_ANSWERS="2,1,0,5,5,2,5"
e2e_start
e2e_window || exit 1
unchecked=$(option_box 1)
for n in 1 2 3; do e2e_click 30 $((108 + 24 * (n - 1))); done
e2e_move 4 100
checked=$(option_box 1)
check "the options are checked" "$(test "$checked" != "$unchecked" && echo yes)" yes

qq_start QQ.exe
qq=$QQ_PID
disk=$(qq_disk)
look=$(options_look)
presses=0
for answer in 2 1 0; do
  press_wide_button
  presses=$((presses + 1))
  check "answer $answer: the prompt once, with its texts and 2, 1, 0" "$(calls)" "$(prompts $presses)"
  check "answer $answer: QQ keeps running" "$(running "$qq")" running
  check "answer $answer: nothing on disk changes" "$(qq_disk)" "$disk"
  check "answer $answer: the options keep their states and colours" "$(options_look)" "$look"
done

# Agreeing ends QQ and the command goes on; with no option checked nothing starts.
for n in 1 2 3; do e2e_click 30 $((108 + 24 * (n - 1))); done
e2e_move 4 100
look=$(options_look)
press_wide_button
qq_wait_gone "$qq"
check "answer 5: QQ is ended" "$(running "$qq")" ended
check "answer 5: no prompt after QQ is gone" "$(calls)" "$(prompts 4)"
check "answer 5, nothing checked: nothing on disk changes" "$(qq_disk)" "$disk"
check "answer 5, nothing checked: the options look as before" "$(options_look)" "$look"

# Two of them, one named in other letters: one prompt for each, each agreement ends one.
qq_start QQ.exe
first=$QQ_PID
qq_start qq.EXE
second=$QQ_PID
press_wide_button  # answers 5, then 2
qq_wait_gone "$first"
qq_wait_gone "$second"
check "two QQ: a prompt for each until the answer is not 5" "$(calls)" "$(prompts 6)"
check "two QQ: the agreement ended one of them" "$(running "$first") $(running "$second")" \
  "$(if qq_alive "$first"; then echo running ended; else echo ended running; fi)"
press_wide_button  # answers 5
qq_wait_gone "$first"
qq_wait_gone "$second"
check "two QQ: the next agreement ends the other" "$(running "$first") $(running "$second")"   "ended ended"
check "two QQ: no prompt once both are gone" "$(calls)" "$(prompts 7)"
check "the program still runs" "$(e2e_running && echo yes)" yes
e2e_click 491 24
e2e_wait_exit
check "exit code" "$EXIT_CODE" 0
e2e_done
