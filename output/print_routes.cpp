// /api/print and /print: the latest print job, kept and shown.
#include <memory>

#include "host/app.h"
#include "host/dispatch.h"
#include "host/json_write.h"
#include "output/output_routes.h"
#include "output/print_job.h"
#include "output/print_key.h"

Result<Reply> routePrint(App& app, const Request& request) {
  auto job = readPrint(request.body);
  if (!job) return job.error();
  // Keeping the job behind a shared pointer to const lets the page route take its own reference
  // under the lock and render outside it, while a later print swaps app.last without disturbing a
  // page already being filled.
  auto kept = std::make_shared<const PrintJob>(std::move(*job));
  {
    std::lock_guard<std::mutex> lock(app.mu);
    app.last = std::move(kept);
  }
  return jsonReply(json::ObjectWriter().text("url", "/print?k=" + app.token + "&auto=1").done());
}

Result<Reply> routePrintPage(App& app, const Request& request, const std::string& printPage) {
  std::string key = queryParam(request.query, "k");
  std::optional<std::shared_ptr<const PrintJob>> run;
  // Access needs the host token or a key that printKeyJob resolves to a job; the assignment inside
  // the condition runs only when the token does not match.
  if (!sameToken(key, app.token) && !(run = printKeyJob(key))) return errorReply(403, "forbidden");
  std::shared_ptr<const PrintJob> job = run ? *run : nullptr;  // a PDF run prints its own job
  if (!job) {
    std::lock_guard<std::mutex> lock(app.mu);
    job = app.last;
  }
  if (!job) return errorReply(404, "404 page not found");
  return pageReply(fillPrintPage(printPage, *job));
}
