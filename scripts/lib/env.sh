# Environment of the private Wine rig. Sourced by the scripts and by the test emulator.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
RIG=${RIG:-$ROOT/.rig}
export WINEPREFIX=$RIG/pfx WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} HOME=$RIG/home
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export LOCPATH=$RIG/locale LC_ALL=zh_CN.UTF-8
if [ -z "${DISPLAY:-}" ] && [ -s "$RIG/display" ]; then
  export DISPLAY=$(cat "$RIG/display")
fi
