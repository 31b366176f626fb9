# Environment of the private Wine rig. Sourced by the scripts and by the test emulator.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
RIG=${RIG:-$ROOT/.rig}
export WINEPREFIX=$RIG/pfx WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} HOME=$RIG/home
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"

# Wine takes code page 936 from LC_ALL, and non-ASCII file names need the glibc locale under
# LOCPATH. Both are exported only once that locale exists (rig.sh makes it after the packages),
# so no tool of the set-up meets a locale it cannot load. A bash started without LOCPATH cannot
# load it for itself and says so; it needs no Chinese, only its children do.
rig_locale() {
  [ -d "$RIG/locale/zh_CN.UTF-8" ] || return 0
  export LOCPATH=$RIG/locale
  export LC_ALL=zh_CN.UTF-8 2>/dev/null
}
rig_locale

if [ -z "${DISPLAY:-}" ] && [ -s "$RIG/display" ]; then
  export DISPLAY=$(cat "$RIG/display")
fi
