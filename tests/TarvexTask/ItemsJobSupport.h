#pragma once
// Worker jobs over profiles of real items: a profile file holding items (each reporting
// errors) and a job over one input with it, with the job's counts and where the document
// went.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "GOVisitorSettings.h"
#include "GmProfileFile.h"
#include "GpetItemIdentities.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"
#include "ProcessRunner.h"
#include "TaskTestSupport.h"

namespace ItemsJob {
namespace fs = std::filesystem;

struct Setting {
    long type;
    std::vector<std::pair<long, GValue>> parameters;
};

// A profile file with the default items (fixing on or off) and the items, each reporting errors.
inline void WriteItemsProfile(const fs::path& path, const std::vector<Setting>& items, bool fixing) {
    GmProfileFile file(GPathName(path), true);
    GmProfile* profile = file.GetProfile();
    profile->SetVersion(4, 0);
    AddDefaultProfileItems(profile);
    GAArray general = profile->GetProblemsInCategory(kGpetCategoryGeneral, false);
    GADict dict;
    ASSERT_TRUE(general.GetSize() == 1 && general.GetDict(0, dict));
    dict.PutBoolean(GAKey(long(kGpetParamFixingEnabled)), fixing);
    dict.PutBoolean(GAKey(long(kGpetParamLogFixes)), true);
    for (const Setting& s : items) {
        std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(s.type));
        ASSERT_TRUE(item);
        item->SetParameter(kGpetKeySeverity, GValue(1L));
        for (const auto& p : s.parameters) item->SetParameter(p.first, p.second);
        GOVisitorSettings settings{GOPDFDict(profile->GetDoc())};
        item->Save(settings);
        const long category = GpetGetItemCategory(item->GetID());
        profile->SetCategoryState(category, true);
        GAArray stored = profile->GetProblemsInCategory(category, true);
        profile->PutProblemsInCategory(category, static_cast<long>(stored.GetSize()), settings.GetDict());
    }
    ASSERT_TRUE(file.Save());
}

struct Job {
    ProcessResult process;
    int errors = 0, fixes = 0, failures = 0;
    fs::path saved;
};

// Runs a job over the input with the profile; the job's counts and where the document went.
inline Job RunItemsJob(const TestFolder& folder, const std::string& input, const fs::path& profile,
                       const std::string& out) {
    const fs::path ticket = folder / (out + ".xml");
    std::ofstream(ticket) << "<Ticket taskType=\"TARVEXTASK\"><Routing text=\"Preflight\"/><Inputs><Input>" << input
                          << "</Input></Inputs><Output folder=\"" << out
                          << "\" name=\"p\"/><Parameters><Parameter key=\"TarvexTask.Profile\"><URL>"
                          << profile.string() << "</URL></Parameter></Parameters></Ticket>";
    Job job;
    job.process = RunProgram(WorkerPath(), {"--ticket", ticket.string()});
    const std::string& text = job.process.out;
    auto count = [&](const std::string& key) {
        std::smatch m;
        return std::regex_search(text, m, std::regex("TarvexTask\\.Message\\." + key + " (\\d+)")) ? std::stoi(m[1])
                                                                                                   : 0;
    };
    job.errors = count("NrErrors");
    job.fixes = count("NrFixes");
    job.failures = count("NrFailures");
    std::smatch m;
    if (std::regex_search(text, m, std::regex("OUTPUT \\d+ \\S+ \\S+ -> (\\S+)"))) job.saved = m[1].str();
    return job;
}

}  // namespace ItemsJob
