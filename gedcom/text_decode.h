#pragma once
// A GEDCOM file's bytes as UTF-8 text, whatever character set the program that wrote it chose.
#include <string>
#include <string_view>

#include "host/result.h"

namespace gedcom {

// True when the bytes begin, after an optional byte-order mark and white space, with the header
// line "0 HEAD", in UTF-8 or single-byte text or in UTF-16 of either byte order.
bool looksLikeGedcom(std::string_view bytes);

// The file's text in UTF-8, without a byte-order mark. The character set is taken from the
// byte-order mark, else from the header's CHAR line; a file whose bytes are valid UTF-8 with
// letters beyond ASCII is read as UTF-8 whatever it declares, since programs often mislabel it.
// ANSEL's combining marks, written before their letter, come out after it, composed where Unicode
// has the composed letter. Files declared ANSI are told apart as Windows-1255 (Hebrew) or
// Windows-1252 by their words. What cannot be decoded (a stray byte, a file cut inside a letter)
// becomes U+FFFD, and `damaged` tells how many places did; fails with the user's sentence when
// such places outnumber the letters beyond ASCII that could be read.
Result<std::string> decodeText(std::string_view bytes, std::size_t* damaged = nullptr);

// The text as decodeText gives it, without a copy when the bytes already are that text (UTF-8
// with nothing to mend, or plain ASCII): a file of hundreds of megabytes is then held once.
struct Decoded {
  std::string owned;      // the decoded text, when it differs from the bytes
  std::string_view same;  // else the bytes themselves, without a byte-order mark
  std::size_t damaged = 0;
  std::string_view text() const { return owned.empty() ? same : std::string_view(owned); }
};
// As decodeText; the result may point into `bytes`, which must then outlive it.
Result<Decoded> decodeInPlace(std::string_view bytes);

// ANSEL bytes as UTF-8; a byte ANSEL does not define becomes U+FFFD, as above.
Result<std::string> decodeAnsel(std::string_view bytes, std::size_t* damaged = nullptr);

}  // namespace gedcom
