#!/usr/bin/env bash
# Every program and library of the build is a 32-bit PE file that imports only the system's
# own DLLs (or, for the program, our companion "Message.dll" at run time, which is not imported).
set -u
export LC_ALL=C  # objdump speaks the locale's language otherwise
build=$1
bad=0
count=0
while IFS= read -r -d '' f; do
  count=$((count + 1))
  if ! i686-w64-mingw32-objdump -f "$f" | grep -q 'file format pei-i386'; then
    echo "not a 32-bit PE file: $f"; bad=1; continue
  fi
  while read -r dll; do
    case "${dll,,}" in
      kernel32.dll|user32.dll|gdi32.dll|msvcrt.dll|advapi32.dll|shell32.dll|ole32.dll|oleaut32.dll|\
      comctl32.dll|comdlg32.dll|gdiplus.dll|windowscodecs.dll|shlwapi.dll|uxtheme.dll|msimg32.dll|\
      version.dll|ws2_32.dll|psapi.dll|ntdll.dll) ;;
      *) echo "$f imports $dll"; bad=1 ;;
    esac
  done < <(i686-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p')
# The rig's 64-bit build may lie inside the shipped one; it is not shipped.
done < <(find "$build" -path "$build/win64" -prune -o \( -name '*.exe' -o -name '*.dll' -o \
  -name '.NET.xml' \) -not -path '*/CMakeFiles/*' -print0)
[ "$count" -gt 0 ] || { echo "no programs found under $build"; exit 1; }
[ "$bad" -eq 0 ] && echo "$count programs, all 32-bit PE importing only system DLLs"
exit "$bad"
