/*
 * Builds the output folder's path under Documents; nothing is created here.
 */
#include "output/output_dir.h"

#include "platform/platform.h"

std::filesystem::path outputDir() { return platform::documentsDir() / platform::pathOf("עצי משפחה"); }
