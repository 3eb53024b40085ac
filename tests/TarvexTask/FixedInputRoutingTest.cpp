// Routing after fixes, through the worker itself: an input whose fixes succeeded is routed by
// what its processed document still shows, the same as a second job that only checks that
// document with the same profile.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>

#include "GOVisitorSettings.h"
#include "GmProfileFile.h"
#include "GpetColourItems.h"
#include "GpetDocumentItems.h"
#include "GpetFontEmbeddingItems.h"
#include "GpetItemIdentities.h"
#include "GpetPageItems.h"
#include "GpetProfileItem.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"
#include "GpetVisitorList.h"
#include "PdfBuilder.h"
#include "ProcessRunner.h"
#include "TaskTestSupport.h"

namespace fs = std::filesystem;

namespace {

void RegisterItems()
{
    GpetRegisterDocumentItems();
    GpetRegisterColourItems();
    GpetRegisterPageItems();
}

// Writes a current-format profile file: the default items with fixing switched on or off,
// and the given item.
void WriteProfile(const fs::path& path, GpetProfileItem& item, bool fixing)
{
    GmProfileFile file(GPathName(path), true);
    GmProfile* profile = file.GetProfile();
    profile->SetVersion(4, 0);
    AddDefaultProfileItems(profile);
    GAArray general = profile->GetProblemsInCategory(kGpetCategoryGeneral, false);
    GADict dict;
    ASSERT_TRUE(general.GetSize() == 1 && general.GetDict(0, dict));
    dict.PutBoolean(GAKey(long(kGpetParamFixingEnabled)), fixing);
    dict.PutBoolean(GAKey(long(kGpetParamLogFixes)), true);
    GOVisitorSettings settings{GOPDFDict(profile->GetDoc())};
    item.Save(settings);
    const long category = GpetGetItemCategory(item.GetID());
    profile->SetCategoryState(category, true);
    GAArray items = profile->GetProblemsInCategory(category, true);
    profile->PutProblemsInCategory(category, static_cast<long>(items.GetSize()), settings.GetDict());
    ASSERT_TRUE(file.Save());
}

std::string Parameter(const std::string& key, const std::string& value)
{
    return "<Parameter key=\"" + key + "\">" + value + "</Parameter>";
}

struct JobOutcome {
    ProcessResult process;
    std::map<std::string, std::string> routes;   // input name -> output name
    int fixes = 0, failures = 0, errors = 0;
};

int CountOf(const std::string& out, const std::string& key)
{
    const std::regex line("MESSAGE INFO TarvexTask\\.Message\\." + key + " (\\d+)");
    int total = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) total += std::stoi((*it)[1]);
    return total;
}

// Runs one job over the inputs of the folder with the profile; the outputs land in outFolder.
JobOutcome RunJob(const fs::path& folder, const std::vector<std::string>& inputs, const fs::path& profile,
                  const std::string& outFolder)
{
    std::string list;
    for (const std::string& input : inputs) list += "<Input>" + input + "</Input>";
    const fs::path ticket = folder / (outFolder + ".xml");
    std::ofstream(ticket) << "<Ticket taskType=\"TARVEXTASK\"><Routing text=\"Preflight\"/><Inputs>" << list
                          << "</Inputs><Output folder=\"" << outFolder << "\" name=\"p\"/><Parameters>"
                          << Parameter("TarvexTask.Profile", "<URL>" + profile.string() + "</URL>")
                          << Parameter("TarvexTask.WarnError", "<Int32>1</Int32>") << "</Parameters></Ticket>";
    JobOutcome outcome;
    outcome.process = RunProgram(WorkerPath(), {"--ticket", ticket.string()});
    const std::regex output("OUTPUT \\d+ (\\S+) \\S+ -> (\\S+)");
    const std::string& out = outcome.process.out;
    for (std::sregex_iterator it(out.begin(), out.end(), output), end; it != end; ++it)
        outcome.routes[fs::path((*it)[2].str()).filename().string()] = (*it)[1];
    outcome.fixes = CountOf(out, "NrFixes");
    outcome.errors = CountOf(out, "NrErrors");
    outcome.failures = CountOf(out, "NrFailures");
    return outcome;
}

// A page that shows text in the given font dictionary.
std::string TextPdf(const std::string& fontDict, const std::string& version = "1.4")
{
    PdfBuilder pdf;
    pdf.SetVersion(version);
    const int font = pdf.AddObject(fontDict);
    pdf.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                "BT /F1 24 Tf 30 100 Td (Fixed text) Tj ET");
    return pdf.Build();
}

}  // namespace

TEST(FixedInputRouting, EmbeddedFontsRouteByTheRecheck)
{
    RegisterItems();
    TestFolder folder;
    folder.Write("helvetica.pdf", TextPdf("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(GpetFontNotEmbedded::kTypeID));
    ASSERT_TRUE(item);
    item->SetDefaults();
    item->SetParameter(kGpetKeySeverity, GValue(1L));   // an error
    item->SetParameter(GpetFontNotEmbedded::kFixOn, GValue(true));
    WriteProfile(folder / "fix.kfp", *item, true);
    WriteProfile(folder / "check.kfp", *item, false);
    const JobOutcome fixed = RunJob(folder.Path(), {"helvetica.pdf"}, folder / "fix.kfp", "fixed");
    ASSERT_EQ(fixed.process.exitCode, 0) << fixed.process.err;
    EXPECT_GT(fixed.fixes, 0) << fixed.process.out;
    EXPECT_EQ(fixed.failures, 0) << fixed.process.out;
    ASSERT_EQ(fixed.routes.size(), 1u) << fixed.process.out;
    const std::string saved = (folder / "fixed" / fixed.routes.begin()->second / fixed.routes.begin()->first).string();
    fs::copy_file(saved, folder / "again.pdf");
    const JobOutcome recheck = RunJob(folder.Path(), {"again.pdf"}, folder / "check.kfp", "recheck");
    ASSERT_EQ(recheck.routes.size(), 1u) << recheck.process.out;
    EXPECT_EQ(fixed.routes.begin()->second, recheck.routes.begin()->second) << fixed.process.out << recheck.process.out;
}
