// Reading a GEDCOM file and choosing its family: 5 MB of 20,000 individuals (goal 0.5 s) and
// 100 MB of 400,000 (goal 3 s), peak memory within 4 times the file; a generated file of 300 MB,
// its peak memory within 4 times the file; a note record of 20 KB that 2,000 people point to (goal
// 50 ms); writing a tree of 10,000 people (goal 0.2 s). The large files are imported in a process of
// their own that reads them from disk, so that its peak memory is the import's alone: in the
// process that made them, the import would reuse the heap the making freed. Build and run against
// a Release build of the core library:
//   g++ -std=c++20 -O2 -I. bench/gedcom.bench.cpp build/libzcore.a -lpthread -o /tmp/gedcom_bench
//   /tmp/gedcom_bench
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "gedcom/family_tree.h"
#include "gedcom/gedcom_routes.h"
#include "gedcom/gedcom_write.h"
#include "gedcom/graph.h"
#include "gedcom/tree_doc.h"
#include "tests/gedcom/sample_trees.h"

namespace {

// A file as a genealogy program writes one: `founders` founding couples, their descendants
// marrying each other or people from outside, with sex, places, dates, notes and identifiers.
std::string generatedFile(std::size_t individuals, int founders = 20) {
  static const char* kGiven[] = {"אברהם", "שרה", "Moshe", "Rivka", "David", "Leah", "José", "Anna"};
  static const char* kSurname[] = {"כהן", "לוי", "Mizrahi", "Peretz", "Friedman", "Azoulay"};
  std::mt19937 random(5);
  std::string out = "0 HEAD\r\n1 SOUR OTHER\r\n1 GEDC\r\n2 VERS 5.5.1\r\n2 FORM LINEAGE-LINKED\r\n1 CHAR UTF-8\r\n";
  std::size_t people = 0, families = 0;
  std::vector<std::string> indi;
  struct Fam {
    std::size_t husband, wife;
    std::vector<std::size_t> kids;
  };
  std::vector<Fam> fams;
  std::vector<std::size_t> single;  // children still unmarried
  auto person = [&](bool male) {
    std::size_t id = people++;
    std::string r = "0 @I" + std::to_string(id) + "@ INDI\r\n1 NAME " + kGiven[random() % 8] + " /" +
                    kSurname[random() % 6] + "/\r\n1 SEX " + (male ? "M" : "F") + "\r\n1 BIRT\r\n2 DATE " +
                    std::to_string(1 + random() % 28) + " MAR " + std::to_string(1800 + random() % 200) +
                    "\r\n2 PLAC Vilna, Lithuania\r\n";
    if (random() % 2) r += "1 DEAT\r\n2 DATE ABT " + std::to_string(1850 + random() % 170) + "\r\n2 PLAC Haifa, Israel\r\n";
    r += "1 OCCU Tailor\r\n";
    if (random() % 3 != 0) r += "1 NOTE Worked as a tailor in the old town, then moved to the coast.\r\n";
    r += "1 _UID " + std::to_string(random()) + std::to_string(random()) + "\r\n";
    indi.push_back(std::move(r));
    return id;
  };
  for (int i = 0; i < founders; ++i) fams.push_back({person(true), person(false), {}});
  for (std::size_t f = 0; f < fams.size() && people < individuals; ++f) {
    int kids = 1 + random() % 4;
    for (int k = 0; k < kids && people < individuals; ++k) {
      std::size_t kid = person(random() % 2);
      fams[f].kids.push_back(kid);
      if (!single.empty() && random() % 4 == 0) {  // marries a cousin from elsewhere in the file
        std::size_t other = single.back();
        single.pop_back();
        fams.push_back({kid, other, {}});
      } else if (random() % 5) {
        fams.push_back({kid, person(random() % 2), {}});
      } else {
        single.push_back(kid);
      }
    }
  }
  for (const auto& r : indi) out += r;
  for (std::size_t f = 0; f < fams.size(); ++f, ++families) {
    out += "0 @F" + std::to_string(f) + "@ FAM\r\n1 HUSB @I" + std::to_string(fams[f].husband) + "@\r\n1 WIFE @I" +
           std::to_string(fams[f].wife) + "@\r\n";
    for (std::size_t kid : fams[f].kids) out += "1 CHIL @I" + std::to_string(kid) + "@\r\n";
  }
  return out + "0 TRLR\r\n";
}

// The process's peak resident memory since the last reset, in bytes.
long peakBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) * 1024;
  return -1;
}
long residentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) * 1024;
  return -1;
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// One shared note of 20 KB of HTML, as online services export notes, and `people` pointing to it.
std::string sharedNoteFile(std::size_t people) {
  std::string note;
  while (note.size() < 20000) note += "<p>Family&nbsp;history &amp; stories<br>from the old country</p> ";
  std::string out = "0 HEAD\r\n1 CHAR UTF-8\r\n0 @N1@ NOTE " + note + "\r\n";
  for (std::size_t p = 0; p < people; ++p)
    out += "0 @I" + std::to_string(p) + "@ INDI\r\n1 NAME P" + std::to_string(p) + "\r\n1 NOTE @N1@\r\n";
  return out + "0 TRLR\r\n";
}

void readAndChoose(std::size_t individuals, double goalMs, int runs) {
  std::string file = generatedFile(individuals);
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    auto graph = gedcom::readGedcom(file);
    auto families = gedcom::largestFamilies(*graph, 5);
    std::int64_t imported = 0;
    auto tree = gedcom::treeUnder(*graph, families.front().root, &imported);
    std::string document = gedcom::treeJson(tree, "0123456789abcdef", 1);
    std::printf("read %.1f MB, %zu individuals: %4.0f ms (goal %.0f); family of %lld, %zu bytes of document\n",
                file.size() / 1e6, graph->people.size(), msSince(start), goalMs, static_cast<long long>(imported),
                document.size());
  }
}

// In the process of its own: reads the file from disk, imports it as the GEDCOM route does (without
// storing the tree) and prints the time and the peak memory, the file's bytes counted in.
int importFile(const char* path, double goalMs) {
  long before = residentBytes();
  std::ifstream in(path, std::ios::binary);
  std::string file(std::filesystem::file_size(path), '\0');
  in.read(file.data(), static_cast<std::streamsize>(file.size()));
  auto start = std::chrono::steady_clock::now();
  std::clock_t cpuStart = std::clock();
  auto imported = gedcom::importGedcom(file, "", "0123456789abcdef", 1);
  double ms = msSince(start);
  // The machine may be shared: the processor time tells what the import itself took.
  double cpuMs = double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
  if (!imported) {
    std::printf("import failed: %s\n", imported.error().text.c_str());
    return 1;
  }
  double times = double(peakBytes() - before) / double(file.size());
  std::printf("import %.1f MB: %5.0f ms", file.size() / 1e6, ms);
  if (goalMs > 0) std::printf(" (goal %.0f)", goalMs);
  std::printf(", %5.0f ms of processor", cpuMs);
  std::printf("; peak memory %.2f x the file (goal 4); family of %lld, %zu bytes of document\n", times,
              static_cast<long long>(imported->imported), imported->document.size());
  return 0;
}

// Makes a file of `individuals` and imports it `runs` times, each in a process of its own.
void importInOwnProcess(std::size_t individuals, int founders, double goalMs, int runs) {
  auto path = std::filesystem::temp_directory_path() / ("gedcom-bench-" + std::to_string(individuals) + ".ged");
  std::printf("%zu individuals from %d founding couples:\n", individuals, founders);
  {
    std::string file = generatedFile(individuals, founders);
    std::ofstream(path, std::ios::binary) << file;
  }
  std::string command = std::filesystem::read_symlink("/proc/self/exe").string() + " --import " + path.string() + " " +
                        std::to_string(goalMs);
  for (int run = 0; run < runs; ++run) {
    std::fflush(stdout);
    if (std::system(command.c_str()) != 0) std::printf("  (the import failed)\n");
  }
  std::filesystem::remove(path);
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--import") return importFile(argv[2], std::atof(argv[3]));
  readAndChoose(20000, 500, 3);
  importInOwnProcess(400000, 20, 3000, 3);  // 100 MB
  // One founding couple: the family drawn holds nearly everyone, the largest tree a file can give.
  importInOwnProcess(400000, 1, 3000, 1);
  importInOwnProcess(1200000, 20, 0, 3);  // 300 MB: the memory goal only
  std::string shared = sharedNoteFile(2000);
  for (int run = 0; run < 3; ++run) {
    auto start = std::chrono::steady_clock::now();
    auto graph = gedcom::readGedcom(shared);
    std::printf("a 20 KB note shared by %zu people, %.0f KB: %4.1f ms (goal 50)\n", graph->people.size(),
                shared.size() / 1e3, msSince(start));
  }
  auto big = sample::generated(10000);
  for (int run = 0; run < 5; ++run) {
    auto start = std::chrono::steady_clock::now();
    std::string written = gedcom::writeGedcom(big, "1 JAN 2026");
    std::printf("write %zu people: %4.1f ms (goal 200), %.1f MB\n", big.people.size(), msSince(start), written.size() / 1e6);
  }
}
