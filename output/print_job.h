#pragma once
// One drawing laid on paper, as posted by the page, and how the print page receives it.
#include <string>
#include <string_view>

#include "host/result.h"

struct PrintJob {
  std::string svg;
  double w = 0;       // paper width, millimetres
  double h = 0;       // paper height, millimetres
  double margin = 0;  // millimetres
  std::string title;
};

// Reads a print job from the first JSON value of `body` and checks its drawing and paper size.
// Fails with the sentence the page shows.
Result<PrintJob> readPrint(std::string_view body);

// The job as the print page's script literal, in the host's JSON form: "<" is written \u003c, so
// the text can never close the script element it stands in.
std::string printJobScript(const PrintJob& job);

// The print page for `job`: `printPage` with its first "__JOB__" replaced by the job.
std::string fillPrintPage(std::string_view printPage, const PrintJob& job);
