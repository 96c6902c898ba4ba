#pragma once
// Runs part of a test on a thread whose stack has a set size, as the host's connection threads
// have, whatever the test runner's own thread was given: a sanitizer build makes every frame
// larger, and a deep document must still be read the way the host reads it.
#include <pthread.h>

#include <cstddef>
#include <functional>

inline bool runOnStack(std::size_t bytes, const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, bytes);
  pthread_t thread;
  auto call = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  bool started = pthread_create(&thread, &attr, call, const_cast<std::function<void()>*>(&body)) == 0;
  if (started) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  return started;
}
