/*
 * Tests the calendar routes: the JSON they answer, the texts of their refusals, the .ics file they
 * write into the output folder, and the escaping and folding of .ics lines. Each request is built
 * by post with a body and, when asked, marked as cut at the size limit.
 */
#include "calendar/calendar_routes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "calendar/ics.h"
#include "host/app.h"
#include "host/http.h"
#include "tests/support/temp_home.h"

namespace {

Request post(std::string body, bool cut = false) {
  Request request;
  request.method = "POST";
  request.body = std::move(body);
  // A cut body must be refused as too long, even when the part received is whole JSON.
  request.bodyCut = cut;
  return request;
}

// p1's dates read; p2's year alone stays unread, so its text is answered back under unread.
const std::string kPeople =
    R"("people":[{"id":"p1","name":"אברהם","honor":"ז\"ל","dates":"1.1.1900 - 15.3.1985"},)"
    R"({"id":"p2","name":"שרה","honor":"","dates":"תר\"ס"}])";

TEST(CalendarRoute, AnswersTheYearsAnniversariesAndTheUnreadTexts) {
  App app;
  // No years are given, so the reply spans one year from the first day.
  auto reply = routeCalendar(app, post("{" + kPeople + R"(,"from":"2025-09-23"})"));
  ASSERT_TRUE(reply) << reply.error().text;
  // The first birthday of p1, born 1900, is 126 years; the body ends with a newline.
  EXPECT_EQ(reply->body,
            R"({"from":"2025-09-23","until":"2026-09-11","days":[)"
            R"({"id":"p1","name":"אברהם ז\"ל","occasion":"birthday","date":"2026-01-19","weekday":1,)"
            R"("hebrew":"א' בשבט תשפ\"ו","month":"שבט תשפ\"ו","years":126},)"
            R"({"id":"p1","name":"אברהם ז\"ל","occasion":"yahrzeit","date":"2026-03-11","weekday":3,)"
            R"("hebrew":"כ\"ב באדר תשפ\"ו","month":"אדר תשפ\"ו","years":41}],)"
            R"("unread":[{"id":"p2","dates":"תר\"ס"}]})"
            "\n");
}

TEST(CalendarRoute, RefusesWhatItCannotRead) {
  App app;
  struct Case {
    const char* why;
    std::string body;
    bool cut;
    const char* text;
  };
  // Each case breaks exactly one thing, and the texts show which check refused it: the body, the
  // list, the first day or the years, which must be a whole number from 1 to 10.
  const Case kCases[] = {
      {"body cut at the limit", "{" + kPeople + "}", true, "רשימת האנשים ארוכה מדי"},
      {"not JSON", "people", false, "רשימת האנשים לא תקינה"},
      {"no people", "{}", false, "רשימת האנשים לא תקינה"},
      {"people not a list", R"({"people":{}})", false, "רשימת האנשים לא תקינה"},
      {"a person not an object", R"({"people":["p1"]})", false, "רשימת האנשים לא תקינה"},
      {"a person without an id", R"({"people":[{"name":"x","dates":""}]})", false, "רשימת האנשים לא תקינה"},
      {"dates not text", R"({"people":[{"id":"a","dates":1985}]})", false, "רשימת האנשים לא תקינה"},
      {"a first day that does not exist", "{" + kPeople + R"(,"from":"2025-02-29"})", false, "תאריך לא תקין"},
      {"a first day written otherwise", "{" + kPeople + R"(,"from":"23.9.2025"})", false, "תאריך לא תקין"},
      {"no years", "{" + kPeople + R"(,"years":0})", false, "מספר השנים לא תקין"},
      {"too many years", "{" + kPeople + R"(,"years":11})", false, "מספר השנים לא תקין"},
      {"years with a fraction", "{" + kPeople + R"(,"years":1.5})", false, "מספר השנים לא תקין"},
  };
  for (const Case& c : kCases) {
    auto reply = routeCalendar(app, post(c.body, c.cut));
    ASSERT_FALSE(reply) << c.why;
    EXPECT_EQ(reply.error().text, c.text) << c.why;
  }
  // A tree id that is not a plain id is refused as a tree not found, so it never becomes part of a
  // path.
  auto file = routeCalendarFile(app, post("{" + kPeople + R"(,"tree":"../../etc/passwd"})"));
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().text, "העץ לא נמצא");
}

TEST(CalendarRoute, WritesTheFileIntoTheOutputFolder) {
  TempHome home;
  App app;
  // Without years, the file spans ten years, unlike the one year of the JSON reply.
  std::string body = "{" + kPeople + R"(,"tree":"0123456789abcdef","title":"משפחת כהן","from":"2025-09-23"})";
  auto reply = routeCalendarFile(app, post(body));
  ASSERT_TRUE(reply) << reply.error().text;
  // The file is named after the tree's title, not its id.
  std::filesystem::path file = home.outputFolder() / "משפחת כהן.ics";
  EXPECT_NE(reply->body.find("\"name\":\"משפחת כהן.ics\""), std::string::npos) << reply->body;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Ten years of one yahrzeit and one birthday.
  std::string ics = text.str();
  std::size_t events = 0;
  for (std::size_t at = ics.find("BEGIN:VEVENT"); at != std::string::npos; at = ics.find("BEGIN:VEVENT", at + 1))
    ++events;
  EXPECT_EQ(events, 20u);
  // Each event's UID holds the occasion, the Hebrew year, the person id and the tree id, which
  // keeps the ten yearly events of one person apart.
  EXPECT_NE(ics.find("UID:yahrzeit-5786-p1-0123456789abcdef@zorvandel\r\n"), std::string::npos);
  EXPECT_NE(ics.find("DTSTART;VALUE=DATE:20260311\r\n"), std::string::npos);
  // A second file does not overwrite the first.
  ASSERT_TRUE(routeCalendarFile(app, post(body)));
  // A name already taken gets " (2)" before the extension.
  EXPECT_TRUE(std::filesystem::exists(home.outputFolder() / "משפחת כהן (2).ics"));
}

TEST(Ics, FoldsLongLinesBetweenCharactersAndEscapesText) {
  std::string summary = "SUMMARY:" + calendar::icsEscaped("יארצייט · אברהם בן יצחק, מ\"ירושלים\"; ז\"ל\\ שורה\nשנייה");
  // Comma, semicolon and backslash are escaped with a backslash and a newline becomes \n; the
  // double quotes stay as they are.
  EXPECT_NE(summary.find("אברהם בן יצחק\\, מ\"ירושלים\"\\; ז\"ל\\\\ שורה\\nשנייה"), std::string::npos);
  std::string folded = calendar::icsFolded(summary);
  std::string unfolded;
  std::size_t start = 0;
  while (start < folded.size()) {
    std::size_t end = folded.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends in CRLF";
    std::string_view line(folded.data() + start, end - start);
    // 75 bytes, not characters: Hebrew letters take two bytes each in UTF-8.
    EXPECT_LE(line.size(), 75u);
    EXPECT_EQ(line.find('\n'), std::string_view::npos);
    if (start > 0) {
      // Every line after the first begins with one space, which unfolding drops.
      ASSERT_EQ(line.substr(0, 1), " ");
      line.remove_prefix(1);
    }
    // No line starts inside a character: its first byte is never a UTF-8 continuation byte.
    if (!line.empty()) EXPECT_NE(static_cast<unsigned char>(line[0]) & 0xC0, 0x80);
    unfolded += line;
    start = end + 2;
  }
  EXPECT_EQ(unfolded, summary);
  // A line short enough stays whole and still ends in CRLF.
  EXPECT_EQ(calendar::icsFolded("VERSION:2.0"), "VERSION:2.0\r\n");
}

}  // namespace
