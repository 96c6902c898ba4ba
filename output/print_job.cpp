#include "output/print_job.h"

#include "host/json_read.h"
#include "host/json_write.h"

namespace {

constexpr std::string_view kTooBig = "הציור גדול מדי";
constexpr std::string_view kBadSize = "גודל דף לא תקין";
constexpr std::string_view kBadGrid = "חלוקת הפוסטר לדפים לא תקינה";
constexpr std::string_view kBadMargin = "שולי הדף לא תקינים";
constexpr double kMinSide = 50;
constexpr double kMaxSide = 2000;

std::string_view trimSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool sideFits(double mm) { return mm >= kMinSide && mm <= kMaxSide; }

// The margin holds the sheet's label and cut marks and must leave room for the drawing and the
// strip that neighbouring sheets share.
constexpr double kMinPosterMargin = 5;
constexpr double kMaxPosterMargin = 20;

bool gridSideFits(double n) { return n >= 1 && n <= kMaxPosterSide && n == static_cast<int>(n); }

// The poster's fields checked against each other; a job on one sheet passes.
Status posterFits(double cols, double rows, double w, double h, double margin) {
  if (cols == 0 && rows == 0) return {};
  if (!gridSideFits(cols) || !gridSideFits(rows) || cols * rows < 2) return Fail{std::string(kBadGrid)};
  if (!isPosterSheet(w, h)) return Fail{std::string(kBadSize)};
  if (!(margin >= kMinPosterMargin && margin <= kMaxPosterMargin)) return Fail{std::string(kBadMargin)};
  return {};
}

}  // namespace

bool isPosterSheet(double w, double h) {
  auto is = [&](double a, double b) { return (w == a && h == b) || (w == b && h == a); };
  return is(210, 297) || is(297, 420);
}

Result<PrintJob> readPrint(std::string_view body) {
  // Whatever keeps the job from being read (cut off by the body limit, not JSON, a field of the
  // wrong kind) is reported alike: in practice it is a drawing too large for the limit.
  auto fields = json::readSmallObject(body);
  if (!fields) return Fail{std::string(kTooBig)};
  auto svg = fields->text("svg");
  auto w = fields->number("w");
  auto h = fields->number("h");
  auto margin = fields->number("margin");
  auto title = fields->text("title");
  auto cols = fields->number("cols");
  auto rows = fields->number("rows");
  if (!svg || !w || !h || !margin || !title || !cols || !rows) return Fail{std::string(kTooBig)};

  PrintJob job;
  std::string_view drawing = trimSpace(*svg);
  if (!drawing.starts_with("<svg") || !sideFits(*w) || !sideFits(*h))
    return Fail{std::string(kBadSize)};
  if (auto poster = posterFits(*cols, *rows, *w, *h, *margin); !poster) return poster.error();
  job.svg = std::string(drawing);
  job.w = *w;
  job.h = *h;
  job.margin = *margin;
  job.title = std::move(*title);
  job.cols = static_cast<int>(*cols);
  job.rows = static_cast<int>(*rows);
  return job;
}

std::string printJobScript(const PrintJob& job) {
  // The host's JSON form writes "<" as \u003c, so no "</" can close the page's script element.
  json::ObjectWriter out;
  out.text("svg", job.svg).number("w", job.w).number("h", job.h).number("margin", job.margin).text("title", job.title);
  if (job.cols) out.integer("cols", job.cols).integer("rows", job.rows);
  return out.done();
}

std::string fillPrintPage(std::string_view printPage, const PrintJob& job) {
  constexpr std::string_view kPlace = "__JOB__";
  std::size_t at = printPage.find(kPlace);
  if (at == std::string_view::npos) return std::string(printPage);
  std::string page;
  std::string script = printJobScript(job);
  page.reserve(printPage.size() + script.size());
  page.append(printPage.substr(0, at)).append(script).append(printPage.substr(at + kPlace.size()));
  return page;
}
