#!/usr/bin/env bash
# The README's two commands on a machine without the rig's packages: run with a PATH of base
# tools only and stand-ins for the package query (dpkg-query, dpkg) and the installer
# (apt-get), each recording what it was asked. Before the install every tool of the rig is a
# stand-in that records its call and fails as a missing command does; the installer puts a
# working stand-in in front of it for each tool of each package it installs. The set-up must
# ask for every package, without a prompt, before any tool of the rig runs, build the locale,
# and print no locale warning; a second run installs nothing. RIG_SET_UP_ONLY=1 stops each
# command after its set-up.
#   set_up_test.sh ROOT   (the source tree whose scripts are run)
set -uo pipefail
ROOT=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# package | the commands it brings
PACKAGE_TOOLS="cmake|cmake ctest cpack
make|make
g++|g++ gcc c++
googletest|
python3|python3
locales|localedef locale-gen
g++-mingw-w64-i686-posix|i686-w64-mingw32-g++-posix i686-w64-mingw32-gcc-posix i686-w64-mingw32-windres i686-w64-mingw32-objdump
g++-mingw-w64-x86-64-posix|x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-windres x86_64-w64-mingw32-objdump
wine|wine wineboot wineserver winepath
wine32:i386|
wine64|
xvfb|Xvfb xvfb-run
xdotool|xdotool
x11-utils|xdpyinfo xev
imagemagick|import convert
fonts-wqy-microhei|"
PACKAGES=$(cut -d'|' -f1 <<<"$PACKAGE_TOOLS")

# What a fresh Debian 12 has: the base tools, taken from this machine by name.
BASE_TOOLS="bash sh env cat dirname basename grep sed awk mawk mkdir rm rmdir mktemp mkfifo tr
  cut sort uniq head tail seq sleep nproc ls cp mv ln find id uname date touch printf echo
  chmod stat wc tee xargs readlink realpath kill true false test md5sum od"

# The stand-ins' shared record, one line per call: "tool args...".
write_stand_ins() {
  local base=$WORK/base absent=$WORK/absent tool
  mkdir -p "$base" "$absent" "$WORK/installed" "$WORK/state"
  for tool in $BASE_TOOLS; do
    [ -x "/usr/bin/$tool" ] && ln -sf "/usr/bin/$tool" "$base/$tool" && continue
    [ -x "/bin/$tool" ] && ln -sf "/bin/$tool" "$base/$tool"
  done

  # Every tool of the rig, before its package is installed.
  for tool in $(cut -d'|' -f2 <<<"$PACKAGE_TOOLS"); do
    cat >"$absent/$tool" <<EOF
#!/bin/bash
echo "MISSING $tool \$*" >>"$WORK/calls"
echo "$tool: command not found" >&2
exit 127
EOF
    chmod +x "$absent/$tool"
  done

  cat >"$base/dpkg-query" <<EOF
#!/bin/bash
# Only the form the scripts use: -W -f='\${Status}' PACKAGE
echo "dpkg-query \$*" >>"$WORK/calls"
package=\${*: -1}
grep -qxF -- "\$package" "$WORK/state/installed" 2>/dev/null || exit 1
printf 'install ok installed'
EOF

  cat >"$base/dpkg" <<EOF
#!/bin/bash
echo "dpkg \$*" >>"$WORK/calls"
case \$1 in
  --print-foreign-architectures) cat "$WORK/state/architectures" 2>/dev/null ;;
  --add-architecture) echo "\$2" >>"$WORK/state/architectures" ;;
  *) exit 2 ;;
esac
EOF

  # Installs by putting the package's tools in front of their missing stand-ins; a :i386
  # package needs the architecture first, and without -y it would have asked.
  {
    cat <<EOF
#!/bin/bash
echo "apt-get \$* (DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-})" >>"$WORK/calls"
[ "\$1" = update ] && exit 0
[ "\$1" = install ] || exit 100
case " \$* " in *" -y "*) ;; *) echo "Do you want to continue? [Y/n] Abort." >&2; exit 1 ;; esac
shift
for package in "\$@"; do
  case \$package in
    -*) continue ;;
    *:i386) grep -qx i386 "$WORK/state/architectures" 2>/dev/null ||
      { echo "E: Unable to locate package \$package" >&2; exit 100; } ;;
  esac
  tools=\$(grep "^\$package|" <<'TABLE' | cut -d'|' -f2
$PACKAGE_TOOLS
TABLE
)
  for tool in \$tools; do
    if [ "\$tool" = localedef ]; then
      printf '#!/bin/bash\necho "localedef \$*" >>"$WORK/calls"\nexec /usr/bin/localedef "\$@"\n'
    else
      printf '#!/bin/bash\necho "%s \$*" >>"$WORK/calls"\n' "\$tool"
    fi >"$WORK/installed/\$tool"
    chmod +x "$WORK/installed/\$tool"
  done
  echo "\$package" >>"$WORK/state/installed"
done
EOF
  } >"$base/apt-get"
  chmod +x "$base/dpkg-query" "$base/dpkg" "$base/apt-get"
}

failures=0
check() {
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    failures=$((failures + 1))
    echo "FAIL: $1: got '$2', expected '$3'"
  fi
}

# Runs COMMAND (a path under scripts/) as a user would, in an environment of its own.
run() {
  : >"$WORK/calls"
  env -i PATH="$WORK/installed:$WORK/absent:$WORK/base" TERM=dumb RIG="$WORK/rig" \
    RIG_SET_UP_ONLY=1 "$ROOT/scripts/$1" >"$WORK/out" 2>&1
  STATUS=$?
}

installs() { grep -c '^apt-get install' "$WORK/calls"; }
first_line_of() { grep -n -m1 "$1" "$WORK/calls" | cut -d: -f1; }

for command in test run; do
  rm -rf "$WORK/installed" "$WORK/state" "$WORK/rig"
  write_stand_ins
  run "$command"
  echo "--- scripts/$command, first run:"
  cat "$WORK/out" "$WORK/calls"
  check "$command, first run: exit status" "$STATUS" 0
  check "$command, first run: no tool of the rig ran before it was installed" \
    "$(grep '^MISSING' "$WORK/calls")" ""
  check "$command, first run: one install" "$(installs)" 1
  install=$(grep -m1 '^apt-get install' "$WORK/calls")
  for package in $PACKAGES; do
    check "$command, first run: $package asked for" \
      "$(grep -c -- " $package " <<<"$install ")" 1
  done
  check "$command, first run: the install asks nothing" \
    "$(grep -c ' -y .*(DEBIAN_FRONTEND=noninteractive)$' <<<"$install")" 1
  check "$command, first run: i386 added, then the lists read, then the install" \
    "$(grep -n '^dpkg --add-architecture i386$\|^apt-get update\|^apt-get install' "$WORK/calls" |
      cut -d' ' -f1-2 | cut -d: -f2 | tr '\n' ';')" \
    "dpkg --add-architecture;apt-get update;apt-get install;"
  tool_line=$(grep -n -v -m1 '^dpkg-query \|^dpkg \|^apt-get ' "$WORK/calls" | cut -d: -f1)
  check "$command, first run: the first tool of the rig runs after the install" \
    "$([ -n "$tool_line" ] && [ "$tool_line" -gt "$(first_line_of '^apt-get install')" ] && echo yes)" yes
  check "$command, first run: the locale is built" \
    "$(grep -c '^localedef ' "$WORK/calls")/$([ -d "$WORK/rig/locale/zh_CN.UTF-8" ] && echo built)" 1/built
  check "$command, first run: no locale warning" \
    "$(grep -i 'setlocale\|cannot change locale\|locale failed' "$WORK/out")" ""

  run "$command"
  echo "--- scripts/$command, second run:"
  cat "$WORK/out"
  check "$command, second run: exit status" "$STATUS" 0
  check "$command, second run: nothing installed, the locale kept" \
    "$(installs)/$(grep -c '^localedef ' "$WORK/calls")/$(grep -c '^MISSING' "$WORK/calls")" 0/0/0
  check "$command, second run: no locale warning" \
    "$(grep -i 'setlocale\|cannot change locale\|locale failed' "$WORK/out")" ""
done

echo "$failures failed"
[ "$failures" -eq 0 ]
