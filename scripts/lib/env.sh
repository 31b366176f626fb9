# Environment of the private Wine rig. Sourced by the scripts and by the test emulator.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
RIG=${RIG:-$ROOT/.rig}
export WINEPREFIX=$RIG/pfx WINEDEBUG=${WINEDEBUG:--all} HOME=$RIG/home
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

# The programs run under 32-bit Wine, as they ship. A kernel without 32-bit support (no IA-32
# emulation) cannot start 32-bit Wine at all ("Exec format error"); there the same sources are
# built for 64-bit Windows as well (build/win64) and run under 64-bit Wine in a win64 prefix.
# RIG_WIN64=1 asks for the 64-bit rig anywhere. Decided again once the packages are in.
WIN_BUILD=$ROOT/build
rig_flavour() {
  local win64=${RIG_WIN64:-0}
  if [ "$win64" != 1 ] && [ -x /usr/lib/wine/wine ] && ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
    win64=1
  fi
  if [ "$win64" = 1 ]; then
    export WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64
    WIN_BUILD=$ROOT/build/win64
    case ":$PATH:" in *":$ROOT/scripts/wine64:"*) ;; *) export PATH=$ROOT/scripts/wine64:$PATH ;; esac
  else
    export WINEARCH=win32
    WIN_BUILD=$ROOT/build
  fi
}
rig_flavour

if [ -z "${DISPLAY:-}" ] && [ -s "$RIG/display" ]; then
  export DISPLAY=$(cat "$RIG/display")
fi
