/*
 * Builds the three kinds of reply and reads query parameters from a raw query string, decoding
 * percent escapes and plus signs.
 */
#include "host/http.h"

Reply jsonReply(std::string json) {
  Reply reply;
  reply.contentType = "application/json";
  reply.body = std::move(json);
  reply.body += '\n';
  return reply;
}

Reply pageReply(std::string html) {
  Reply reply;
  reply.contentType = "text/html; charset=utf-8";
  reply.headers = {{"Cache-Control", "no-store"}, {"X-Frame-Options", "SAMEORIGIN"}};
  reply.body = std::move(html);
  return reply;
}

Reply errorReply(int status, std::string_view text) {
  Reply reply;
  reply.status = status;
  reply.contentType = "text/plain; charset=utf-8";
  reply.headers = {{"X-Content-Type-Options", "nosniff"}};
  reply.body = std::string(text) + "\n";
  return reply;
}

namespace {

// -1 marks a character that is not a hex digit.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '+' stands for a space; a '%' not followed by two hex digits is kept as it stands, so
    // "%zz" stays "%zz".
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      // Example: "%41" gives 4 * 16 + 1 = 65.
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string queryParam(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    auto end = query.find('&');
    std::string_view pair = query.substr(0, end);
    auto equals = pair.find('=');
    // Names are compared after decoding, and the first matching pair wins; a bare name without '='
    // gives "". Example: in "q=a%20b&x=1", name "q" gives "a b".
    if (percentDecoded(pair.substr(0, equals)) == name)
      return equals == std::string_view::npos ? "" : percentDecoded(pair.substr(equals + 1));
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return "";
}
