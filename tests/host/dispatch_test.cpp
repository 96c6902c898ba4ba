/*
 * Tests the request gate of the local host. admit checks the Host header, the token and the method
 * against a route's guard, and returns either a refusal or a matched route with its request;
 * answer then runs the handler and adds the reply's headers. The fixture sets a 48-character token
 * and a zeroed ping time, then builds a four-route table whose handlers return a page, JSON or a
 * Fail. run chains admit and answer as a server would, so each test sees only the final Reply.
 */
#include <gtest/gtest.h>

#include "host/app.h"
#include "host/dispatch.h"

namespace {

// One letter repeated, so tokens one short, one long or with one letter changed are easy to build
// from it.
const std::string kToken(48, 'a');

struct DispatchTest : ::testing::Test {
  DispatchTest() {
    app.token = kToken;
    // A zero time point stands for "not stamped", so a test can tell whether a guarded request
    // updated app.ping.
    app.ping = std::chrono::steady_clock::time_point{};
    table = {
        {"/", Guard::None, 0, [](App&, const Request& r) -> Result<Reply> {
           // The handler checks the path itself and gives the same 404 text the tests expect for
           // unknown paths.
           if (r.path != "/") return errorReply(404, "404 page not found");
           return pageReply("page");
         }},
        {"/print", Guard::None, 0, [](App&, const Request&) -> Result<Reply> { return pageReply("print"); }},
        {"/api/ping", Guard::Api, 0, [](App&, const Request&) -> Result<Reply> { return jsonReply("true"); }},
        {"/api/fail", Guard::Api, 0, [](App&, const Request&) -> Result<Reply> { return Fail{"העץ לא נמצא"}; }},
    };
  }

  Reply run(RequestHead head) {
    auto admission = admit(app, table, head);
    // A refusal ends the request before any handler runs; otherwise the route is dereferenced,
    // relying on admit to have set one.
    if (admission.refusal) return *admission.refusal;
    return answer(app, *admission.route, admission.request);
  }

  RequestHead post(std::string target, std::string token) {
    return {"POST", std::move(target), "127.0.0.1:47827", std::move(token)};
  }

  App app;
  std::vector<Route> table;
};

// The token is checked before the method: a bad token gets 403 even on GET, and only the right
// token reaches the 405 for GET or for a lower-case post.
TEST_F(DispatchTest, GuardRefusesTokenBeforeMethodAndStampsOnlyWhenPassed) {
  struct Case { std::string method, token; int status; const char* body; bool stamped; };
  const Case cases[] = {
      {"POST", "", 403, "forbidden\n", false},
      {"GET", "", 403, "forbidden\n", false},
      {"POST", kToken.substr(0, 47), 403, "forbidden\n", false},  // a prefix, one short
      {"POST", kToken + "a", 403, "forbidden\n", false},          // one long
      {"POST", std::string(47, 'a') + "b", 403, "forbidden\n", false},
      {"GET", kToken, 405, "method\n", false},
      {"post", kToken, 405, "method\n", false},
      {"POST", kToken, 200, "true\n", true},
  };
  for (const auto& c : cases) {
    // Reset for each case, so stamping is judged on this request alone.
    app.ping = {};
    Reply reply = run({c.method, "/api/ping", "127.0.0.1:47827", c.token});
    EXPECT_EQ(reply.status, c.status) << c.method << " " << c.token;
    EXPECT_EQ(reply.body, c.body);
    EXPECT_EQ(app.ping != std::chrono::steady_clock::time_point{}, c.stamped);
  }
}

TEST_F(DispatchTest, ForeignHostIsRefusedBeforeAnythingElse) {
  // Every target is refused here, including an unclean one that would otherwise redirect and a
  // guarded one with a valid token, so the host check comes before path cleaning and before the
  // guard.
  for (const char* host : {"evil.example:47827", "127.0.0.1", "localhost", "127.0.0.1:80", ""}) {
    for (const char* target : {"/", "//print", "/api/ping"}) {
      Reply reply = run({"POST", target, host, kToken});
      EXPECT_EQ(reply.status, 403) << host << target;
      EXPECT_EQ(reply.body, "forbidden\n");
    }
  }
  // localhost on the right port passes, and an unguarded GET needs no token.
  EXPECT_EQ(run({"GET", "/", "localhost:47827", ""}).status, 200);
}

TEST_F(DispatchTest, RepliesCarryTheirHeaders) {
  Reply page = run({"GET", "/", "127.0.0.1:47827", ""});
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  std::vector<std::pair<std::string, std::string>> pageHeaders = {{"Cache-Control", "no-store"},
                                                                   {"X-Frame-Options", "SAMEORIGIN"}};
  EXPECT_EQ(page.headers, pageHeaders);

  Reply json = run(post("/api/ping", kToken));
  EXPECT_EQ(json.contentType, "application/json");
  EXPECT_TRUE(json.headers.empty());

  // A Fail becomes a 400 plain-text reply whose body is its message plus a newline, with nosniff
  // as its only header.
  Reply failed = run(post("/api/fail", kToken));
  EXPECT_EQ(failed.status, 400);
  EXPECT_EQ(failed.body, "העץ לא נמצא\n");
  EXPECT_EQ(failed.contentType, "text/plain; charset=utf-8");
  std::vector<std::pair<std::string, std::string>> errorHeaders = {{"X-Content-Type-Options", "nosniff"}};
  EXPECT_EQ(failed.headers, errorHeaders);
}

TEST_F(DispatchTest, UncleanPathsRedirectAndUnknownPathsAre404) {
  struct Case { const char* target; int status; const char* location; };
  const Case cases[] = {
      {"//print?k=abc", 301, "/print?k=abc"},
      {"/api/./ping", 301, "/api/ping"},
      {"/api/x/../ping", 301, "/api/ping"},
      {"/a//b/", 301, "/a/b/"},
      {"/..", 301, "/"},
      {"/print?k=1", 200, nullptr},
      {"/index.html", 404, nullptr},
      {"/api/ping/", 404, nullptr},
      {"/api/unknown", 404, nullptr},
  };
  for (const auto& c : cases) {
    Reply reply = run({"GET", c.target, "127.0.0.1:47827", kToken});
    EXPECT_EQ(reply.status, c.status) << c.target;
    if (c.location) {
      // A redirect carries exactly one header, which holds its location.
      ASSERT_EQ(reply.headers.size(), 1u);
      EXPECT_EQ(reply.headers[0].second, c.location);
    }
    if (c.status == 404) EXPECT_EQ(reply.body, "404 page not found\n");
  }
}

// cleanPath collapses repeated slashes, drops "." segments, and resolves ".." against the previous
// segment without climbing above the root. It keeps a trailing slash the input had and adds a
// leading one when it is missing.
TEST(CleanPath, MatchesTheLexicalRules) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {{"/", "/"}, {"/a/b", "/a/b"}, {"/a/b/", "/a/b/"}, {"//", "/"},
                        {"/a/./b", "/a/b"}, {"/a/b/..", "/a"}, {"/a/b/../", "/a/"}, {"/../../x", "/x"},
                        // without the leading slash: cleaned all the same, so one redirect does
                        {"a//b", "/a/b"}, {"", "/"}, {"./x/../y/", "/y/"}, {"..", "/"}};
  for (const auto& c : cases) EXPECT_EQ(cleanPath(c.in), c.out) << c.in;
}

}  // namespace
