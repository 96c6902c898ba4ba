#pragma once
// When the page counts as gone, so that the host may end itself.
#include <chrono>

struct App;

inline constexpr auto kIdleLimit = std::chrono::seconds(45);

// True when the page has not called for longer than kIdleLimit and no request it is waiting for
// is still running.
bool pageGone(App& app, std::chrono::steady_clock::time_point now);

// Marks a long request (a PDF run of up to a minute) as running while it lives. The page waits for
// its answer without pinging, so the run counts as contact, and its end stamps the contact time.
class RunningRequest {
 public:
  explicit RunningRequest(App& app);
  ~RunningRequest();
  RunningRequest(const RunningRequest&) = delete;
  RunningRequest& operator=(const RunningRequest&) = delete;

 private:
  App& app_;
};
