// Small trees of folders and files for the file tests: planted from a layout, read back as one.
// A layout line is "<kind> <path>", the path relative to the tree's root. Kinds:
//   d folder, f file with bytes, z empty file, r read-only file with bytes,
//   e empty read-only file, h hidden file, l link (reparse point; never listed into).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

using Layout = std::vector<std::string>;

// Makes every line of `layout` under `root` (which must exist), in order.
void Plant(const std::string& root, const Layout& layout);

// Everything under `root`, sorted; the empty layout when `root` does not exist.
Layout Snapshot(const std::string& root);

// Snapshot(root) with the bytes of every file after its line ("f a.txt = bytes"), so that
// one comparison sees any entry, attribute or byte that changed.
Layout SnapshotWithBytes(const std::string& root);

// `layout` with every "@" replaced by `name`, sorted like a snapshot. Sorted, folders still
// come before what they hold ("d" sorts first), so the result can be planted as well.
Layout Expand(const Layout& layout, const std::string& name);

// Removes `path` with everything in it, read-only entries included; links are not followed.
void RemoveTree(const std::string& path);

// A new folder of its own under the temporary folder, removed with its contents at the end;
// `tag` may hold GBK text.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Removes `path` with everything in it when it goes out of scope.
class RemovedAtEnd {
 public:
  explicit RemovedAtEnd(std::string path) : path_(std::move(path)) {}
  ~RemovedAtEnd() { RemoveTree(path_); }
  RemovedAtEnd(const RemovedAtEnd&) = delete;
  RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

 private:
  std::string path_;
};

// Makes `path` the current folder until it goes out of scope.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& path);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::string previous_;
};

// A file's bytes; nothing when it cannot be opened.
std::optional<std::string> ReadBytes(const std::string& path);

// How many names (hard links) the file at `path` has; 0 when it cannot be opened.
unsigned NameCount(const std::string& path);

// The folder of the running test program.
std::string OwnFolder();

// Creates `path` with every missing folder above it; on destruction removes the outermost
// folder it had to create, with everything that has been put in it since.
class MadeFolder {
 public:
  explicit MadeFolder(const std::string& path);
  ~MadeFolder();
  MadeFolder(const MadeFolder&) = delete;
  MadeFolder& operator=(const MadeFolder&) = delete;

 private:
  std::string outermostCreated_;
};

// Runs `routine` as the command's worker threads do, while this thread keeps handling window
// messages, as a window's message loop would.
void RunOnWorkerThread(void (*routine)());
