#!/usr/bin/env bash
# Made natively for the file tests, since Wine cannot make these itself: a tree holding Unix
# symbolic links to a folder outside it (Wine shows them as reparse points), links standing
# at the paths that the routines and tasks are given, and the drive letter T: on a scratch
# folder of its own. No link to a file inside the tree: Wine shows one as a plain file and
# deleting it deletes the file it points to, which DeleteFolderTree does not look for there.
#   scratch_fixture.sh setup|cleanup <folder>
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/env.sh"
folder=$2
drive_link=$WINEPREFIX/dosdevices/t:

# links/<row>/<link> -> links/<row>/outside, which is a folder with two files, an empty
# folder, a file, or nothing at all.
link_row() {
  local row=$folder/links/$1 kind=$2 link=$folder/links/$1/$3
  mkdir -p "$row" "$(dirname "$link")"
  case $kind in
    folder) mkdir -p "$row/outside/sub" && echo kept >"$row/outside/a.txt" &&
      echo kept >"$row/outside/sub/b.txt" ;;
    empty) mkdir "$row/outside" ;;
    file) printf 'kept\r\nbytes' >"$row/outside" ;;
    dangling) ;;
  esac
  ln -s "$row/outside" "$link"
}

case $1 in
  setup)
    rm -rf "$folder"
    mkdir -p "$folder/outside/sub" "$folder/tree/inner" "$folder/drive"
    echo kept >"$folder/outside/a.txt"
    echo kept >"$folder/outside/sub/b.txt"
    echo gone >"$folder/tree/c.txt"
    echo gone >"$folder/tree/inner/d.txt"
    ln -s "$folder/outside" "$folder/tree/folder-link"
    ln -s ../../outside "$folder/tree/inner/relative-link"
    for row in delete-folder delete-empty write-empty write-file write-dangling attributes-file; do
      link_row $row "${row#*-}" link
    done
    # A tree whose folder "link" stands where a folder was listed.
    link_row swap folder tree/link
    echo gone >"$folder/links/swap/tree/c.txt"
    for kind in folder file; do
      link_row "task1-$kind" $kind appdata/Tencent/QQ/Misc/com.tencent.advertisement
      link_row "task2-$kind" $kind "base/All Users/QQ/Misc/com.tencent.qqshow"
    done
    ln -sfn "$folder/drive" "$drive_link"
    ;;
  cleanup)
    rm -f "$drive_link"
    rm -rf "$folder"
    ;;
esac
