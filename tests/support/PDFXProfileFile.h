#pragma once
// A profile file holding the PDF/X compliance item of one version, written the way the
// profile editor saves one: the default items with fixing switched on or off (fix logging
// on), and the PDF/X item reporting as errors, its fix on or off, holding the default fixes
// of its version. Header only: the tests that use it link the standards items.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GOVisitorSettings.h"
#include "GmProfileFile.h"
#include "GpetItemIdentities.h"
#include "GpetPDFXCompliancy.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"

// The PDF/X item of the version, reporting as errors, its fix on or off, holding the
// default fixes of that version (a new item holds those of version 0).
inline std::unique_ptr<GpetPDFXCompliancy> MakePDFXItem(long version, bool fix) {
    std::unique_ptr<GpetProfileItem> made(GetProfileItemManager()->CreateItem(GpetPDFXCompliancy::kTypeID));
    std::unique_ptr<GpetPDFXCompliancy> item(dynamic_cast<GpetPDFXCompliancy*>(made.get()));
    if (!item) return nullptr;
    made.release();
    item->SetParameter(kGpetKeySeverity, GValue(1L));
    item->SetParameter(GpetPDFXCompliancy::kVersion, GValue(version));
    item->SetParameter(GpetPDFXCompliancy::kFixOn, GValue(fix));
    while (!item->GetFixes().IsEmpty()) item->RemoveFixAt(0);
    item->AddDefaultFixes();
    return item;
}

// Fills a new profile: name and description, the default items with fixing on or off, and
// the PDF/X item.
inline void FillPDFXProfile(GmProfile& profile, long version, bool fix, const std::string& name,
                            const std::string& description) {
    profile.SetVersion(4, 0);
    if (!name.empty()) profile.SetName(GString(name.c_str()));
    if (!description.empty()) profile.SetDescription(GString(description.c_str()));
    profile.SetAuthor(GString("Tarvex sample"));
    AddDefaultProfileItems(&profile);
    GAArray general = profile.GetProblemsInCategory(kGpetCategoryGeneral, false);
    GADict dict;
    ASSERT_TRUE(general.GetSize() == 1 && general.GetDict(0, dict));
    dict.PutBoolean(GAKey(long(kGpetParamFixingEnabled)), fix);
    dict.PutBoolean(GAKey(long(kGpetParamLogFixes)), true);
    std::unique_ptr<GpetPDFXCompliancy> item = MakePDFXItem(version, fix);
    ASSERT_TRUE(item);
    GOVisitorSettings settings{GOPDFDict(profile.GetDoc())};
    item->Save(settings);
    profile.SetCategoryState(GpetPDFXCompliancy::kCategory, true);
    GAArray stored = profile.GetProblemsInCategory(GpetPDFXCompliancy::kCategory, true);
    profile.PutProblemsInCategory(GpetPDFXCompliancy::kCategory, static_cast<long>(stored.GetSize()),
                                  settings.GetDict());
}

inline void WritePDFXProfile(const std::filesystem::path& path, long version, bool fix, const std::string& name = "",
                             const std::string& description = "") {
    GmProfileFile file(GPathName(path), true);
    FillPDFXProfile(*file.GetProfile(), version, fix, name, description);
    ASSERT_TRUE(file.Save());
}
