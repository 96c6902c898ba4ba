#pragma once
// The time by which deleted trees expire and earlier versions are kept and thinned.
#include <cstdint>
#include <optional>
#include <string_view>

// Milliseconds since 1970-01-01 UTC by the system clock, moved forward by the milliseconds in the
// environment variable ZORVANDEL_TEST_CLOCK_SHIFT (digits only, read once). Only the tests set it,
// to show a month of keeping in a minute; a shift that is not plain digits is ignored.
std::int64_t storeNow();

// A time as the store writes it into a file name: decimal digits without a leading zero, at most 18
// of them. Nothing else reads as a time, so no other name is ever taken for one of ours.
std::optional<std::int64_t> millisOf(std::string_view digits);
