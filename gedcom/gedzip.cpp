/*
 * Builds an uncompressed zip archive in memory. Each file gets a local header with its name and
 * raw bytes in `out`, while a matching central directory entry, holding that header's offset, is
 * built in a second buffer. Once every file is written, the directory is appended and closed by
 * the end record, which gives its size and offset. Sizes, counts and offsets are cast to 32 or 16
 * bits; no zip64 form is written.
 */
#include "gedcom/gedzip.h"

#include <array>
#include <cstdint>

namespace gedcom {
namespace {

// Table-driven reflected CRC-32 as zip requires; the table is built once on first use. An empty
// string gives 0, since the two inversions cancel.
std::uint32_t crc32(const std::string& bytes) {
  static const std::array<std::uint32_t, 256> kTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    return table;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Little-endian, low byte first: 0x1234 appends 0x34 then 0x12.
void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::string storedZip(const std::vector<ZipFile>& files) {
  std::string out, directory;
  constexpr std::uint32_t kUtf8Names = 1 << 11;
  constexpr std::uint32_t kDosDate = (46u << 9) | (1u << 5) | 1u;  // 1 January 2026, for every file
  for (const ZipFile& file : files) {
    auto offset = static_cast<std::uint32_t>(out.size());
    std::uint32_t crc = crc32(file.bytes);
    auto size = static_cast<std::uint32_t>(file.bytes.size());
    // Shared so the local header and directory entry carry identical fields; compressed and
    // uncompressed sizes match because nothing is deflated.
    auto fields = [&](std::string& to) {
      put16(to, 20);          // version needed: 2.0
      put16(to, kUtf8Names);  // names in UTF-8
      put16(to, 0);           // stored
      put16(to, 0);           // time
      put16(to, kDosDate);
      put32(to, crc);
      put32(to, size);
      put32(to, size);
      put16(to, static_cast<std::uint32_t>(file.name.size()));
      put16(to, 0);           // no extra field
    };
    put32(out, 0x04034B50);
    fields(out);
    out += file.name;
    out += file.bytes;
    put32(directory, 0x02014B50);
    put16(directory, 20);     // made by: 2.0
    fields(directory);
    put16(directory, 0);      // no comment
    put16(directory, 0);      // disk
    put16(directory, 0);      // internal attributes
    put32(directory, 0);      // external attributes
    put32(directory, offset);
    directory += file.name;
  }
  // Taken before the directory is appended, so it points at the directory's first byte.
  auto directoryAt = static_cast<std::uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054B50);
  // Disk numbers zero: a single-disk archive, whose two entry counts are equal.
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(files.size()));
  put16(out, static_cast<std::uint32_t>(files.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directoryAt);
  put16(out, 0);
  return out;
}

}  // namespace gedcom
