#include "calendar/hebdate_route.h"

#include <gtest/gtest.h>

#include <string>

#include "host/app.h"
#include "host/http.h"

namespace {

const std::string kBadDate = "תאריך לא תקין";

Request post(std::string body, bool cut = false) {
  Request request;
  request.method = "POST";
  request.path = "/api/hebdate";
  request.body = std::move(body);
  request.bodyCut = cut;
  return request;
}

class HebdateRoute : public ::testing::Test {
 protected:
  // The reply body for a body that must convert; "" after a recorded failure.
  std::string converted(const Request& request) {
    Result<Reply> reply = routeHebdate(app_, request);
    if (!reply) {
      ADD_FAILURE() << "failed: " << reply.error().text;
      return "";
    }
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->contentType, "application/json");
    return reply->body;
  }
  // The failure text for a body that must be refused; "" after a recorded success.
  std::string refused(const Request& request) {
    Result<Reply> reply = routeHebdate(app_, request);
    if (reply) {
      ADD_FAILURE() << "answered: " << reply->body;
      return "";
    }
    return reply.error().text;
  }

  App app_;
};

TEST_F(HebdateRoute, AnswersTheHebrewDateText) {
  EXPECT_EQ(converted(post(R"({"date":"1985-03-15"})")), "{\"hebrew\":\"כ\\\"ב באדר תשמ\\\"ה\"}\n");
  EXPECT_EQ(converted(post(R"({"date":"2024-03-24"})")), "{\"hebrew\":\"י\\\"ד באדר ב' תשפ\\\"ד\"}\n");
}

TEST_F(HebdateRoute, ReadsTheBodyAsASmallObject) {
  const std::string kAnswer = "{\"hebrew\":\"כ\\\"ב באדר תשמ\\\"ה\"}\n";
  const char* kBodies[] = {
      R"( {"date":"1985-03-15"} )",
      R"({"DATE":"1985-03-15"})",                          // key in another letter case
      R"({"date":"2000-01-01","date":"1985-03-15"})",       // the last occurrence counts
      R"({"other":[1,{"date":"x"}],"date":"1985-03-15"})",  // unknown keys ignored
      R"({"date":"1985-03-15"} trailing bytes, not JSON)",  // after the object: ignored
      R"({"date":"1985\u002d03-15"})",                      // escapes decoded first
  };
  for (const char* body : kBodies) EXPECT_EQ(converted(post(body)), kAnswer) << body;
}

TEST_F(HebdateRoute, RefusesDatesThatAreNotExactlyYearMonthDay) {
  const char* kBodies[] = {
      R"({"date":"1985-3-15"})",        // one-digit month
      R"({"date":"1985-03-5"})",        // one-digit day
      R"({"date":"2023-02-29"})",       // not a leap year
      R"({"date":"1900-02-29"})",       // a century year that is not a leap year
      R"({"date":"1985-04-31"})",       // April has 30 days
      R"({"date":"1985-13-01"})",
      R"({"date":"1985-00-10"})",
      R"({"date":"1985-03-00"})",
      R"({"date":"1985-03-15x"})",      // trailing text
      R"({"date":"1985-03-15 "})",
      R"({"date":" 1985-03-15"})",
      R"({"date":"1985/03/15"})",
      R"({"date":"15.03.1985"})",
      R"({"date":"10000-01-01"})",      // five-digit year
      R"({"date":"+985-03-15"})",
      R"({"date":"1985-03-1\u0000"})",
      R"({"date":""})",
      R"({"date":19850315})",           // not text
      R"({"date":null})",
      R"({"day":"1985-03-15"})",
      R"({})",
      R"(null)",
      R"(["1985-03-15"])",
      R"("1985-03-15")",
      R"({"date":"1985-03-15")",        // the object never ends
      "not json",
      "",
  };
  for (const char* body : kBodies) EXPECT_EQ(refused(post(body)), kBadDate) << body;
}

TEST_F(HebdateRoute, AcceptsTheWholeCivilRangeAndLeapDays) {
  const char* kBodies[] = {
      R"({"date":"0000-01-01"})", R"({"date":"0000-02-29"})", R"({"date":"2000-02-29"})",
      R"({"date":"2024-02-29"})", R"({"date":"9999-12-31"})",
  };
  for (const char* body : kBodies) EXPECT_NE(converted(post(body)), "") << body;
  EXPECT_EQ(converted(post(R"({"date":"0001-01-01"})")), "{\"hebrew\":\"י\\\"ח בטבת תשס\\\"א\"}\n");
}

// What the server hands over when a body runs past 4,096 bytes: its first 4,096 bytes, marked cut.
Request cutAt4096(std::string body) {
  bool cut = body.size() > limits::kSmall;
  if (cut) body.resize(limits::kSmall);
  return post(std::move(body), cut);
}

TEST_F(HebdateRoute, TheObjectMustEndWithinTheFirst4096Bytes) {
  const std::string head = R"({"date":"1985-03-15","pad":")";
  const std::string tail = R"("})";
  // Padded so that the closing brace is byte 4,096: read whole, whatever follows.
  std::string fits = head + std::string(limits::kSmall - head.size() - tail.size(), 'x') + tail;
  ASSERT_EQ(fits.size(), limits::kSmall);
  EXPECT_NE(converted(cutAt4096(fits)), "");
  EXPECT_NE(converted(cutAt4096(fits + std::string(10000, ' '))), "");
  // One byte more and the object ends past the limit, even though `date` itself came early.
  std::string longer = head + std::string(limits::kSmall - head.size() - tail.size() + 1, 'x') + tail;
  EXPECT_EQ(refused(cutAt4096(longer)), kBadDate);
}

}  // namespace
