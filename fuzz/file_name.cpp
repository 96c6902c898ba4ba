// A tree's title made into a file name: never empty, valid UTF-8, at most 60 code points, and
// free of the characters no file system accepts.
#include "fuzz/check.h"
#include "host/json_read.h"
#include "host/utf8.h"
#include "output/file_names.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  std::string name = fileName(bytesOf(data, size));
  CHECK(!name.empty());
  CHECK(json::validUtf8(name) == name);
  std::size_t codePoints = 0;
  for (std::size_t i = 0; i < name.size(); i += decodeUtf8(name, i).length) {
    char32_t c = decodeUtf8(name, i).code;
    CHECK(c >= 0x20 && std::u32string_view(U"<>:\"/\\|?*").find(c) == std::u32string_view::npos);
    ++codePoints;
  }
  CHECK(codePoints <= 60);
  CHECK(name.front() != ' ' && name.front() != '.');
  return 0;
}
