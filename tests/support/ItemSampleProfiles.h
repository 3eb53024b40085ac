#pragma once
// The sample profiles committed with the sources: whoever changes one writes it anew by
// running its test with TARVEX_WRITE_SAMPLE_PROFILE set. Header only.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "GPathName.h"
#include "GmProfile.h"
#include "GmProfileFile.h"

// Writes the sample profile at the path anew from the fill when TARVEX_WRITE_SAMPLE_PROFILE
// is set; false when it was asked for and could not be saved.
inline bool RewriteSampleProfileWhenAsked(const std::filesystem::path& path,
                                          const std::function<void(GmProfile&)>& fill) {
    if (!std::getenv("TARVEX_WRITE_SAMPLE_PROFILE")) return true;
    std::filesystem::create_directories(path.parent_path());
    GmProfileFile file(GPathName(path), true);
    fill(*file.GetProfile());
    return file.Save();
}
