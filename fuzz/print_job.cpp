// A print job as posted by the page, and the print page made from it: the job's script literal
// is one JSON value that can never close the page's script element; a poster's grid stays in bounds.
#include "fuzz/check.h"
#include "host/json_read.h"
#include "output/print_job.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  auto job = readPrint(bytesOf(data, size));
  if (!job) return 0;
  CHECK(job->w >= 50 && job->w <= 2000 && job->h >= 50 && job->h <= 2000);
  CHECK(job->svg.starts_with("<svg"));
  std::string script = printJobScript(*job);
  CHECK(json::checkDocument(script).ok());
  CHECK(script.find('<') == std::string::npos);
  auto back = readPrint(script);
  CHECK(back && back->w == job->w && back->h == job->h);
  // A poster's grid and sheet are within bounds, and the print page gets them back as posted.
  CHECK(back->cols == job->cols && back->rows == job->rows);
  if (job->cols || job->rows) {
    CHECK(job->cols >= 1 && job->cols <= kMaxPosterSide && job->rows >= 1 && job->rows <= kMaxPosterSide);
    CHECK(job->cols * job->rows >= 2 && isPosterSheet(job->w, job->h));
  }
  std::string page = fillPrintPage("<script>const job = __JOB__;</script>", *job);
  CHECK(page.find("</script>") == page.size() - 9);
  return 0;
}
