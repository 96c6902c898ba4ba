#pragma once
// Requests and replies as plain records, so that route handlers know nothing of the HTTP library.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/result.h"

struct App;

struct Request {
  std::string method;  // as sent, e.g. "POST"
  std::string path;    // the clean path, without the query
  std::string query;   // the text after "?", without it
  std::string token;   // the X-Token header, "" when missing
  std::string body;    // at most the route's body limit
  bool bodyCut = false;  // the body went on past the limit (or broke off): `body` is only its start
};

struct Reply {
  int status = 200;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
  std::string body;
};

// JSON reply: status 200, the value in compact form and a line feed.
Reply jsonReply(std::string json);
// Page reply: status 200, an HTML page that is never cached or framed by another site.
Reply pageReply(std::string html);
// Error reply: the status and the message with a line feed, as plain text.
Reply errorReply(int status, std::string_view text);

// The value of query parameter `name` ("" when absent), percent-decoded.
std::string queryParam(std::string_view query, std::string_view name);

enum class Guard { None, Api };

using Handler = std::function<Result<Reply>(App&, const Request&)>;

struct Route {
  std::string path;
  Guard guard;
  std::size_t bodyLimit;  // 0: the body is not read
  Handler handle;
};

namespace limits {
constexpr std::size_t kSmall = 4096;
constexpr std::size_t kPrefs = 65536;
constexpr std::size_t kDocument = 41943040;
constexpr std::size_t kPrintJob = 42991616;
constexpr std::size_t kPicture = 209715200;
// A GEDCOM file: a genealogy service's export of a large family reaches hundreds of megabytes, and
// its reader holds the file once and reads it a record at a time.
constexpr std::size_t kGedcom = 536870912;
}  // namespace limits

// The reply to a failed handler: 400 with the failure's text.
inline Reply failReply(const Fail& fail) { return errorReply(400, fail.text); }
