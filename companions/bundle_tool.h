// The two jobs of the bundle tool ".NET.xml". Each gives the exit code and, on failure, the
// one-line reason that the tool prints on stderr.
#pragma once

#include <string>

enum ExitCode { kExitDone = 0, kExitUsage = 1, kExitInvalidBundle = 2, kExitFileError = 3 };

struct ToolResult {
  int exitCode = kExitDone;
  std::string message;
};

// Packs the whole tree below `folder` into `bundlePath`. The bundle is written to the
// temporary file `bundlePath` + ".tmp" and renamed over the old one only when complete; a
// failed pack removes it, and every pack first clears one left by a pack that was ended.
// A folder that is or holds a junction or symbolic link is refused before anything is written.
ToolResult PackFolder(const std::string& folder, const std::string& bundlePath);

// Checks the whole bundle, then unpacks it into `folder` (created when missing). A bundle that
// fails the check, or a folder that is or holds a link, leaves the disk untouched. Entries that
// turn out to be one file on disk (a long and a short name) are refused as an invalid bundle;
// a failed unpack removes all it made and changes no file that was there before.
ToolResult UnpackBundle(const std::string& bundlePath, const std::string& folder);
