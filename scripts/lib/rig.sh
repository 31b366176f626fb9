# Shared steps of scripts/run and scripts/test: packages, build, and the private Wine rig
# (a zh_CN locale, an Xvfb display when needed, a win32 prefix with a CJK font mapping).
. "$(dirname "${BASH_SOURCE[0]}")/env.sh"

PACKAGES="cmake make g++ googletest python3 locales g++-mingw-w64-i686-posix
  g++-mingw-w64-x86-64-posix wine wine32:i386 wine64 xvfb xdotool x11-utils imagemagick
  fonts-wqy-microhei"
BUILD=$ROOT/build
say() { printf '\033[1m%s\033[0m\n' "$*" >&2; }

# Packages first, then the zh_CN locale: no tool of the rig runs before both are in place.
# Which Wine the machine can run is known only once Wine is installed.
# RIG_SET_UP_ONLY=1 ends the calling script right here (the set-up test drives it so).
set_up() {
  ensure_packages
  ensure_locale
  rig_flavour
  if [ "${RIG_SET_UP_ONLY:-0}" = 1 ]; then
    say "Set up; stopping here (RIG_SET_UP_ONLY=1)"
    exit 0
  fi
}

ensure_packages() {
  local missing=() p
  for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "Installing: ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null
  apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
}

ensure_locale() {
  local locale=$RIG/locale/zh_CN.UTF-8
  mkdir -p "$RIG/locale"
  # localedef may warn, and fail, about details of the source that do not matter here.
  [ -d "$locale" ] || localedef -i zh_CN -f UTF-8 "$locale" >/dev/null 2>&1 || [ -d "$locale" ]
  rig_locale
}

# Every Windows target, tests included; build_all dist builds only the program and its
# companion files (build/dist/, and build/win64/dist/ in the 64-bit rig). Both share one build
# tree, so a later full build reuses what the smaller one made.
build_all() {
  local target=${1:-all}
  build_windows "$BUILD" i686 "$target"
  [ "$WIN_BUILD" = "$BUILD" ] ||
    build_windows "$WIN_BUILD" x86_64 "$target" -DSHIPPED_BUILD_DIR="$BUILD"
}

build_windows() {
  local dir=$1 arch=$2 target=$3
  shift 3
  say "Building (MinGW $arch) into ${dir#"$ROOT"/}/"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-$arch.cmake" \
      -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  elif [ $# -gt 0 ]; then
    cmake "$dir" "$@" >/dev/null
  fi
  cmake --build "$dir" -j"$(nproc)" --target "$target"
}

build_native() {
  say "Building the pure modules natively with sanitizers into build/native/"
  [ -f "$BUILD/native/CMakeCache.txt" ] ||
    cmake -S "$ROOT" -B "$BUILD/native" -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$BUILD/native" -j"$(nproc)"
}

# Starts Xvfb on a free display chosen by the server itself, so parallel rigs never collide.
# The rig's own display is recorded for later scripts; a test that starts an extra display for
# itself passes "extra" so the record stays.
start_xvfb() {
  local screen=${1:-1366x768x24} use=${2:-rig} fifo
  fifo=$(mktemp -u) && mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -wr 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local n
  read -r -t 10 n <"$fifo" || { rm -f "$fifo"; say "Xvfb did not start"; return 1; }
  rm -f "$fifo"
  export DISPLAY=:$n
  [ "$use" = extra ] || echo "$DISPLAY" >"$RIG/display"
}

ensure_prefix() {
  ensure_locale
  mkdir -p "$RIG/home"
  # A prefix is reused only while it was made by this Wine.
  local stamp
  stamp="rig 2; $WINEARCH; $(wine --version)"
  if [ -f "$WINEPREFIX/system.reg" ] && [ "$(cat "$WINEPREFIX/.rig-stamp" 2>/dev/null)" = "$stamp" ]; then
    return 0
  fi
  say "Creating the Wine prefix in ${WINEPREFIX#"$ROOT"/} (once)"
  rm -rf "$WINEPREFIX"
  wine wineboot -i </dev/null >/dev/null 2>&1
  local face
  for face in '微软雅黑' 'Microsoft YaHei'; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d 'WenQuanYi Micro Hei' /f \
      </dev/null >/dev/null 2>&1
  done
  wineserver -w
  echo "$stamp" >"$WINEPREFIX/.rig-stamp"
}

# Wine's services and desktop are started here, with no inherited pipes, so that no test
# ends up waiting on a helper process that Wine starts on first use.
start_wine() {
  # A server left by a run that was ended would refuse to let a new one start.
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot </dev/null >/dev/null 2>&1
  wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &
  sleep 0.5
}

# The whole rig for this shell: the prefix, a display of its own and Wine's services, all
# stopped when the shell exits.
rig_up() {
  ensure_prefix
  trap stop_rig EXIT
  start_xvfb
  start_wine
}

stop_rig() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  rm -f "$RIG/display"
}
