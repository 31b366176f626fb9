#!/usr/bin/env bash
# Made natively for the bundle tool's tests, since Wine cannot make links itself: folders that
# hold Unix symbolic links to a folder outside them (Wine shows them as reparse points), and
# links in place of a folder. No link to a file: Wine shows one as a plain file.
#   link_fixture.sh setup|cleanup <folder>
set -eu
folder=$2

case $1 in
  setup)
    rm -rf "$folder"
    mkdir -p "$folder/outside/sub" "$folder/unpack_holds" "$folder/unpack_deep/sub/inner" \
      "$folder/pack_holds" "$folder/pack_deep/sub" "$folder/bundles"
    echo kept >"$folder/outside/a.txt"
    echo kept >"$folder/outside/sub/b.txt"
    echo packed >"$folder/pack_holds/x.txt"
    echo packed >"$folder/pack_deep/sub/y.txt"
    ln -s "$folder/outside" "$folder/unpack_holds/folder-link"
    ln -s ../../../outside "$folder/unpack_deep/sub/inner/relative-link"
    ln -s "$folder/outside" "$folder/unpack_is_link"
    ln -s "$folder/outside" "$folder/pack_holds/folder-link"
    ln -s ../../outside "$folder/pack_deep/sub/relative-link"
    ln -s "$folder/outside" "$folder/pack_is_link"
    ;;
  cleanup)
    rm -rf "$folder"
    ;;
esac
