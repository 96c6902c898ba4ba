#pragma once
// The time by which deleted trees expire and earlier versions are kept and thinned.
#include <cstdint>

// Milliseconds since 1970-01-01 UTC by the system clock, moved forward by the milliseconds in the
// environment variable ZORVANDEL_TEST_CLOCK_SHIFT (digits only, read once). Only the tests set it,
// to show a month of keeping in a minute; a shift that is not plain digits is ignored.
std::int64_t storeNow();
