/*
 * Turns GEDCOM bytes into a stored tree, and a stored tree back into a GEDCOM file. importGedcom
 * reads the file into a graph, picks the offered families and the one to draw, builds that
 * family's tree document with the family member appended, and lists its photos by person id.
 * importGedcomReply saves the document, keeps the file's bytes under the new tree's id, and
 * replies with the head, the import counts, the families and the photos. exportGedcom loads a
 * stored tree by id, writes GEDCOM text or a stored zip with pictures, and saves it under a free
 * name in the output folder.
 */
#include "gedcom/gedcom_routes.h"

#include <chrono>
#include <system_error>

#include "gedcom/family_choice_routes.h"
#include "gedcom/gedcom_write.h"
#include "gedcom/gedzip.h"
#include "gedcom/graph.h"
#include "gedcom/tree_doc.h"
#include "host/json_write.h"
#include "host/utf8.h"
#include "output/base64_decode.h"
#include "output/file_names.h"
#include "output/output_dir.h"
#include "platform/platform.h"
#include "store/clock.h"
#include "store/kept_gedcom.h"
#include "store/tree_head.h"
#include "store/tree_id.h"
#include "store/tree_store.h"

namespace fs = std::filesystem;

namespace gedcom {
namespace {

// A title the store accepts: at most 200 code points.
std::string storableTitle(const std::string& title) {
  // Steps by the length decodeUtf8 reports for each character, so the cut falls between
  // characters; e.g. 250 two-byte letters stop at count 200 with i = 400, keeping 400 bytes.
  std::size_t i = 0;
  for (int count = 0; i < title.size() && count < 200; ++count) i += decodeUtf8(title, i).length;
  return title.substr(0, i);
}

}  // namespace

std::string familiesJson(const std::vector<FamilyChoice>& families) {
  std::string out = "[";
  for (const auto& family : families) {
    // Only "[" is in out before the first object, so the comma goes before every object but the
    // first; no families gives "[]".
    if (out.size() > 1) out += ',';
    out += json::ObjectWriter()
               .text("key", family.key)
               .text("name", family.name)
               .integer("people", family.people)
               .integer("cards", family.cards)
               .done();
  }
  return out + "]";
}

namespace {

// The header's date, e.g. "16 DEC 2026".
std::string todayText() {
  using namespace std::chrono;
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  // The day is taken in system_clock's time, which is UTC, and month() runs 1 to 12, hence the
  // minus one when indexing the names.
  year_month_day today{floor<days>(system_clock::now())};
  return std::to_string(static_cast<unsigned>(today.day())) + " " + kMonths[static_cast<unsigned>(today.month()) - 1] +
         " " + std::to_string(static_cast<int>(today.year()));
}

}  // namespace

Result<Imported> importGedcom(std::string_view bytes, std::string_view family, std::string_view id,
                              std::int64_t modified) {
  auto graph = readGedcom(bytes);
  if (!graph) return graph.error();
  if (graph->people.empty()) return Fail{"לא נמצאו אנשים בקובץ"};
  Imported out;
  out.families = largestFamilies(*graph, kFamiliesOffered);
  std::uint32_t root = kNobody;
  // With no key asked for, the largest family offered is drawn; with a key, the loop does not stop
  // at a match, so when keys repeat the last person holding it is the root.
  if (family.empty()) {
    if (!out.families.empty()) root = out.families.front().root;
  } else {
    for (std::uint32_t p = 0; p < graph->people.size(); ++p)
      if (graph->people[p].key == family) root = p;
  }
  if (root == kNobody) return Fail{"המשפחה לא נמצאה בקובץ"};
  TreeDoc tree = treeUnder(*graph, root, &out.imported);
  // The title is trimmed here, before treeJson writes it into the document.
  tree.title = storableTitle(tree.title);
  out.family = std::string(graph->people[root].key);
  // treeUnder counts each of the file's people at most once, so imported never exceeds the file's
  // count and left is at least 0.
  out.left = static_cast<std::int64_t>(graph->people.size()) - out.imported;
  out.damaged = graph->damaged;
  out.shortened = graph->shortened;
  // The file's graph is done with before the document is written: a large file's peak is lower.
  graph = Graph{};
  out.document = withFamilyMember(treeJson(tree, id, modified), out.family);
  out.photos = "[";
  // A photo's id comes from its index in tree.people, the same index the document's ids are made
  // from.
  for (std::uint32_t p = 0; p < tree.people.size(); ++p) {
    if (tree.people[p].photo.empty()) continue;
    if (out.photos.size() > 1) out.photos += ',';
    out.photos += json::ObjectWriter().text("id", idOf(p)).text("file", tree.people[p].photo).done();
  }
  out.photos += "]";
  return out;
}

json::ObjectWriter& importedFields(json::ObjectWriter& reply, const Imported& imported) {
  return reply.text("family", imported.family)
      .integer("imported", imported.imported)
      .integer("left", imported.left)
      .integer("damaged", imported.damaged)
      .integer("shortened", imported.shortened);
}

Result<Reply> importGedcomReply(const Request& request, std::string_view id, std::int64_t modified) {
  auto imported = importGedcom(request.body, queryParam(request.query, "family"), id, modified);
  if (!imported) return imported.error();
  // The tree is saved first because the kept file is stored under the id that saving gives.
  auto head = saveTree(imported->document);
  if (!head) return head.error();
  // Kept so that another family of the file can be drawn later; without it the tree is still whole.
  (void)keepGedcom(head->id, request.body);
  json::ObjectWriter reply;
  reply.text("id", head->id)
      .text("title", head->title)
      .integer("people", head->people)
      .integer("modified", head->modified);
  importedFields(reply, *imported)
      .raw("families", familiesJson(imported->families))
      .raw("photos", imported->photos);
  return jsonReply(reply.done());
}

Result<Reply> routeImportGedcom(App&, const Request& request) {
  // A body cut at the size limit is refused outright rather than read as a partial file.
  if (request.bodyCut) return Fail{"הקובץ גדול מדי"};
  auto id = newID();
  if (!id) return id.error();
  return importGedcomReply(request, *id, storeNow());
}

namespace {

// The photos of a tree as files for a GEDZIP: per person the picture's name ("" for none), and
// the files. A photo that is not a JPEG or PNG data URL is left out.
std::vector<ZipFile> pictureFiles(const TreeDoc& tree, std::vector<std::string>& names) {
  std::vector<ZipFile> files;
  names.assign(tree.people.size(), "");
  for (std::size_t p = 0; p < tree.people.size(); ++p) {
    std::string_view photo = tree.people[p].photo;
    // Each prefix is tried in turn; a body that fails to decode breaks out, leaving that person's
    // name "" and adding no file.
    for (auto [prefix, extension] : {std::pair{"data:image/jpeg;base64,", ".jpg"}, {"data:image/png;base64,", ".png"}}) {
      if (!photo.starts_with(prefix)) continue;
      auto bytes = decodeBase64(photo.substr(std::string_view(prefix).size()));
      if (!bytes) break;
      // The name uses p + 1, as writeGedcom numbers its INDI records, so person 0's PNG becomes
      // "media/I1.png".
      names[p] = "media/I" + std::to_string(p + 1) + extension;
      files.push_back({names[p], std::move(*bytes)});
    }
  }
  return files;
}

}  // namespace

Result<fs::path> exportGedcom(std::string_view id, bool pictures) {
  const Fail notFound{"העץ לא נמצא"};
  if (!isTreeId(id)) return notFound;
  auto bytes = platform::readFile(treePath(id));
  if (!bytes) return notFound;
  auto tree = treeFromJson(*bytes);
  if (!tree) return tree.error();
  std::string text;
  if (pictures) {
    std::vector<std::string> names;
    std::vector<ZipFile> files = pictureFiles(*tree, names);
    // The GEDCOM text is placed first in the zip, and the names are passed so that its OBJE lines
    // point at the pictures beside it.
    files.insert(files.begin(), {"gedcom.ged", writeGedcom(*tree, todayText(), &names)});
    text = storedZip(files);
  } else {
    text = writeGedcom(*tree, todayText());
  }

  fs::path folder = outputDir();
  if (!platform::makeDirs(folder)) return Fail{"לא הצלחנו ליצור את התיקייה " + platform::textOf(folder)};
  fs::path target = uniquePath(folder, fileName(tree->title), pictures ? ".gdz" : ".ged");
  const Fail notSaved{"לא הצלחנו לשמור את הקובץ"};
  // An empty path from uniquePath is taken as no place to write and fails like a failed write.
  if (target.empty()) return notSaved;
  if (!platform::writeFile(target, text)) {
    std::error_code ec;
    fs::remove(target, ec);  // half a file would only fail later, in the other program
    return notSaved;
  }
  return target;
}

}  // namespace gedcom
