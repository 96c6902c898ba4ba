#pragma once
// Room for texts of tens of megabytes: request bodies, and documents rewritten on import.
//
// Such a text is written once from end to end, so all of its memory is asked for in one step
// (platform::mapMemoryNow) rather than page by page as the bytes arrive: page faults, not the
// bytes, were most of the cost of taking in a large tree.
#include <cstddef>
#include <string>

// Makes `text` able to hold `capacity` bytes without moving again, keeping its content.
void reserveLarge(std::string& text, std::size_t capacity);
