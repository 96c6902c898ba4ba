#pragma once
// The folder under Documents that receives PDF, PNG and exchange files.
#include <filesystem>

std::filesystem::path outputDir();
