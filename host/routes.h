#pragma once
// The route table: every path the host answers, its guard, its body limit and its handler.
#include <memory>
#include <string>
#include <vector>

#include "host/http.h"

struct Pages {
  std::string editor;  // the assembled editor page
  std::string print;   // the print page template, its "__JOB__" still to fill per request
};

// Assembles both pages once and returns the table of the twenty paths.
std::vector<Route> routeTable(const App& app);
