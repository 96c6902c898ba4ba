#include "host/pages.h"

#include "host/assets.h"
#include "host/json_write.h"

namespace {

void replaceAll(std::string& text, std::string_view word, std::string_view value) {
  std::string out;
  out.reserve(text.size() + value.size());
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(word, from)) != std::string::npos; from = at + word.size()) {
    out.append(text, from, at - from);
    out.append(value);
  }
  out.append(text, from);
  text = std::move(out);
}

// The Base64 forms are made once; the editor page carries the emblem three times.
const std::string& emblemAddress() {
  static const std::string address = "data:image/png;base64," + base64(asset("emblem.png"));
  return address;
}

const std::string& logoAddress() {
  static const std::string address = "data:image/webp;base64," + base64(asset("logo.webp"));
  return address;
}

}  // namespace

// The Latin names stand between isolates (LRI ... PDI): in a right-to-left line the quotation
// marks and the dot between them would otherwise join the Latin run and print out of place.
std::string creditLine() {
  return "Zorvandel נוצר בחינם בתוכנה של \"\u2066Velmarin\u2069\" · \u2066" + std::string(kMakerHost) + "\u2069";
}

std::string fill(std::string_view templateText, std::string_view token) {
  std::string text(templateText);
  // The scripts go in first: the token and the credit line live inside the editor script.
  replaceAll(text, "__TREEJS__", asset("tree.js"));
  replaceAll(text, "__APPJS__", asset("editor.js"));
  replaceAll(text, "__TOKEN__", token);
  replaceAll(text, "__EMBLEM__", emblemAddress());
  replaceAll(text, "__LOGO__", logoAddress());
  replaceAll(text, "__CREDITJSON__", json::quoted(creditLine()));
  replaceAll(text, "__TITLE__", kProductName);
  replaceAll(text, "__VERSION__", kVersion);
  return text;
}

std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                 (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}
