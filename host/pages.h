#pragma once
// Filling the page templates with the scripts, the token, the images and the product's texts.
#include <string>
#include <string_view>

inline constexpr std::string_view kProductName = "Zorvandel";
// The build passes the version from its one place, the project line of CMakeLists.txt.
inline constexpr std::string_view kVersion = ZORVANDEL_VERSION;
// The maker's web address lives here alone: the credit line ends with its host name, and the page's
// footer link is made from the credit line. Under the reserved .example domain until the real
// address is known.
inline constexpr std::string_view kMakerHost = "velmarin.example";
// The one line of credit, printed at the foot of every drawing.
std::string creditLine();

// Replaces the eight placeholders of a page template, in their fixed order.
std::string fill(std::string_view templateText, std::string_view token);

// Standard Base64 with padding and no line breaks.
std::string base64(std::string_view bytes);
