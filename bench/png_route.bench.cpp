// The /api/png handler alone on a 150 MB body, without the HTTP transfer (see png.bench.js for the
// whole call). Build and run against a Release build of the core library:
//   g++ -std=c++20 -O2 -I. bench/png_route.bench.cpp build/libzcore.a -lpthread -o /tmp/png_route_bench
//   /tmp/png_route_bench
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "host/app.h"
#include "host/http.h"
#include "output/output_routes.h"

int main() {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string head = "{\"title\":\"bench\",\"data\":\"iVBORw0K";  // a PNG signature first
  std::string body = head;
  std::mt19937 random(1);
  body.reserve(150'000'100);
  while (body.size() < 150'000'000) body += kAlphabet[random() & 63];
  body.resize(body.size() - (body.size() - head.size() + 8) % 4);  // whole groups of four
  body += "\"}";

  char pattern[] = "/tmp/zv-png-bench-XXXXXX";
  std::filesystem::path home = mkdtemp(pattern);
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  for (int run = 0; run < 5; ++run) {
    App app;
    Request request;
    request.body = body;
    auto start = std::chrono::steady_clock::now();
    auto reply = routePng(app, request);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("body %.0f MB  handler %4.0f ms  %s", body.size() / 1e6, ms,
                reply ? reply->body.c_str() : (reply.error().text + "\n").c_str());
  }
  std::filesystem::remove_all(home);
}
