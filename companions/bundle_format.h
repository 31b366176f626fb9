// Our bundle file (laid out in bundle_format.md): reading checks the whole file before anyone
// writes a byte from it; writing streams the data after the table. No Windows headers, so the
// same code runs in the tool and natively under the sanitizers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bundle {

inline constexpr char kMagic[8] = {'Q', 'A', 'R', 'B', 'N', 'D', 'L', '\x1A'};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 20;
inline constexpr std::size_t kChecksumSize = 4;
// The table is read whole into memory; a larger one is refused before anything is reserved.
inline constexpr std::uint64_t kMaxTableSize = 16u << 20;
// Type, path length, at least one path byte and the size.
inline constexpr std::uint64_t kMinEntrySize = 1 + 2 + 1 + 8;

enum class EntryType : std::uint8_t { kFile = 0, kFolder = 1 };

struct Entry {
  std::string path;  // GBK, relative, components joined by single backslashes
  EntryType type = EntryType::kFile;
  std::uint64_t size = 0;    // always 0 for a folder
  std::uint64_t offset = 0;  // where the file's data starts; filled in by ReadTable
};

// Random access to a bundle, so that a large one never has to fit in memory.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::uint64_t Size() const = 0;
  virtual bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) = 0;
};

class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool Write(const void* data, std::size_t count) = 0;
};

enum class Fault {
  kNone,
  kRead,        // the source could not be read
  kBadMagic,    // not one of our bundles at all
  kBadVersion,  // a version this tool does not know
  kTruncated,   // shorter than its header, table and sizes say
  kSizes,       // longer than they say
  kTable,       // an entry that cannot be decoded
  kChecksum,    // the bytes were changed
  kUnsafePath,  // an entry would land outside the target folder or on a device
  kConflict,    // two entries for one path, or a file used as a folder
  kTooLarge,    // a table too large to be held in memory
};

// A short English phrase for the tool's message.
const char* Describe(Fault fault);

struct Table {
  Fault fault = Fault::kNone;
  std::vector<Entry> entries;  // empty unless fault is kNone
};

// Checks header, table, sizes, checksum and every path; only a fault-free table is returned.
Table ReadTable(Source& source);

// A path is safe when it is relative and every component is a plain name: no drive, no
// leading backslash, no "/" or ":", no empty component, none ending in "." or " " (so no
// "." or ".."; Windows would also drop such trailing characters), no control or wildcard byte,
// and no device name (see IsDeviceName). Backslashes are found GBK-aware, so a second byte 0x5C
// never splits a name.
bool IsSafeEntryPath(std::string_view path);

// Whether Windows opens a device for this one component: CON, PRN, AUX, NUL, COM1-COM9 or
// LPT1-LPT9 in any case, judged on the part before the first "." with trailing spaces dropped
// ("nul.txt", "Com1 .log").
bool IsDeviceName(std::string_view component);

// The form under which the file system takes two names as one: ASCII letters and the GBK
// letters that have a case (full-width Latin, Greek, Cyrillic, Roman numerals) in capitals.
std::string FoldCase(std::string_view path);

// Running CRC-32 (the zip polynomial); start with 0.
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t count);

// Writes exactly what it is given: the header and table, the data of the file entries in
// table order, then the checksum. It judges no paths; ReadTable does.
class Writer {
 public:
  explicit Writer(Sink& sink) : sink_(sink) {}
  bool Begin(const std::vector<Entry>& entries);
  // Data beyond the sum of the file sizes is refused.
  bool WriteData(const void* data, std::size_t count);
  // Fails unless exactly the declared amount of data was written.
  bool Finish();

 private:
  bool Put(const void* data, std::size_t count);

  Sink& sink_;
  std::uint32_t crc_ = 0;
  std::uint64_t dataLeft_ = 0;
  bool failed_ = true;
};

}  // namespace bundle
