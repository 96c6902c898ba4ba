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
  // A poster of sheets: the drawing spread over `cols` by `rows` sheets of w by h, read from the
  // top right. Both 0 for a drawing on one sheet, which the print page then shows as always.
  int cols = 0;
  int rows = 0;
};

// The grids and sheets a poster may have: 1 to 8 sheets each way, at least two in all, on A4 or A3
// either way round. Larger sheets are printed whole.
inline constexpr int kMaxPosterSide = 8;
bool isPosterSheet(double w, double h);

// Reads a print job from the first JSON value of `body` and checks its drawing and paper size, and
// for a poster its grid, sheet and margin. Fails with the sentence the page shows.
Result<PrintJob> readPrint(std::string_view body);

// The job as the print page's script literal, in the host's JSON form: "<" is written \u003c, so
// the text can never close the script element it stands in. A one-sheet job is written without the
// poster's fields, exactly as before posters existed.
std::string printJobScript(const PrintJob& job);

// The print page for `job`: `printPage` with its first "__JOB__" replaced by the job.
std::string fillPrintPage(std::string_view printPage, const PrintJob& job);
