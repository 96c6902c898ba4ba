// /api/pdf: the print job printed to a PDF file in the output folder.
#include <memory>

#include "host/app.h"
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
  std::string title = job->title;
  {
    std::lock_guard<std::mutex> lock(app.mu);
    app.last = std::make_shared<const PrintJob>(std::move(*job));
  }

  std::filesystem::path folder = outputDir();
  if (!platform::makeDirs(folder))
    return Fail{"לא הצלחנו ליצור את התיקייה " + platform::textOf(folder)};
  const Fail cannot{"לא הצלחנו ליצור PDF. אפשר להשתמש בכפתור ההדפסה ולבחור \"שמירה כ-PDF\"."};
  std::filesystem::path target = uniquePath(folder, fileName(title), ".pdf");
  if (target.empty()) return cannot;
  PrintKey key;  // good until the browser is done
  if (key.text().empty() || !makePDF(pdfAddress(key), target)) return cannot;
  return savedFileReply(target);
}
