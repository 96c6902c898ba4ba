#pragma once
// A property that must hold for every input: when it does not, the fuzzer keeps the input and stops.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define CHECK(holds)                                                                  \
  do {                                                                                \
    if (!(holds)) {                                                                   \
      std::fprintf(stderr, "property broken at %s:%d: %s\n", __FILE__, __LINE__, #holds); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (false)

inline std::string_view bytesOf(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
