// A relative's exchange file rewritten for import: the result is one JSON object in the host's
// normal form, so rewriting it again changes nothing (two equal keys, unsorted keys or a number
// not in its shortest form would).
#include "fuzz/check.h"
#include "host/json_read.h"
#include "store/exchange.h"
#include "store/tree_head.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  auto text = importedText(bytesOf(data, size), "0123456789abcdef", 1734000000000);
  if (!text) return 0;
  CHECK(json::checkDocument(*text).ok());
  CHECK(json::kindOf(*text) == json::Kind::Object);
  auto again = importedText(*text, "0123456789abcdef", 1734000000000);
  CHECK(again && *again == *text);
  (void)headOf(*text);
  return 0;
}
