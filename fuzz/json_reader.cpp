// The JSON reader on any bytes: the first value, whole documents, small objects and their fields,
// and whether a text is one JSON document, against Boost.JSON's parser (which the host used to
// read with) wherever that parser's rules are the host's.
#include <boost/json/src.hpp>

#include "fuzz/check.h"
#include "host/json_read.h"

namespace {

// Boost.JSON refuses an escaped half of a surrogate pair, and may refuse an exponent too long for
// an integer; the host reads both. Texts with either are not compared.
bool boostDiffers(std::string_view text) {
  for (std::size_t at = text.find("\\u"); at != std::string_view::npos; at = text.find("\\u", at + 1)) {
    if (at + 2 < text.size() && (text[at + 2] == 'd' || text[at + 2] == 'D')) return true;
  }
  std::size_t digits = 0;
  for (char c : text) {
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    if (digits > 9) return true;
  }
  return false;
}

bool boostReads(std::string_view text) {
  boost::json::parse_options options;
  options.max_depth = json::kMaxDepth;
  options.allow_invalid_utf8 = true;
  boost::json::error_code ec;
  boost::json::monotonic_resource memory;
  (void)boost::json::parse(boost::json::string_view(text.data(), text.size()), ec, &memory, options);
  return !ec;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  std::string_view text = bytesOf(data, size);
  auto length = json::firstValueLength(text);
  if (length) {
    CHECK(*length <= text.size());
    CHECK(json::checkDocument(text.substr(0, *length)).ok());  // the first value alone is one document
  }
  if (!boostDiffers(text)) CHECK(json::checkDocument(text).ok() == boostReads(text));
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
