// The JSON writer read back: any text written as a string reads back as the text (made valid
// UTF-8), any double written as a number reads back as the same double, and a rewritten
// document is already in the form a second rewrite gives.
#include <cmath>
#include <cstring>

#include "fuzz/check.h"
#include "host/json_read.h"
#include "host/json_write.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  std::string_view text = bytesOf(data, size);
  std::string quoted = json::quoted(text);
  CHECK(json::checkDocument(quoted).ok());
  CHECK(json::decodeString(quoted) == json::validUtf8(std::string(text)));
  CHECK(quoted.find_first_of("<>&") == std::string::npos);

  if (size >= sizeof(double)) {
    double number;
    std::memcpy(&number, data, sizeof number);
    if (std::isfinite(number)) {
      std::string written;
      json::appendNumber(written, number);
      auto back = json::readDouble(written);
      CHECK(back && *back == number && std::signbit(*back) == std::signbit(number));
    }
  }

  std::string once;
  if (json::appendRewritten(once, text, true)) {
    std::string twice;
    CHECK(json::appendRewritten(twice, once, true));
    CHECK(twice == once);
    CHECK(json::compact(once) == once);
  }
  return 0;
}
