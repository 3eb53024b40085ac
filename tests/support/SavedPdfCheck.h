#pragma once
#include <filesystem>

#include "GADoc.h"

// True when qpdf finds nothing wrong with the file (also when qpdf is not installed, so that
// tests still run without it).
bool QpdfCheckPasses(const std::filesystem::path& file);

// Saves the document to the path as a whole (or with the given save mode) and opens the file
// again; the caller judges the file with QpdfCheckPasses.
GADoc SaveAndOpenAgain(const GADoc& doc, const std::filesystem::path& path, long saveMode = 1);
