// The JSON reader on any bytes: the first value, whole documents, small objects and their fields.
#include "fuzz/check.h"
#include "host/json_read.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  std::string_view text = bytesOf(data, size);
  auto length = json::firstValueLength(text);
  if (length) {
    CHECK(*length <= text.size());
    CHECK(json::checkDocument(text.substr(0, *length)).ok());  // the first value alone is one document
  }
  for (auto read : {json::readSmallObject(text), json::readDocumentObject(text)}) {
    if (!read) continue;
    for (auto key : {"id", "title", "w", "people", "modified", "prefs"}) {
      (void)read->text(key);
      (void)read->number(key);
      (void)read->integer(key);
      auto raw = read->raw(key);
      if (!raw) continue;
      CHECK(json::checkDocument(*raw).ok());
      if (json::kindOf(*raw) == json::Kind::Object) (void)json::membersOf(*raw);
      if (json::kindOf(*raw) == json::Kind::Array) (void)json::elementsOf(*raw);
      if (json::kindOf(*raw) == json::Kind::String) (void)json::decodeString(*raw);
    }
  }
  return 0;
}
