#pragma once
// The people and families of a GEDCOM file, as far as a drawn tree needs them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gedcom/text_store.h"
#include "host/result.h"

namespace gedcom {

constexpr std::uint32_t kNobody = UINT32_MAX;

// A person's texts point into the graph's `texts`.
struct Individual {
  std::string_view key;      // the record's xref, e.g. "I1"
  std::string_view name;     // given name first, surname slashes removed
  std::string_view surname;  // as the name record gives it
  std::string_view honor;    // one of the honours, or ""
  std::string_view dates;
  std::string_view note;
  std::string_view sex;    // "M" or "F" as the file gives it, else ""
  std::string_view photo;  // the file name of the person's first picture, as the file gives it, or ""
  std::vector<std::uint32_t> families;  // where this person is a partner, in the person's order
};

struct Family {
  std::uint32_t partners[2] = {kNobody, kNobody};
  std::vector<std::uint32_t> children;  // in the file's order
};

struct Graph {
  std::string title;  // a tree title this program wrote into the header, or ""
  std::vector<Individual> people;  // in the file's order
  std::vector<Family> families;
  std::int64_t damaged = 0;    // places in the file that could not be decoded
  std::int64_t shortened = 0;  // names and dates texts cut to the editor's 80 characters
  TextStore texts;             // the people's texts
};

// Reads a GEDCOM file's bytes: decodes them, splits the lines and links the records. Pointers to
// missing records are dropped. Of several names, the first is taken, or the first Hebrew one when
// most people of the file have a Hebrew name; names and dates texts are cut to 80 characters. Fails with the user's sentence when the bytes are not GEDCOM or
// cannot be decoded. This is the whole of what untrusted bytes reach.
Result<Graph> readGedcom(std::string_view bytes);

// Helpers of the reader, open to tests and to the writer.
// Runs of white space as one space, none at either end.
std::string collapsed(std::string_view text);
// The name of a NAME value: "Given /Surname/ Suffix" as "Given Surname Suffix", "/Surname/ Given"
// as "Given Surname"; underscores in given names and white space as single spaces.
std::string nameOf(std::string_view nameValue, std::string* surname = nullptr);
// A note as one line of at most 80 characters, markup removed; a longer one is cut after a whole
// word and ends in "…".
std::string noteLine(std::string_view note);
// Splits an honour off the end of a name: returns it (or "") and leaves the name without it.
std::string takeHonor(std::string& name, std::string_view suffix);

}  // namespace gedcom
