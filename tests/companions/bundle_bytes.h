// Bundles in memory for the tests: made with the format's own writer, so a test can craft
// any table it likes (unsafe paths included) with a correct checksum.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "companions/bundle_format.h"

class StringSource : public bundle::Source {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
    std::memcpy(buffer, bytes_.data() + offset, count);
    return true;
  }

 private:
  std::string bytes_;
};

class StringSink : public bundle::Sink {
 public:
  bool Write(const void* data, std::size_t count) override {
    bytes.append(static_cast<const char*>(data), count);
    return true;
  }
  std::string bytes;
};

struct Item {
  std::string path;
  bundle::EntryType type;
  std::string data;  // files only
};

inline Item File(std::string path, std::string data = {}) {
  return {std::move(path), bundle::EntryType::kFile, std::move(data)};
}
inline Item Folder(std::string path) { return {std::move(path), bundle::EntryType::kFolder, {}}; }

inline std::string MakeBundle(const std::vector<Item>& items) {
  std::vector<bundle::Entry> entries;
  for (const Item& item : items) entries.push_back({item.path, item.type, item.data.size(), 0});
  StringSink sink;
  bundle::Writer writer(sink);
  writer.Begin(entries);
  for (const Item& item : items) writer.WriteData(item.data.data(), item.data.size());
  writer.Finish();
  return sink.bytes;
}
