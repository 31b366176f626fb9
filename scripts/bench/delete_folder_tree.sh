#!/usr/bin/env bash
# DeleteFolderTree against the system's own "cmd /c rd /s /q" on identical trees of 10,000
# small files in 100 folders, both under Wine in the same run; goal: at most 1.2 times rd.
# Not a test: it prints figures.   scripts/bench/delete_folder_tree.sh [rounds]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../lib/rig.sh"
rounds=${1:-6}

set_up
build_all >/dev/null
rig_up

work=$WINEPREFIX/drive_c/bench_delete_tree
rm -rf "$work"
mkdir -p "$work/template"
python3 - "$work/template" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(100):
    folder = os.path.join(root, "folder%02d" % d)
    os.mkdir(folder)
    for f in range(100):
        with open(os.path.join(folder, "file%02d.txt" % f), "w") as out:
            out.write("small file %d/%d\n" % (d, f))
PY

bench=$WIN_BUILD/scripts/bench/delete_folder_tree_bench.exe
say "rounds: routine_ms rd_ms cmd_start_ms (order)"
results=()
for round in $(seq "$rounds"); do
  rm -rf "$work/a" "$work/b"
  cp -a "$work/template" "$work/a"
  cp -a "$work/template" "$work/b"
  order=routine-first
  [ $((round % 2)) -eq 0 ] && order=rd-first
  line=$(wine "$bench" 'C:\bench_delete_tree\a' 'C:\bench_delete_tree\b' "$order" | tr -d '\r')
  [ -e "$work/a" ] && say "DeleteFolderTree left files behind" && exit 1
  echo "  $line ($order)"
  results+=("$line")
done
rm -rf "$work"

printf '%s\n' "${results[@]}" | python3 -c '
import statistics, sys
rows = [list(map(float, l.split())) for l in sys.stdin if l.strip()]
routine = statistics.median(r[0] for r in rows)
rd = statistics.median(r[1] for r in rows)
start = statistics.median(r[2] for r in rows)
print("median DeleteFolderTree %.0f ms, rd /s /q %.0f ms (of which starting cmd %.0f ms)" % (routine, rd, start))
print("ratio %.2fx against rd; %.2fx against rd without the start of cmd (goal: at most 1.2x)" % (routine / rd, routine / (rd - start)))
'
