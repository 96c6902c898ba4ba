#pragma once
// GEDCOM files through the exchange routes: /api/import takes one in, /api/export writes one out.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "gedcom/family_tree.h"
#include "host/http.h"
#include "host/json_write.h"

namespace gedcom {

// How many families the page is offered to choose from.
constexpr std::size_t kFamiliesOffered = 5;

struct Imported {
  std::string document;       // the new tree document
  std::string family;         // the drawn family's key
  std::int64_t imported = 0;  // the file's people in the tree
  std::int64_t left = 0;      // the file's people left out of it
  std::int64_t damaged = 0;   // places of the file that could not be decoded
  std::int64_t shortened = 0; // names and dates texts cut to 80 characters
  std::vector<FamilyChoice> families;
  std::string photos;         // JSON: [{"id": person id, "file": the picture's name in the file}]
};

// What an import made, as the members every reply about it carries: family, imported, left,
// damaged and shortened.
json::ObjectWriter& importedFields(json::ObjectWriter& reply, const Imported& imported);

// The families offered as JSON: [{"key", "name", "people", "cards"}].
std::string familiesJson(const std::vector<FamilyChoice>& families);

// The tree document of one family of a GEDCOM file: the family whose top ancestor has the record
// key `family`, or the largest family when `family` is "". Fails with the user's sentence when
// the file is not GEDCOM, cannot be decoded, holds nobody, or has no person under that key.
Result<Imported> importGedcom(std::string_view bytes, std::string_view family, std::string_view id,
                              std::int64_t modified);

// /api/import for a GEDCOM body: stores the family as a new tree and replies with its head and
// what the page needs to offer the others.
Result<Reply> importGedcomReply(const Request& request, std::string_view id, std::int64_t modified);

// /api/import/gedcom: a GEDCOM file's raw bytes, up to limits::kGedcom, far more than an exchange
// file may be; stored and answered as importGedcomReply does. Anything else is refused as not GEDCOM.
Result<Reply> routeImportGedcom(App& app, const Request& request);

// Writes the stored tree `id` into the output folder as "<title>.ged" under a free name; with
// `pictures`, as "<title>.gdz", a zip of "gedcom.ged" and the people's photos beside it.
Result<std::filesystem::path> exportGedcom(std::string_view id, bool pictures = false);

}  // namespace gedcom
