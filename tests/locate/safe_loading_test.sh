#!/usr/bin/env bash
# "Message.dll" comes from the program's own folder only. Copies planted in the current
# folder and in a folder on PATH are never loaded (each would leave a mark beside itself);
# without the library, or without its routine, an error box names both, and once it is
# closed the program ends with exit code -1 without running its exit routine.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/env.sh" 2>/dev/null
bin=$(cd "$1" && pwd)
scratch=$bin/safe_loading
rm -rf "$scratch"
mkdir -p "$scratch"/{bare,wrong,current,onpath,elsewhere}
cp "$bin/locate_probe.exe" "$scratch/bare/"
cp "$bin/locate_probe.exe" "$scratch/wrong/"
cp "$bin/planted.dll" "$scratch/wrong/Message.dll"
cp "$bin/planted.dll" "$scratch/current/Message.dll"
cp "$bin/planted.dll" "$scratch/onpath/Message.dll"
onpath=$(winepath -w "$scratch/onpath")
scratchWin=$(winepath -w "$scratch")
# end_run matches command lines on this path: an empty one would match every process there is.
[ -n "$onpath" ] && [ -n "$scratchWin" ] || { echo "FAIL: winepath gave no Windows path"; exit 1; }

# Ends a run that is stuck: every process started from the scratch folder (Wine shows a
# process's Windows command line in /proc), then the runner waiting for them.
end_run() {
  local runner=$1 f
  for f in /proc/[0-9]*/cmdline; do
    [[ "$(tr '\0' ' ' <"$f" 2>/dev/null)" == *"$scratchWin"* ]] && kill "${f//[^0-9]/}" 2>/dev/null
  done
  kill "$runner" 2>/dev/null
  wait "$runner" 2>/dev/null
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
markers() { find "$scratch" -name '*.loaded' -o -name '*.exit-routine' -o -name '*.returned'; }

# Runs the probe from `folder` with the planted copies in its way, in the current folder
# given; prints the probe's exit code (eight hex digits).
run_probe() {
  local folder=$1 current=$2 mode=$3
  (cd "$current" && WINEPATH=$onpath wine "$bin/exit_code_of.exe" \
    "$(winepath -w "$folder/locate_probe.exe")" "$mode" 2>/dev/null | tr -d '\r')
}

# Control: a careless load by bare name does find the planted copies, first the one in the
# current folder, then the one on PATH. Without this the cases below would prove nothing.
[ "$(run_probe "$scratch/bare" "$scratch/current" load-bare)" = 00000000 ] &&
  [ -f "$scratch/current/Message.dll.loaded" ] || fail "the copy in the current folder is not found by name"
[ "$(run_probe "$scratch/bare" "$scratch/elsewhere" load-bare)" = 00000000 ] &&
  [ -f "$scratch/onpath/Message.dll.loaded" ] || fail "the copy on PATH is not found by name"
find "$scratch" -name '*.loaded' -delete

# A case: the probe calls MessageBox_Show; the error box must come up with `words` in it.
expect_fatal() {
  local what=$1 folder=$2 words=$3 out=$scratch/$1.out w= i texts
  run_probe "$folder" "$scratch/current" message >"$out" &
  local runner=$!
  for i in $(seq 100); do
    w=$(xdotool search --onlyvisible --name '^错误$' 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  if [ -z "$w" ]; then
    fail "$what: no error box"
    end_run "$runner"
    return
  fi
  texts=$(wine "$bin/window_texts.exe" 错误 2>/dev/null)
  echo "$what: the box says: $(echo "$texts" | tail -n1)"
  for word in Message.dll MessageBox_Show "$words"; do
    grep -qF -- "$word" <<<"$texts" || fail "$what: the box does not say '$word'"
  done
  import -window root "$scratch/$what.png" 2>/dev/null
  # Return is pressed again while the box is still up, in case a busy Wine let the first
  # one go before the box had the focus.
  for i in $(seq 150); do
    if ((i % 30 == 1)) && xdotool search --onlyvisible --name '^错误$' >/dev/null 2>&1; then
      xdotool windowfocus --sync "$w" 2>/dev/null
      sleep 0.2
      xdotool key Return
    fi
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$runner" 2>/dev/null; then
    fail "$what: the box did not close"
    end_run "$runner"
    return
  fi
  wait "$runner"
  [ "$(cat "$out")" = FFFFFFFF ] || fail "$what: exit code $(cat "$out"), not FFFFFFFF"
}

# The box names the library by the full path it was looked for at.
expect_fatal missing_library "$scratch/bare" 'bare\Message.dll'
expect_fatal missing_routine "$scratch/wrong" 'wrong\Message.dll'

# Only the copy beside the probe in "wrong" was loaded; no exit routine ran, and the call
# never returned.
found=$(markers | sed "s|^$scratch/||" | sort | tr '\n' ' ')
[ "$found" = "wrong/Message.dll.loaded " ] || fail "marks left: '$found'"

[ "$failures" -eq 0 ] && echo "safe loading: all checks passed"
exit $((failures > 0))
