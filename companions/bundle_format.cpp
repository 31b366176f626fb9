/*
 * Reads and writes the bundle layout. The layout is a 20-byte header (magic, version, entry count
 * and table size), then the entry table, then the file data back to back in table order, then a
 * CRC-32 over everything before it. ReadTable checks in stages: header, table decoding, sizes, a
 * checksum over the whole file, and finally paths and conflicts. It returns entries only when
 * every stage passes. Writer produces the same layout in order: Begin writes header and table,
 * WriteData writes the data, and Finish writes the checksum. Put feeds every byte to both the sink
 * and the running CRC.
 */
#include "companions/bundle_format.h"

#include <array>
#include <cstring>
#include <new>
#include <unordered_set>

#include "process/gbk_text.h"

namespace bundle {
namespace {

// Data is checksummed in 64 KiB pieces, so memory use stays fixed however large the bundle is.
constexpr std::size_t kChunk = 64 * 1024;

const std::array<std::uint32_t, 256>& CrcTable() {
  // The table lives in a static local, so its 256 entries are computed only once per process.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

// Little-endian: lowest byte first. For example, PutLe(out, 0x0102, 2) appends 0x02 and then 0x01.
void PutLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t GetLe(const unsigned char* p, int bytes) {
  std::uint64_t value = 0;
  // Works from the highest byte down, so the bytes 02 01 give back 0x0102, the inverse of PutLe.
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

// Reads the table bytes into entries; false when they do not decode into exactly `count`.
// The caller has checked that `count` entries fit in the bytes, so reserving is bounded.
bool DecodeTable(const std::string& bytes, std::uint32_t count, std::vector<Entry>& entries) {
  entries.reserve(count);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = 0;
  const std::size_t end = bytes.size();
  for (std::uint32_t i = 0; i < count; ++i) {
    // Each entry is a type byte, a two-byte path length, the path and an eight-byte size. Every
    // check subtracts from `end`, so `at` never passes it and no sum can overflow.
    if (end - at < 3) return false;
    const unsigned type = p[at];
    const std::size_t length = static_cast<std::size_t>(GetLe(p + at + 1, 2));
    at += 3;
    // Only types 0 and 1 exist. An empty path is refused, which is what lets kMinEntrySize count
    // at least one path byte.
    if (type > 1 || length == 0 || end - at < length + 8) return false;
    Entry e;
    e.path.assign(bytes, at, length);
    e.type = static_cast<EntryType>(type);
    at += length;
    e.size = GetLe(p + at, 8);
    at += 8;
    if (e.type == EntryType::kFolder && e.size != 0) return false;
    entries.push_back(std::move(e));
  }
  // Bytes left over after `count` entries also make the table invalid, so every table byte belongs
  // to some entry.
  return at == end;
}

// Every path once (compared as the file system compares names), and no file below a file.
bool HasConflict(const std::vector<Entry>& entries) {
  std::unordered_set<std::string> all;
  std::unordered_set<std::string> files;
  for (const Entry& e : entries) {
    const std::string key = FoldCase(e.path);
    // Keys are case-folded, so "a\B" and "A\b" count as the same path and the second one is a
    // duplicate.
    if (!all.insert(key).second) return true;
    if (e.type == EntryType::kFile) files.insert(key);
  }
  for (const Entry& e : entries) {
    const std::string key = FoldCase(e.path);
    // Steps through whole GBK characters. At each real backslash, the prefix is looked up among
    // the files: with a file "a", an entry "a\b" is a conflict.
    for (std::size_t i = 0; i < key.size(); i += gbk::CharLength(key, i)) {
      if (key[i] == '\\' && files.count(key.substr(0, i))) return true;
    }
  }
  return false;
}

}  // namespace

const char* Describe(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      return "valid";
    case Fault::kRead:
      return "cannot be read";
    case Fault::kBadMagic:
      return "not a bundle";
    case Fault::kBadVersion:
      return "unknown bundle version";
    case Fault::kTruncated:
      return "truncated";
    case Fault::kSizes:
      return "sizes do not add up to the file length";
    case Fault::kTable:
      return "damaged entry table";
    case Fault::kChecksum:
      return "checksum mismatch";
    case Fault::kUnsafePath:
      return "entry path leads outside the folder or names a device";
    case Fault::kConflict:
      return "conflicting entry paths";
    case Fault::kTooLarge:
      return "entry table too large";
  }
  // Reached only for a value outside the listed enumerators.
  return "invalid";
}

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t count) {
  const auto& table = CrcTable();
  const auto* p = static_cast<const unsigned char*>(data);
  // The value is inverted on entry and on return, so a result can be passed back in to continue.
  // Crc32(Crc32(0, a), b) equals the CRC of a followed by b.
  crc = ~crc;
  for (std::size_t i = 0; i < count; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

bool IsDeviceName(std::string_view component) {
  // Only the part before the first dot counts, with trailing spaces dropped: "Com1 .log" gives
  // "Com1 ", then "Com1".
  std::string_view base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  if (base.size() != 3 && base.size() != 4) return false;
  std::string upper(base);
  for (char& c : upper) {
    // Only ASCII letters are raised, so no GBK byte changes here.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  if (upper.size() == 3) return upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL";
  const std::string_view stem = std::string_view(upper).substr(0, 3);
  // A four-character name is a device only with a digit from 1 to 9, so "COM0" and "LPTX" pass as
  // ordinary names.
  return (stem == "COM" || stem == "LPT") && upper[3] >= '1' && upper[3] <= '9';
}

std::string FoldCase(std::string_view path) {
  std::string out(path);
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t n = gbk::CharLength(out, i);
    auto& first = reinterpret_cast<unsigned char&>(out[i]);
    if (n == 1) {
      if (first >= 'a' && first <= 'z') first -= 0x20;
    } else {
      // Small letter -> capital, within the rows that hold both (checked against the
      // system's own case mapping by the tool's tests).
      auto& second = reinterpret_cast<unsigned char&>(out[i + 1]);
      // Only a second byte changes, within the listed rows, so the folded key has the same length
      // and character boundaries as the path.
      if (first == 0xA2 && second >= 0xA1 && second <= 0xAA) second += 0x50;  // Roman numerals
      if (first == 0xA3 && second >= 0xE1 && second <= 0xFA) second -= 0x20;  // full-width Latin
      if (first == 0xA6 && second >= 0xC1 && second <= 0xD8) second -= 0x20;  // Greek
      if (first == 0xA7 && second >= 0xD1 && second <= 0xF1) second -= 0x30;  // Cyrillic
    }
    i += n;
  }
  return out;
}

bool IsSafeEntryPath(std::string_view path) {
  std::size_t componentStart = 0;
  // The loop runs up to and including `path.size()`, so the last component gets the same checks as
  // the others.
  for (std::size_t i = 0; i <= path.size();) {
    if (i == path.size() || path[i] == '\\') {
      const std::string_view name = path.substr(componentStart, i - componentStart);
      // An empty component covers a leading backslash, a doubled backslash and a trailing one. The
      // end check also rules out "." and "..".
      if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
      if (IsDeviceName(name)) return false;
      componentStart = ++i;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(path[i]);
    // A lead byte and its second byte are skipped together, so the second byte is never tested as
    // a separator or a forbidden character.
    if (gbk::IsLeadByte(c)) {
      if (i + 1 >= path.size()) return false;  // a lead byte without its second byte
      i += 2;
      continue;
    }
    // Refusing ":" also rules out a drive such as C:, and refusing "/" rules out the other
    // separator.
    if (c < 0x20 || std::strchr("/:*?\"<>|", c)) return false;
    ++i;
  }
  return true;
}

Table ReadTable(Source& source) {
  Table result;
  // Every refusal clears the entries, so a faulty Table never carries a partial list.
  auto refuse = [&result](Fault f) {
    result.fault = f;
    result.entries.clear();
    return result;
  };

  const std::uint64_t size = source.Size();
  unsigned char header[kHeaderSize];
  if (size < sizeof(kMagic)) return refuse(Fault::kBadMagic);
  // A file shorter than the header is read only as far as it goes, so the magic is tested before
  // length. A 10-byte file that starts with the magic is reported as truncated, not as "not a
  // bundle".
  const std::size_t headerRead = size < kHeaderSize ? static_cast<std::size_t>(size) : kHeaderSize;
  if (!source.ReadAt(0, header, headerRead)) return refuse(Fault::kRead);
  if (std::memcmp(header, kMagic, sizeof(kMagic)) != 0) return refuse(Fault::kBadMagic);
  if (size < kHeaderSize + kChecksumSize) return refuse(Fault::kTruncated);
  if (GetLe(header + 8, 4) != kVersion) return refuse(Fault::kBadVersion);
  const auto count = static_cast<std::uint32_t>(GetLe(header + 12, 4));
  const std::uint64_t tableSize = GetLe(header + 16, 4);

  // tableSize comes from four bytes, so this sum cannot overflow.
  const std::uint64_t dataStart = kHeaderSize + tableSize;
  if (dataStart + kChecksumSize > size) return refuse(Fault::kTruncated);
  if (tableSize > kMaxTableSize) return refuse(Fault::kTooLarge);
  // Each entry needs at least kMinEntrySize (12) bytes, so a 120-byte table may claim at most 10
  // entries. This keeps DecodeTable's reserve bounded.
  if (count > tableSize / kMinEntrySize) return refuse(Fault::kTable);
  std::string tableBytes;
  try {
    tableBytes.resize(static_cast<std::size_t>(tableSize));
    if (!source.ReadAt(kHeaderSize, tableBytes.data(), tableBytes.size())) {
      return refuse(Fault::kRead);
    }
    if (!DecodeTable(tableBytes, count, result.entries)) return refuse(Fault::kTable);
  } catch (const std::bad_alloc&) {
    return refuse(Fault::kTooLarge);
  }

  // The data must fill the file exactly up to the checksum; summed without overflow.
  const std::uint64_t dataRoom = size - kChecksumSize - dataStart;
  std::uint64_t offset = dataStart;
  for (Entry& e : result.entries) {
    // Each size is compared with the room still left instead of being added first, so a huge size
    // cannot wrap `offset`. For example: file size 100, dataStart 40, room 56; entries of 30 and
    // 30 fail at the second.
    if (e.size > size - kChecksumSize - offset) return refuse(Fault::kTruncated);
    e.offset = offset;
    offset += e.size;
  }
  // Sizes that sum to less than the room leave unexplained bytes. Entries of 30 and 20 against a
  // room of 56 are refused here.
  if (offset - dataStart != dataRoom) return refuse(Fault::kSizes);

  // The checksum covers the header, the table and all the data, read again from the source.
  std::uint32_t crc = Crc32(0, header, kHeaderSize);
  crc = Crc32(crc, tableBytes.data(), tableBytes.size());
  std::string chunk(kChunk, '\0');
  for (std::uint64_t at = dataStart; at < size - kChecksumSize;) {
    const std::uint64_t left = size - kChecksumSize - at;
    const std::size_t n = left < kChunk ? static_cast<std::size_t>(left) : kChunk;
    if (!source.ReadAt(at, chunk.data(), n)) return refuse(Fault::kRead);
    crc = Crc32(crc, chunk.data(), n);
    at += n;
  }
  unsigned char stored[kChecksumSize];
  if (!source.ReadAt(size - kChecksumSize, stored, kChecksumSize)) return refuse(Fault::kRead);
  if (GetLe(stored, 4) != crc) return refuse(Fault::kChecksum);

  // Paths are judged only after the checksum has matched.
  for (const Entry& e : result.entries) {
    if (!IsSafeEntryPath(e.path)) return refuse(Fault::kUnsafePath);
  }
  if (HasConflict(result.entries)) return refuse(Fault::kConflict);
  return result;
}

bool Writer::Begin(const std::vector<Entry>& entries) {
  std::string table;
  dataLeft_ = 0;
  for (const Entry& e : entries) {
    // The path length has to fit the two-byte length field.
    if (e.path.empty() || e.path.size() > 0xFFFF) return false;
    // A folder is always written with size 0, whatever its entry holds, which matches
    // DecodeTable's rule.
    const std::uint64_t size = e.type == EntryType::kFolder ? 0 : e.size;
    PutLe(table, static_cast<std::uint8_t>(e.type), 1);
    PutLe(table, e.path.size(), 2);
    table += e.path;
    PutLe(table, size, 8);
    dataLeft_ += size;
  }
  // Never a bundle that ReadTable would refuse for its size.
  if (entries.size() > 0xFFFFFFFFu || table.size() > kMaxTableSize) return false;
  std::string header(kMagic, sizeof(kMagic));
  PutLe(header, kVersion, 4);
  PutLe(header, entries.size(), 4);
  PutLe(header, table.size(), 4);
  // failed_ starts true, so nothing can be written before Begin. Begin resets it and the CRC, so
  // the writer starts from a clean state.
  crc_ = 0;
  failed_ = false;
  return Put(header.data(), header.size()) && Put(table.data(), table.size());
}

bool Writer::WriteData(const void* data, std::size_t count) {
  // Too much data marks the writer failed for good, so Finish fails as well.
  if (count > dataLeft_) failed_ = true;
  if (failed_) return false;
  dataLeft_ -= count;
  return Put(data, count);
}

bool Writer::Finish() {
  // A nonzero dataLeft_ means fewer bytes were written than the table promised.
  if (failed_ || dataLeft_ != 0) return false;
  std::string trailer;
  PutLe(trailer, crc_, 4);
  failed_ = true;  // nothing more may follow the checksum
  // The trailer goes to the sink directly rather than through Put, so the checksum is not counted
  // in itself.
  return sink_.Write(trailer.data(), trailer.size());
}

bool Writer::Put(const void* data, std::size_t count) {
  if (failed_) return false;
  crc_ = Crc32(crc_, data, count);
  // A failed sink write is sticky: every later Put, WriteData and Finish then fails.
  if (!sink_.Write(data, count)) failed_ = true;
  return !failed_;
}

}  // namespace bundle
