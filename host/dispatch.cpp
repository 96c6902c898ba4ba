/*
 * Takes a request from its header to a reply. admit checks the Host, redirects unclean paths,
 * picks the route and applies the API guard; answer then runs the chosen handler. answer relies on
 * the route admit picked, so admit comes first.
 */
#include "host/dispatch.h"

#include <mutex>

#include "host/app.h"

std::string cleanPath(std::string_view path) {
  // A target without its leading slash ("a//b") is cleaned like any other, so its one redirect
  // already names the clean path.
  if (path.empty() || path[0] != '/') return cleanPath("/" + std::string(path));
  // Example: "/a//b/./../c/" gives segment a, then b, skips ".", drops b for "..", adds c and
  // skips the empty last segment. The trailing slash is restored, giving "/a/c/".
  std::vector<std::string_view> segments;
  std::size_t at = 1;
  for (;;) {
    std::size_t end = path.find('/', at);
    std::string_view segment = path.substr(at, end == std::string_view::npos ? end : end - at);
    // ".." at the top is dropped, so the result never climbs above "/".
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  std::string clean;
  for (auto segment : segments) {
    clean += '/';
    clean += segment;
  }
  // A trailing slash is part of the path, so it stays.
  if (clean.empty() || (path.back() == '/' && !clean.ends_with('/'))) clean += '/';
  return clean;
}

bool sameToken(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i)
    difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  return difference == 0;
}

Admission admit(App& app, const std::vector<Route>& table, const RequestHead& head) {
  Admission admission;
  bool knownHost = false;
  // The Host is checked before anything else, so a foreign name gets 403 even for a path that
  // would redirect.
  for (auto host : kHosts) knownHost = knownHost || head.host == host;
  if (!knownHost) {
    admission.refusal = errorReply(403, "forbidden");
    return admission;
  }

  Request& request = admission.request;
  request.method = head.method;
  request.token = head.token;
  std::string_view target = head.target;
  auto question = target.find('?');
  std::string_view path = target.substr(0, question);
  if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));

  std::string clean = cleanPath(path);
  // The redirect keeps the query text as sent; only the path changes.
  if (clean != path) {
    Reply moved;
    moved.status = 301;
    std::string location = clean;
    if (question != std::string_view::npos) location += "?" + request.query;
    moved.headers = {{"Location", location}};
    admission.refusal = std::move(moved);
    return admission;
  }
  request.path = clean;

  // The table must not be empty. The loop does not stop at a match, so of two routes with one path
  // the later wins.
  admission.route = &table.front();  // "/" answers every path that is not in the table
  for (const auto& route : table)
    if (route.path == clean) admission.route = &route;

  if (admission.route->guard == Guard::Api) {
    // The token is checked before the method, so a caller without it gets 403 whatever its method.
    if (!sameToken(head.token, app.token)) {
      admission.refusal = errorReply(403, "forbidden");
    } else if (head.method != "POST") {
      admission.refusal = errorReply(405, "method");
    } else {
      // Only an admitted API call counts as contact; pages and refusals leave the idle clock
      // alone.
      std::lock_guard lock(app.mu);
      app.ping = std::chrono::steady_clock::now();
    }
  }
  return admission;
}

Reply answer(App& app, const Route& route, const Request& request) {
  auto result = route.handle(app, request);
  if (!result) return failReply(result.error());
  return std::move(*result);
}
