# A QQ installation planted in the prefix for the remove-ads tests; source it after lib.sh.
#
#   qq_plant              lay it out: QQ's folder (QQ_DIR, Windows QQ_WIN, a space in it) named
#                         by the registry value, its bundle BUNDLE packed by the real tool from a
#                         tree that holds the URL file, task 1's folder AD_DIR under the roaming
#                         application data, and task 2's folder SHOW_DIR under the folder that
#                         QQ's INI file names (a Chinese name in it, the INI in GBK)
#   qq_refill_folders     make AD_DIR and SHOW_DIR folders with files again
#   qq_disk               a listing of everything planted (kind, mode, size, checksum), to compare
#   qq_bundle_listing FILE   what the bundle FILE holds: "path kind size checksum" per line,
#                         unpacked by the real tool
#   qq_start NAME         start the idle fixture as a process named NAME; its pid in QQ_PID
#   qq_alive PID          whether that process still runs
#   qq_wait_gone PID      wait up to 5 s for it to end; then qq_alive tells
#   option_count N RRGGBB    pixels of that exact colour in option N's caption (1..3)
#   option_box N          "r,g,b" inside option N's box
#   option_in N RRGGBB    whether option N's caption is drawn in that colour and no other
#                         of the program's caption colours
#   option_width N        width of what is drawn in option N's caption area
#   options_look          a checksum of the three options as drawn
#   qq_reset              back to the planted state (folders, first bundle, no backup)
#   wait_for SECS CMD...  poll until CMD succeeds
# At exit the fixture processes are ended, the planted files removed, and the registry value and
# the INI file as they were before.
QQ_KEY='HKLM\SOFTWARE\Tencent\QQ2009'
QQ_PIDS=() QQ_SCRATCH="" QQ_CLAIMED=() QQ_CREATED=() QQ_KEY_SAVED=0 QQ_TENCENT_KEY_NEW=0

# QQ's key lies in the registry's 32-bit view, which is the one the program reads; in a 64-bit
# prefix "wine reg" would act on the other view.
winreg() { wine reg "$@" /reg:32 </dev/null >/dev/null 2>&1; }

# Takes PATH for the test: an entry already there is moved aside until the end, and the first
# of its parent folders that is missing is removed at the end.
qq_claim() {
  local path=$1 top="" dir
  dir=$(dirname "$path")
  while [ ! -e "$dir" ]; do
    top=$dir
    dir=$(dirname "$dir")
  done
  [ -n "$top" ] && QQ_CREATED+=("$top")
  if [ -e "$path" ]; then
    mv "$path" "$path.e2e-saved.$$"
    QQ_CLAIMED+=("$path")
  fi
  mkdir -p "$(dirname "$path")"
}

qq_fill() {  # FOLDER NAME...: a folder with small files, one of them a level deeper
  local folder=$1 name
  shift
  mkdir -p "$folder/deeper"
  for name in "$@"; do printf '%s\n' "$name" >"$folder/$name"; done
  printf 'nested\n' >"$folder/deeper/$1"
}

qq_refill_folders() {
  rm -rf "$AD_DIR" "$SHOW_DIR"
  qq_fill "$AD_DIR" banner.png chat.gif .index
  qq_fill "$SHOW_DIR" show.swf frame.gif
}

qq_plant() {
  QQ_SCRATCH=$(mktemp -d "$WINEPREFIX/drive_c/qq-e2e.XXXXXX")
  local scratchWin="C:\\${QQ_SCRATCH##*/}"
  QQ_DIR="$QQ_SCRATCH/Tencent QQ" QQ_WIN="$scratchWin\\Tencent QQ"
  PLUGIN_DIR="$QQ_DIR/Plugin/Com.Tencent.Advertisement"
  BUNDLE="$PLUGIN_DIR/Bundle.rdb"
  local userData="$QQ_SCRATCH/用户数据" userDataWin="$scratchWin\\用户数据"
  SHOW_DIR="$userData/All Users/QQ/Misc/com.tencent.qqshow"
  local roaming
  roaming=$(winepath -u "$(wine cmd /c echo %APPDATA% </dev/null 2>/dev/null | tr -d '\r')")
  AD_DIR="${roaming%/}/Tencent/QQ/Misc/com.tencent.advertisement"
  QQ_INI="$WINEPREFIX/drive_c/users/Public/Documents/Tencent/QQ/UserDataInfo.ini"

  if winreg query "$QQ_KEY"; then
    winreg export "$QQ_KEY" "$scratchWin\\saved.reg" /y && QQ_KEY_SAVED=1
  fi
  winreg query 'HKLM\SOFTWARE\Tencent' || QQ_TENCENT_KEY_NEW=1
  winreg add "$QQ_KEY" /v Install /t REG_SZ /d "$QQ_WIN" /f

  qq_claim "$QQ_INI"
  printf '[UserDataSet]\r\nUserDataSavePath=%s\r\n' "$userDataWin" | iconv -f UTF-8 -t GBK >"$QQ_INI"
  qq_claim "$AD_DIR"
  mkdir -p "$(dirname "$SHOW_DIR")" "$PLUGIN_DIR"
  qq_refill_folders

  local source="$QQ_SCRATCH/bundle source"
  mkdir -p "$source/i18n/2052" "$source/res"
  printf '<urls><url>http://ad.example/banner</url></urls>\n' >"$source/i18n/2052/urlbundle.xml.enc"
  printf '<strings/>\n' >"$source/i18n/2052/strings.xml"
  printf 'PNG' >"$source/res/banner.png"
  printf '<plugin id="Com.Tencent.Advertisement"/>\n' >"$source/config.xml"
  wine "$E2E_DIST/.NET.xml" "$scratchWin\\bundle source" "$QQ_WIN\\Plugin\\Com.Tencent.Advertisement\\Bundle.rdb" \
    </dev/null >/dev/null 2>&1
  [ -s "$BUNDLE" ] || { echo "the bundle tool made no bundle" >&2; return 1; }
  cp "$BUNDLE" "$QQ_SCRATCH/pristine.rdb"
  BUNDLE_SUM=$(md5sum <"$BUNDLE")
}

qq_disk() {
  local root
  for root in "$AD_DIR" "$SHOW_DIR" "$PLUGIN_DIR"; do
    echo "$root"
    [ -e "$root" ] || continue
    (cd "$root" && find . -printf '%p %y %m %s\n' | sort)
    (cd "$root" && find . -type f -exec md5sum {} + | sort -k2)
  done
}

qq_bundle_listing() {
  local out path kind size sum
  out=$(mktemp -d "$QQ_SCRATCH/unpacked.XXXXXX")
  wine "$E2E_DIST/.NET.xml" "$(winepath -w "$1")" "$(winepath -w "$out")" </dev/null >/dev/null 2>&1
  (cd "$out" && find . -mindepth 1 -printf '%P\t%y\t%s\n' | sort) |
    while IFS=$'\t' read -r path kind size; do
      sum=-
      [ "$kind" = f ] && sum=$(md5sum <"$out/$path" | cut -c1-8)
      echo "$path $kind $size $sum"
    done
  rm -rf "$out"
}

# Back to the state of qq_plant: folders with files, the first bundle, no backup, no work folder.
qq_reset() {
  qq_refill_folders
  rm -rf "$BUNDLE.Valo_bak" "$PLUGIN_DIR/Bundle"
  cp "$QQ_SCRATCH/pristine.rdb" "$BUNDLE"
}

qq_start() {
  local folder
  folder=$(mktemp -d "$QQ_SCRATCH/run.XXXXXX")
  cp "$E2E_TESTS/idle_fixture.exe" "$folder/$1"
  (cd "$folder" && exec wine "$1" </dev/null >/dev/null 2>&1) &
  QQ_PID=$!
  QQ_PIDS+=("$QQ_PID")
  # Wine names the process once it is set up; the process list has it a moment later.
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(tr '\0' ' ' <"/proc/$QQ_PID/cmdline" 2>/dev/null | cut -d' ' -f1)" = "$1" ] && break
    sleep 0.05
  done
  sleep 0.5
}

qq_alive() {
  [ -r "/proc/$1/stat" ] && [ "$(sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f1)" != Z ]
}

qq_wait_gone() {
  local i
  for ((i = 0; i < 50; i++)); do
    qq_alive "$1" || return 0
    sleep 0.1
  done
}

option_count() {
  e2e_colour_count 46 $((96 + 24 * ($1 - 1))) 448 24 "$2"
}

option_box() { e2e_pixel 30 $((102 + 24 * ($1 - 1))); }

# Width of what is drawn in option N's caption area: it grows by the progress suffix.
option_width() { e2e_drawn_width 46 $((72 + 24 * $1)) 448 24; }

# A checksum of the three options as drawn (boxes and captions).
options_look() { e2e_region_sum 26 96 468 72; }

# Whether option N's caption is wholly in colour RRGGBB: drawn in it, and nothing in grey,
# green or pink-red besides.
option_in() {
  local colour other
  colour=$(printf '%s' "$2" | tr a-f A-F)
  [ "$(option_count "$1" "$colour")" -ge 20 ] || return 1
  for other in 808080 00E080 FF5080; do
    [ "$other" = "$colour" ] && continue
    [ "$(option_count "$1" "$other")" -eq 0 ] || return 1
  done
}

wait_for() {  # SECS COMMAND...: poll until the command succeeds
  local tries=$(($1 * 5)) i
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

qq_cleanup() {
  local pid path
  for pid in "${QQ_PIDS[@]}"; do
    qq_alive "$pid" && kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  QQ_PIDS=()
  [ -n "$QQ_SCRATCH" ] || return 0
  winreg delete "$QQ_KEY" /f
  if [ "$QQ_KEY_SAVED" = 1 ]; then
    winreg import "C:\\${QQ_SCRATCH##*/}\\saved.reg"
  elif [ "$QQ_TENCENT_KEY_NEW" = 1 ]; then
    winreg delete 'HKLM\SOFTWARE\Tencent' /f
  fi
  for path in "$QQ_INI" "$AD_DIR"; do rm -rf "$path"; done
  for path in "${QQ_CLAIMED[@]}"; do mv "$path.e2e-saved.$$" "$path"; done
  for path in "${QQ_CREATED[@]}"; do rm -rf "$path"; done
  rm -rf "$QQ_SCRATCH"
  QQ_SCRATCH=""
}
trap 'e2e_cleanup; qq_cleanup' EXIT
