#pragma once
// From a request's header to a reply: the Host check, path cleaning, route lookup, the API guard
// and the handler. The server reads a body only after `admit` has let the request through.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/http.h"

// The only addresses the page is served under. Any other Host is a foreign site that made its own
// name point at the loopback address, and must not read the token from the page.
inline constexpr std::string_view kHosts[] = {"127.0.0.1:47827", "localhost:47827"};

struct RequestHead {
  std::string method;
  std::string target;  // path and query as sent
  std::string host;    // the Host header
  std::string token;   // the X-Token header
};

// The clean form of a path: no doubled slash, no "." or ".." segment. The same text when clean.
std::string cleanPath(std::string_view path);

struct Admission {
  std::optional<Reply> refusal;  // answered at once: 403, 405 or 301
  const Route* route = nullptr;  // otherwise the route that takes the request
  Request request;               // method, path, query and token filled; body still to read
};

// Decides from the header alone; stamps the last-contact time when the API guard lets a call in.
Admission admit(App& app, const std::vector<Route>& table, const RequestHead& head);

// Runs the route's handler; a failure becomes the 400 reply carrying its text.
Reply answer(App& app, const Route& route, const Request& request);

// Compares in time that depends only on the lengths, so the token cannot be guessed byte by byte.
bool sameToken(std::string_view given, std::string_view expected);
