#pragma once
// Safe file names for what the user takes out of the program, and a free name in a folder.
#include <filesystem>
#include <string>
#include <string_view>

// A file name without extension made from a tree's title: trimmed, stripped of the characters no
// file system accepts, at most 60 code points, "עץ משפחה" when nothing is left, and never a name
// that Windows takes for a device ("NUL" becomes "NUL_"). Never empty.
std::string fileName(std::string_view title);

// The file name of a poster of `cols` by `rows` sheets: the tree's file name and the grid, as in
// "משפחת כהן - פוסטר 3x4".
std::string posterFileName(std::string_view title, int cols, int rows);

// The first free path in `folder` among name+extension, "name (2)"+extension, "name (3)"... The
// extension comes with its dot (".pdf"). The name is taken by making an empty file there in one
// step, so an existing file is never chosen, not even one made by another writer a moment ago;
// the caller writes into that file, or removes it when it gives up. Empty when the folder takes no
// file at all: the caller must not write then.
std::filesystem::path uniquePath(const std::filesystem::path& folder, std::string_view name,
                                 std::string_view extension);
