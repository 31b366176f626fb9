#!/usr/bin/env bash
# Task 3's wall time minus the bundle tool's own two runs, on a bundle of 300 files;
# goal: under 100 ms. Not a test: it prints figures.   scripts/bench/strip_ad_bundle.sh [rounds]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../lib/rig.sh"
rounds=${1:-7}

set_up
build_all >/dev/null
rig_up

work=$WINEPREFIX/drive_c/bench_strip
rm -rf "$work"
mkdir -p "$work/source/i18n/2052" "$work/QQ/Plugin/Com.Tencent.Advertisement" "$work/program"
python3 - "$work/source" <<'PY'
import os, sys
root = sys.argv[1]
with open(os.path.join(root, "i18n", "2052", "urlbundle.xml.enc"), "wb") as f:
    f.write(os.urandom(4096))
for d in range(10):
    os.mkdir(os.path.join(root, "res%d" % d))
    for n in range(30):
        with open(os.path.join(root, "res%d" % d, "item%02d.bin" % n), "wb") as f:
            f.write(os.urandom(2048))
PY
cp "$WIN_BUILD/dist/.NET.xml" "$WIN_BUILD/dist/RDB.exe.config" "$WIN_BUILD/scripts/bench/strip_ad_bundle_bench.exe" \
  "$work/program/"
wine "$work/program/.NET.xml" 'C:\bench_strip\source' \
  'C:\bench_strip\QQ\Plugin\Com.Tencent.Advertisement\Bundle.rdb.pristine' >/dev/null
wine "$work/program/strip_ad_bundle_bench.exe" 'C:\bench_strip\QQ' "$rounds" | tr -d '\r'
rm -rf "$work"
