#pragma once
// A GEDZIP file (.gdz): a zip holding "gedcom.ged" and the pictures its OBJE records name.
#include <string>
#include <vector>

namespace gedcom {

struct ZipFile {
  std::string name;   // the path inside the zip, with "/" between folders
  std::string bytes;
};

// The files as one zip, each stored as it is: the pictures are JPEG and PNG, which deflate would
// not make smaller, and the GEDCOM text is small beside them.
std::string storedZip(const std::vector<ZipFile>& files);

}  // namespace gedcom
