#!/usr/bin/env bash
# Made natively for the file tests, since Wine cannot make these itself: a tree holding Unix
# symbolic links to a folder outside it (Wine shows them as reparse points), and the drive
# letter T: on a scratch folder of its own. No link to a file: Wine shows one as a plain file
# and deleting it deletes the file it points to, which no routine can see or avoid there.
#   scratch_fixture.sh setup|cleanup <folder>
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/env.sh"
folder=$2
drive_link=$WINEPREFIX/dosdevices/t:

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
    ln -sfn "$folder/drive" "$drive_link"
    ;;
  cleanup)
    rm -f "$drive_link"
    rm -rf "$folder"
    ;;
esac
