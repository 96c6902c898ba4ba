#pragma once
// The host's one shared state record.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "host/settings.h"
#include "output/print_job.h"

struct App {
  std::string token;  // set before serving starts, never changed: read without the lock
  std::mutex mu;      // guards the fields below
  Settings settings;
  std::shared_ptr<const PrintJob> last;  // the print job posted most recently
  std::chrono::steady_clock::time_point ping;  // last contact through the API guard
  int running = 0;  // requests the page is still waiting for, which count as contact (host/idle.h)
};
