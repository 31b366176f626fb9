// ".NET.xml", the bundle tool that the program starts for task 3:
//   .NET.xml <folder> <bundle file>   packs the folder's whole tree into the bundle
//   .NET.xml <bundle file> <folder>   unpacks the whole bundle into the folder
// The first argument decides: an existing folder means pack, anything else unpack.
// Exit codes: 0 done; 1 wrong arguments; 2 not a valid bundle, one too large for memory, or
// one whose entries are one file on disk (nothing written is left); 3 a file could not be read
// or written, or a folder is or holds a link (a pack then leaves the old bundle as it was).
#include <cstdio>
#include <new>

#include "companions/bundle_files.h"
#include "companions/bundle_tool.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs(".NET.xml: usage: .NET.xml <folder> <bundle file> | <bundle file> <folder>\n",
               stderr);
    return kExitUsage;
  }
  const bool pack = IsFolder(argv[1]);
  ToolResult result;
  try {
    result = pack ? PackFolder(argv[1], argv[2]) : UnpackBundle(argv[1], argv[2]);
  } catch (const std::bad_alloc&) {
    // Caught rather than left to abort, so a pack's temporary file is removed on the way out.
    result = {pack ? kExitFileError : kExitInvalidBundle, "out of memory"};
  }
  if (result.exitCode != kExitDone) std::fprintf(stderr, ".NET.xml: %s\n", result.message.c_str());
  return result.exitCode;
}
