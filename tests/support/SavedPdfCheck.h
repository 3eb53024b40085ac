#pragma once
#include <filesystem>

#include "GADoc.h"
#include "OutsideJudges.h"

// Saves the document to the path as a whole (or with the given save mode) and opens the file
// again; the caller judges the file with QpdfCheck (OutsideJudges.h).
GADoc SaveAndOpenAgain(const GADoc& doc, const std::filesystem::path& path, long saveMode = 1);
