/*
 * Tests how print jobs are read, written back as a script literal and served. readPrint parses a
 * posted JSON body into a PrintJob and checks the drawing, page size, margin and poster grid.
 * printJobScript writes a job as a JSON object that can sit inside a script element, and
 * fillPrintPage puts that object into the first placeholder of a page. The PrintRoutes fixture
 * posts jobs to routePrint, which keeps the last accepted job in the App, and then loads /print.
 * That page shows the job only for the App's token or for the key of a PrintKey that still exists.
 */
#include "output/print_job.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/app.h"
#include "host/json_read.h"
#include "output/output_routes.h"
#include "output/print_key.h"

namespace {

// The two error texts readPrint gives in the first test: kTooBig for a body that does not parse as
// the expected object, and kBadSize for a parsed job whose page or drawing is refused.
const std::string kTooBig = "הציור גדול מדי";
const std::string kBadSize = "גודל דף לא תקין";

// Builds a job body with margin 8 and a fixed title. svgJson, w and h are pasted in raw, so
// callers pass quoted text or any other JSON value.
std::string jobBody(const std::string& svgJson, const std::string& w, const std::string& h) {
  return "{\"svg\":" + svgJson + ",\"w\":" + w + ",\"h\":" + h + ",\"margin\":8,\"title\":\"כהן\"}";
}

struct ReadCase {
  std::string body;
  std::string failure;  // "" when the job is accepted
  const char* why;
};

TEST(ReadPrint, AcceptsOrRefusesJobs) {
  const std::string svg = "\"<svg viewBox='0 0 10 10'></svg>\"";
  // Width and height must each lie from 50 to 2000 inclusive. After leading white space, the
  // drawing must start with the four small letters <svg. Any margin passes when there is no grid,
  // keys match in any letter case, and text after the object is ignored. Wrong JSON types and
  // numbers beyond a double's range count as too big, while numbers too small for a double read as
  // zero.
  const ReadCase cases[] = {
      {jobBody(svg, "297", "420"), "", "A3 portrait"},
      {jobBody(svg, "50", "2000"), "", "both limits are inclusive"},
      {jobBody(svg, "2000", "50"), "", "both limits are inclusive, turned"},
      {jobBody(svg, "49.999", "420"), kBadSize, "width just below 50"},
      {jobBody(svg, "297", "2000.001"), kBadSize, "height just above 2000"},
      {jobBody(svg, "0", "0"), kBadSize, "no size"},
      {jobBody(svg, "-297", "420"), kBadSize, "negative width"},
      {jobBody("\" \\n\\t <svg></svg> \"", "297", "420"), "", "white space before the tag"},
      {jobBody("\"<SVG></SVG>\"", "297", "420"), kBadSize, "tag in capitals"},
      {jobBody("\"<?xml version='1.0'?><svg></svg>\"", "297", "420"), kBadSize, "XML declaration"},
      {jobBody("\"\"", "297", "420"), kBadSize, "no drawing"},
      {jobBody("\"<svgx\"", "297", "420"), "", "only the four characters are compared"},
      {"{\"svg\":\"<svg></svg>\",\"w\":297,\"h\":420}", "", "margin and title missing"},
      {"{\"svg\":\"<svg></svg>\",\"w\":297,\"h\":420,\"margin\":-5,\"title\":null}", "", "any margin"},
      {"{\"SVG\":\"<svg></svg>\",\"W\":297,\"H\":420}", "", "keys in another letter case"},
      {jobBody(svg, "297", "420") + " trailing bytes", "", "text after the object is ignored"},
      {"null", kBadSize, "null reads as an empty job"},
      {"", kTooBig, "empty body"},
      {"not json", kTooBig, "not JSON"},
      {"{\"svg\":\"<svg></svg>\",\"w\":297,\"h\":4", kTooBig, "body cut off by the limit"},
      {"[1,2]", kTooBig, "not an object"},
      {jobBody(svg, "\"297\"", "420"), kTooBig, "width as text"},
      {jobBody("42", "297", "420"), kTooBig, "drawing as a number"},
      {jobBody(svg, "297", "1e400"), kTooBig, "a number out of range"},
      {"{\"svg\":\"<svg></svg>\",\"w\":297,\"h\":420,\"title\":7}", kTooBig, "title as a number"},
      {"{\"svg\":\"<svg></svg>\",\"w\":297,\"h\":420,\"margin\":1e-400}", "", "a margin too small for a double is 0"},
      {jobBody(svg, "297", "-1e-400"), kBadSize, "a height too small for a double is 0, not too big"},
  };
  // An empty failure text means the job must be accepted. The error text is printed only when
  // there is one.
  for (const auto& c : cases) {
    auto job = readPrint(c.body);
    if (c.failure.empty()) {
      EXPECT_TRUE(job.ok()) << c.why << ": " << (job ? "" : job.error().text);
    } else {
      ASSERT_FALSE(job.ok()) << c.why;
      EXPECT_EQ(job.error().text, c.failure) << c.why;
    }
  }
}

// White space is trimmed at both ends of the drawing, and numbers keep their fractions.
TEST(ReadPrint, KeepsTheFieldsWithTheDrawingTrimmed) {
  auto job = readPrint(
      "{\"svg\":\"\\n  <svg><text>a</text></svg>\\n\",\"w\":420.5,\"h\":297,\"margin\":8,"
      "\"title\":\"משפחת כהן\"}");
  ASSERT_TRUE(job.ok());
  EXPECT_EQ(job->svg, "<svg><text>a</text></svg>");
  EXPECT_EQ(job->w, 420.5);
  EXPECT_EQ(job->h, 297);
  EXPECT_EQ(job->margin, 8);
  EXPECT_EQ(job->title, "משפחת כהן");
}

// Like jobBody, but with a margin and a poster grid of cols by rows, each pasted in raw.
std::string posterBody(const std::string& w, const std::string& h, const std::string& margin,
                       const std::string& cols, const std::string& rows) {
  return "{\"svg\":\"<svg></svg>\",\"w\":" + w + ",\"h\":" + h + ",\"margin\":" + margin +
         ",\"title\":\"כהן\",\"cols\":" + cols + ",\"rows\":" + rows + "}";
}

TEST(ReadPrint, PostersTakeTheirGridOnlyOnHomePrinterSheets) {
  const std::string kBadGrid = "חלוקת הפוסטר לדפים לא תקינה";
  const std::string kBadMargin = "שולי הדף לא תקינים";
  // A grid is allowed only on A4 or A3 sheets, in either orientation. Cols and rows must be whole
  // numbers from 1 to 8 and not both 1, and the margin must be from 5 to 20. Zero or null for both
  // means one sheet. The general page limits are checked before the poster rules, so a height of
  // 2001 gives kBadSize, not a grid error.
  const ReadCase cases[] = {
      {posterBody("210", "297", "10", "3", "4"), "", "A4 portrait, 3 by 4"},
      {posterBody("297", "210", "10", "1", "2"), "", "A4 landscape, the smallest grid"},
      {posterBody("420", "297", "10", "8", "8"), "", "A3 landscape, the largest grid"},
      {posterBody("297", "420", "5", "2", "1"), "", "the narrowest margin"},
      {posterBody("297", "420", "20", "2", "1"), "", "the widest margin"},
      {posterBody("210", "297", "10", "0", "0"), "", "no grid: one sheet"},
      {posterBody("210", "297", "10", "null", "null"), "", "null grid: one sheet"},
      {posterBody("210", "297", "10", "1", "1"), kBadGrid, "one sheet is no poster"},
      {posterBody("210", "297", "10", "9", "2"), kBadGrid, "nine columns"},
      {posterBody("210", "297", "10", "2", "9"), kBadGrid, "nine rows"},
      {posterBody("210", "297", "10", "3", "0"), kBadGrid, "columns without rows"},
      {posterBody("210", "297", "10", "0", "3"), kBadGrid, "rows without columns"},
      {posterBody("210", "297", "10", "-2", "-2"), kBadGrid, "negative grid"},
      {posterBody("210", "297", "10", "2.5", "2"), kBadGrid, "half a column"},
      {posterBody("210", "297", "10", "1e9", "2"), kBadGrid, "a huge grid"},
      {posterBody("210", "297", "10", "\"3\"", "2"), kTooBig, "grid as text"},
      {posterBody("594", "420", "10", "2", "2"), kBadSize, "A2 sheets are printed whole"},
      {posterBody("215.9", "279.4", "10", "2", "2"), kBadSize, "a sheet of another size"},
      {posterBody("210", "297", "4.9", "2", "2"), kBadMargin, "a margin too narrow for the labels"},
      {posterBody("210", "297", "20.1", "2", "2"), kBadMargin, "a margin wider than allowed"},
      {posterBody("210", "297", "-10", "2", "2"), kBadMargin, "a negative margin"},
      {posterBody("210", "2001", "10", "2", "2"), kBadSize, "the paper's own limits first"},
  };
  for (const auto& c : cases) {
    auto job = readPrint(c.body);
    if (c.failure.empty()) {
      EXPECT_TRUE(job.ok()) << c.why << ": " << (job ? "" : job.error().text);
    } else {
      ASSERT_FALSE(job.ok()) << c.why;
      EXPECT_EQ(job.error().text, c.failure) << c.why;
    }
  }
  // The grid is kept as read, with cols and rows in their own fields.
  auto job = readPrint(posterBody("210", "297", "10", "3", "4"));
  ASSERT_TRUE(job.ok());
  EXPECT_EQ(job->cols, 3);
  EXPECT_EQ(job->rows, 4);
}

// A drawing and title that hold <, >, &, a closing script tag and a comment opener, so the
// escaping has something to do.
PrintJob sampleJob() {
  return PrintJob{"<svg><text>&lt;/script&gt;</script><!-- & --></text></svg>", 297, 420, 8,
                  "<b>כהן</b>"};
}

TEST(PrintPage, JobBecomesAScriptLiteralThatCannotCloseTheScript) {
  std::string script = printJobScript(sampleJob());
  // No < or & may remain anywhere, so nothing in the literal can end the script element or be read
  // as markup.
  EXPECT_EQ(script.find("</"), std::string::npos);
  EXPECT_EQ(script.find('<'), std::string::npos);
  EXPECT_EQ(script.find('&'), std::string::npos);
  // The literal ends at its closing brace with no line feed, so it can sit right before the page's
  // own semicolon.
  EXPECT_EQ(script.back(), '}') << "no line feed at the end";
  // The numbers come right after svg, in the order w, h, margin, and whole values are written
  // without a fraction.
  EXPECT_EQ(script.find("\"w\":297,\"h\":420,\"margin\":8,"), script.find("\"w\"")) << script;

  // It reads back as the same job, field by field and in field order.
  auto fields = json::readSmallObject(script);
  // Reading the script back with the host's JSON reader must give the drawing and title exactly,
  // which shows the escapes are plain JSON.
  ASSERT_TRUE(fields.ok());
  EXPECT_EQ(*fields->text("svg"), sampleJob().svg);
  EXPECT_EQ(*fields->text("title"), sampleJob().title);
  auto members = json::membersOf(script);
  // A one-sheet job has exactly five members, with no cols or rows.
  ASSERT_EQ(members.size(), 5u);
  const char* order[] = {"svg", "w", "h", "margin", "title"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(members[i].key, order[i]);
}

TEST(PrintPage, OneSheetIsWrittenAsEverAndAPosterAddsItsGrid) {
  const std::string oneSheet = "{\"svg\":\"\\u003csvg/\\u003e\",\"w\":297,\"h\":420,\"margin\":8,\"title\":\"t\"}";
  // No grid, a zero grid and a null grid must all write the same five-member object.
  for (const char* grid : {"", ",\"cols\":0,\"rows\":0", ",\"cols\":null,\"rows\":null"}) {
    auto job = readPrint("{\"svg\":\"<svg/>\",\"w\":297,\"h\":420,\"margin\":8,\"title\":\"t\"" + std::string(grid) + "}");
    ASSERT_TRUE(job.ok()) << grid;
    EXPECT_EQ(printJobScript(*job), oneSheet) << grid;
  }
  auto poster = readPrint("{\"svg\":\"<svg/>\",\"w\":297,\"h\":210,\"margin\":10,\"title\":\"t\",\"rows\":4,\"cols\":3}");
  ASSERT_TRUE(poster.ok());
  // A poster appends cols and then rows, whatever order they were posted in.
  EXPECT_EQ(printJobScript(*poster),
            "{\"svg\":\"\\u003csvg/\\u003e\",\"w\":297,\"h\":210,\"margin\":10,\"title\":\"t\",\"cols\":3,\"rows\":4}");
}

TEST(PrintPage, NumbersAreWrittenInShortestForm) {
  // Values such as 215.9 have no exact double but must still be written as typed, not as a long
  // exact expansion.
  std::string script = printJobScript(PrintJob{"<svg/>", 215.9, 279.4, 0.1, ""});
  EXPECT_NE(script.find("\"w\":215.9,\"h\":279.4,\"margin\":0.1,"), std::string::npos) << script;
}

TEST(PrintPage, OnlyTheFirstPlaceholderIsFilled) {
  const std::string before = "<html><script>var job = ";
  const std::string after = ";\n// __JOB__ stays\n</script></html>";
  // Only the first __JOB__ is replaced; the second one, inside the page's comment, stays as it is.
  std::string page = fillPrintPage(before + "__JOB__" + after, sampleJob());
  EXPECT_EQ(page, before + printJobScript(sampleJob()) + after);
}

class PrintRoutes : public ::testing::Test {
 protected:
  // A known 48-character token lets tests build valid keys and nearly valid ones from it.
  void SetUp() override { app.token = std::string(48, 'a'); }

  Reply printPage(const std::string& query, const std::string& method = "GET") {
    Request request;
    request.method = method;
    request.path = "/print";
    request.query = query;
    // The template is a bare __JOB__ placeholder inside a paragraph, so the body shows the filled
    // job alone. A forbidden or missing page still comes back as an ok Reply with its own status.
    auto reply = routePrintPage(app, request, "<p>__JOB__</p>");
    EXPECT_TRUE(reply.ok());
    return *reply;
  }
  Result<Reply> post(const std::string& body) {
    Request request;
    request.method = "POST";
    request.path = "/api/print";
    request.body = body;
    return routePrint(app, request);
  }

  App app;
};

TEST_F(PrintRoutes, PostedJobIsServedWithTheToken) {
  auto reply = post("{\"svg\":\"<svg></svg>\",\"w\":297,\"h\":420,\"margin\":8,\"title\":\"t\"}");
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, "{\"url\":\"/print?k=" + app.token + "\\u0026auto=1\"}\n");

  const std::string expected =
      "<p>{\"svg\":\"\\u003csvg\\u003e\\u003c/svg\\u003e\",\"w\":297,\"h\":420,\"margin\":8,"
      "\"title\":\"t\"}</p>";
  // Three loads all show the same job, so showing a job does not clear it.
  for (int load = 0; load < 3; ++load) {
    Reply page = printPage("k=" + app.token + "&auto=1");
    EXPECT_EQ(page.status, 200) << "load " << load;
    EXPECT_EQ(page.body, expected) << "the job is not consumed by showing it";
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  }
  // HEAD also gets 200, because the page route does not look at the method.
  EXPECT_EQ(printPage("k=" + app.token, "HEAD").status, 200) << "any method";
}

TEST_F(PrintRoutes, WrongKeyIsForbiddenEvenBeforeAnyJob) {
  // The key must equal the token exactly. Empty, one character short, one extra character, one
  // character changed, a capital K, and a query holding k twice with a wrong first value are all
  // refused. No job has been posted, so the key check comes before the 404.
  const std::string queries[] = {"", "k=", "k=" + app.token.substr(1), "k=" + app.token + "a",
                                 "k=" + std::string(47, 'a') + "b", "K=" + app.token,
                                 "k=x&k=" + app.token};
  for (const auto& query : queries) {
    Reply page = printPage(query);
    EXPECT_EQ(page.status, 403) << query;
    EXPECT_EQ(page.body, "forbidden\n") << query;
  }
}

TEST_F(PrintRoutes, KeyOfAPdfRunOpensThePageOnlyWhileTheRunLasts) {
  ASSERT_TRUE(post("{\"svg\":\"<svg></svg>\",\"w\":297,\"h\":420}").ok());
  std::string used;
  {
    // A PrintKey made without a job has its own 48-character key, which differs from the token and
    // from a second key made at the same time, and it opens the posted job. Once the key is
    // destroyed, the same key gets 403.
    PrintKey key;
    used = key.text();
    ASSERT_EQ(used.size(), 48u);
    EXPECT_NE(used, app.token);
    EXPECT_EQ(printPage("k=" + used).status, 200);
    PrintKey other;
    EXPECT_NE(other.text(), used);
  }
  EXPECT_EQ(printPage("k=" + used).status, 403);
}

TEST_F(PrintRoutes, KeyOfAPdfRunShowsThatRunsJobWhateverIsPostedMeanwhile) {
  auto own = std::make_shared<const PrintJob>(PrintJob{"<svg>own</svg>", 297, 420, 8, "first"});
  // A PrintKey made with a job serves that job through its key, while the token serves whatever
  // was posted later.
  PrintKey key(own);
  ASSERT_TRUE(post("{\"svg\":\"<svg>later</svg>\",\"w\":297,\"h\":420}").ok());
  EXPECT_NE(printPage("k=" + key.text()).body.find("own"), std::string::npos);
  EXPECT_NE(printPage("k=" + app.token).body.find("later"), std::string::npos);
}

TEST_F(PrintRoutes, NoJobYetIsNotFound) {
  // With a valid key but nothing posted, the page is a 404 with this exact body.
  Reply page = printPage("k=" + app.token);
  EXPECT_EQ(page.status, 404);
  EXPECT_EQ(page.body, "404 page not found\n");
}

TEST_F(PrintRoutes, RefusedJobKeepsThePreviousOne) {
  // Neither a refused size nor a cut-off body may replace the job already stored.
  ASSERT_TRUE(post("{\"svg\":\"<svg>first</svg>\",\"w\":297,\"h\":420}").ok());
  auto refused = post("{\"svg\":\"<svg>second</svg>\",\"w\":20,\"h\":420}");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text, kBadSize);
  EXPECT_FALSE(post("{\"svg\":").ok());
  EXPECT_NE(printPage("k=" + app.token).body.find("first"), std::string::npos);
}

}  // namespace
