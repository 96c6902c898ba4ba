// /api/pdf: the print job printed to a PDF file in the output folder.
#include <memory>
#include <system_error>

#include "host/app.h"
#include "host/idle.h"
#include "output/file_names.h"
#include "output/output_dir.h"
#include "output/output_routes.h"
#include "output/pdf.h"
#include "output/print_job.h"
#include "output/print_key.h"
#include "output/saved_file.h"
#include "platform/platform.h"

namespace {

// The print page as the headless browser loads it: without "auto=1", so it only renders.
std::string pdfAddress(const PrintKey& key) { return "http://127.0.0.1:47827/print?k=" + key.text(); }

}  // namespace

Result<Reply> routePdf(App& app, const Request& request) {
  auto job = readPrint(request.body);
  if (!job) return job.error();
  auto kept = std::make_shared<const PrintJob>(std::move(*job));
  {
    std::lock_guard<std::mutex> lock(app.mu);
    app.last = kept;
  }
  RunningRequest running(app);  // the page waits without pinging; the host must not end meanwhile

  std::filesystem::path folder = outputDir();
  if (!platform::makeDirs(folder))
    return Fail{"לא הצלחנו ליצור את התיקייה " + platform::textOf(folder)};
  const Fail cannot{"לא הצלחנו ליצור PDF. אפשר להשתמש בכפתור ההדפסה ולבחור \"שמירה כ-PDF\"."};
  // The name is taken at once, so a second run at the same time gets a name and a ".part" file
  // of its own.
  std::string name = kept->cols ? posterFileName(kept->title, kept->cols, kept->rows) : fileName(kept->title);
  std::filesystem::path target = uniquePath(folder, name, ".pdf");
  if (target.empty()) return cannot;
  PrintKey key(kept);  // good until the browser is done, and shows this run's job
  if (key.text().empty() || !makePDF(pdfAddress(key), target)) {
    std::error_code ec;
    std::filesystem::remove(target, ec);  // the name stays free after a failure
    return cannot;
  }
  return savedFileReply(target);
}
