// Routing after fixes, through the worker itself: an input whose fixes succeeded is routed by
// what its processed document still shows, the same as a second job that only checks that
// document with the same profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "GFSystemFonts.h"
#include "GOVisitorSettings.h"
#include "GmProfileFile.h"
#include "GpetBinding.h"
#include "GpetColourItems.h"
#include "GpetDocumentEncoding.h"
#include "GpetDocumentItems.h"
#include "GpetFontEmbeddingItems.h"
#include "GpetOPIItems.h"
#include "GpetItemIdentities.h"
#include "GpetPDFVersionCheck.h"
#include "GpetPageItems.h"
#include "GpetProfileItem.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"
#include "OutsideJudges.h"
#include "GpetVisitorList.h"
#include "ItemsProfileFile.h"
#include "ColourKindsPdf.h"
#include "OpiImagePdf.h"
#include "PdfBuilder.h"
#include "SRGBProfileBytes.h"
#include "ProcessRunner.h"
#include "TaskTestSupport.h"

namespace fs = std::filesystem;

namespace {

void RegisterItems() {
    GpetRegisterDocumentItems();
    GpetRegisterColourItems();
    GpetRegisterPageItems();
}

std::string Parameter(const std::string& key, const std::string& value) {
    return "<Parameter key=\"" + key + "\">" + value + "</Parameter>";
}

struct JobOutcome {
    ProcessResult process;
    std::map<std::string, std::string> routes;  // input name -> output name
    int fixes = 0, failures = 0, errors = 0;
};

int CountOf(const std::string& out, const std::string& key) {
    const std::regex line("MESSAGE INFO TarvexTask\\.Message\\." + key + " (\\d+)");
    int total = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) total += std::stoi((*it)[1]);
    return total;
}

// Runs one job over the inputs of the folder with the profile; the outputs land in outFolder.
JobOutcome RunJob(const fs::path& folder, const std::vector<std::string>& inputs, const fs::path& profile,
                  const std::string& outFolder) {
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

// A page that shows text in the given font dictionary (added to builder when given).
std::string TextPdf(const std::string& fontDict, const std::string& version = "1.4", PdfBuilder* builder = nullptr) {
    PdfBuilder own;
    PdfBuilder& pdf = builder ? *builder : own;
    pdf.SetVersion(version);
    const int font = pdf.AddObject(fontDict);
    pdf.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                "BT /F1 24 Tf 30 100 Td (Fixed text) Tj ET");
    return pdf.Build();
}

// A page that shows text in a font whose program is embedded: fontDict holds the font's
// own entries, fileKey the descriptor's key for the program's stream with its entries.
std::string EmbeddedTextPdf(const std::string& fontDict, const std::string& fontName, const std::string& fileKey,
                            const std::string& streamEntries, const std::string& program,
                            const std::string& version = "1.4") {
    PdfBuilder pdf;
    pdf.SetVersion(version);
    const int file = pdf.AddStream(streamEntries, program);
    const int descriptor =
        pdf.AddObject("<< /Type /FontDescriptor /FontName /" + fontName +
                      " /Flags 32 /FontBBox [-200 -250 1200 950] /ItalicAngle 0 /Ascent 900 /Descent -250"
                      " /CapHeight 700 /StemV 80 " +
                      fileKey + " " + std::to_string(file) + " 0 R >>");
    std::string widths;
    for (int code = 32; code <= 126; ++code) widths += " 600";
    return TextPdf("<< /Type /Font " + fontDict + " /BaseFont /" + fontName +
                       " /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar 126 /Widths [" + widths +
                       "] /FontDescriptor " + std::to_string(descriptor) + " 0 R >>",
                   version, &pdf);
}

// The bytes of an installed font file of that PostScript name ("" when none is installed).
std::string InstalledProgram(const std::string& postScriptName, const std::string& extension) {
    for (const GFSystemFonts::Match& face : GFSystemFonts::FindFaces(postScriptName))
        if (fs::path(face.path).extension() == extension) return TestFolder::Read(face.path);
    return std::string();
}

}  // namespace

// pdffonts' emb column for each font of the file.
std::vector<bool> FontsEmbedded(const fs::path& path) {
    const ProcessResult r = RunProgram("/usr/bin/pdffonts", {path.string()});
    std::vector<bool> out;
    const std::regex row(R"((yes|no)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)");
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, row)) out.push_back(m[1] == "yes");
    }
    return out;
}

// Each fix that claims success (fixes logged, no failure) leaves its input routed by what the
// processed document still shows: a second job that only checks the saved document with the
// same profile routes it to the same output.
TEST(FixedInputRouting, AFixedInputIsRoutedByTheRecheckOfWhatWasSaved) {
    RegisterItems();
    const GValue on(true);
    const std::string helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    const std::string trueTypeCourier =
        "<< /Type /Font /Subtype /TrueType /BaseFont /Courier /Encoding /WinAnsiEncoding >>";
    const std::string dejaVu = InstalledProgram("DejaVuSans", ".ttf");
    const std::string nimbusOpenType = InstalledProgram("NimbusSans-Regular", ".otf");
    ASSERT_FALSE(dejaVu.empty()) << "DejaVu Sans is not installed (fonts-dejavu-core)";
    ASSERT_FALSE(nimbusOpenType.empty()) << "Nimbus Sans is not installed (fonts-urw-base35)";
    const std::string trueTypeLength = "/Length1 " + std::to_string(dejaVu.size());
    struct Case {
        const char* name;
        std::string input;
        std::vector<ProfileItemSetting> items;
        const char* header;   // the saved file's version, when the case fixes it
        bool subset = false;  // the fix embeds subsets
    } cases[] = {
        {"font embedding",
         TextPdf(helvetica),
         {{GpetFontNotEmbedded::kTypeID, {{GpetFontNotEmbedded::kFixOn, on}}}},
         nullptr},
        {"font embedding into a TrueType dictionary",
         TextPdf(trueTypeCourier),
         {{GpetFontNotEmbedded::kTypeID, {{GpetFontNotEmbedded::kFixOn, on}}}},
         nullptr},
        {"font embedding with the version fixed to 1.3 in a PDF 1.3 file",
         TextPdf(helvetica, "1.3"),
         {{GpetFontNotEmbedded::kTypeID, {{GpetFontNotEmbedded::kFixOn, on}}},
          {GpetPDFVersionCheck::kTypeID,
           {{GpetPDFVersionCheck::kOperator1, GValue(4L)},  // report versions above 1.3
            {GpetPDFVersionCheck::kVersion1, GValue(1L)},
            {GpetPDFVersionCheck::kFixOn, on},
            {GpetPDFVersionCheck::kFixVersion, GValue(1L)}}}},
         "%PDF-1.3"},
        {"version fix to 1.3 of a PDF 1.6 file",
         TextPdf(helvetica, "1.6"),
         {{GpetPDFVersionCheck::kTypeID,
           {{GpetPDFVersionCheck::kOperator1, GValue(4L)},
            {GpetPDFVersionCheck::kVersion1, GValue(1L)},
            {GpetPDFVersionCheck::kFixOn, on},
            {GpetPDFVersionCheck::kFixVersion, GValue(1L)}}}},
         "%PDF-1.3"},
        {"complete program for a subset",
         EmbeddedTextPdf("/Subtype /TrueType", "ABCDEF+DejaVuSans", "/FontFile2", trueTypeLength, dejaVu),
         {{GpetFontsEmbeddedCompletely::kTypeID, {{GpetFontsEmbeddedCompletely::kFixOn, on}}}},
         nullptr},
        {"font embedding as a subset",
         TextPdf(helvetica),
         {{GpetFontNotEmbedded::kTypeID,
           {{GpetFontNotEmbedded::kFixOn, on}, {GpetFontNotEmbedded::kFixForm, GValue(1L)}}}},
         nullptr,
         true},
        {"subset for a complete program",
         EmbeddedTextPdf("/Subtype /TrueType", "DejaVuSans", "/FontFile2", trueTypeLength, dejaVu),
         {{GpetFontsEmbeddedCompletely::kTypeID,
           {{GpetFontsEmbeddedCompletely::kFixOn, on}, {GpetFontsEmbeddedCompletely::kRequiredForm, GValue(0L)}}}},
         nullptr,
         true},
        {"program of a font a viewer can emulate taken out",
         EmbeddedTextPdf("/Subtype /TrueType", "DejaVuSans", "/FontFile2", trueTypeLength, dejaVu),
         {{GpetFontsEmbeddedAcrobatFont::kTypeID, {{GpetFontsEmbeddedAcrobatFont::kFixOn, on}}}},
         nullptr},
        {"OpenType program taken out",
         EmbeddedTextPdf("/Subtype /Type1", "NimbusSans-Regular", "/FontFile3", "/Subtype /OpenType", nimbusOpenType,
                         "1.6"),
         {{GpetFontEmbeddedOpenType::kTypeID, {{GpetFontEmbeddedOpenType::kFixOn, on}}}},
         nullptr},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        folder.Write("in.pdf", c.input);
        WriteItemsProfile(folder / "fix.kfp", c.items, true);
        WriteItemsProfile(folder / "check.kfp", c.items, false);
        const JobOutcome before = RunJob(folder.Path(), {"in.pdf"}, folder / "check.kfp", "before");
        EXPECT_GT(before.errors, 0) << c.name << before.process.out;  // the fix has something to do
        const JobOutcome fixed = RunJob(folder.Path(), {"in.pdf"}, folder / "fix.kfp", "fixed");
        ASSERT_EQ(fixed.process.exitCode, 0) << c.name << fixed.process.err;
        EXPECT_GT(fixed.fixes, 0) << c.name << fixed.process.out;
        EXPECT_EQ(fixed.failures, 0) << c.name << fixed.process.out;
        ASSERT_EQ(fixed.routes.size(), 1u) << c.name << fixed.process.out;
        const fs::path saved = folder / "fixed" / fixed.routes.begin()->second / fixed.routes.begin()->first;
        EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--check", saved.string()}).exitCode, 0) << c.name;
        const bool embeds =
            c.items[0].type == GpetFontNotEmbedded::kTypeID || c.items[0].type == GpetFontsEmbeddedCompletely::kTypeID;
        const bool unembeds = c.items[0].type == GpetFontsEmbeddedAcrobatFont::kTypeID ||
                              c.items[0].type == GpetFontEmbeddedOpenType::kTypeID;
        for (bool embedded : FontsEmbedded(saved)) {
            if (embeds) {
                EXPECT_TRUE(embedded) << c.name;
            }
            if (unembeds) {
                EXPECT_FALSE(embedded) << c.name;
            }
        }
        if (c.header) {
            EXPECT_EQ(TestFolder::Read(saved).substr(0, 8), c.header) << c.name;
        }
        if (c.subset) {  // pdffonts: a tagged name, emb yes, sub yes
            EXPECT_TRUE(std::regex_search(RunProgram("/usr/bin/pdffonts", {saved.string()}).out,
                                          std::regex(R"([A-Z]{6}\+\S+\s.*yes\s+yes\s+(yes|no)\s+\d+\s+\d+)")))
                << c.name;
        }
        fs::copy_file(saved, folder / "again.pdf");
        const JobOutcome recheck = RunJob(folder.Path(), {"again.pdf"}, folder / "check.kfp", "recheck");
        ASSERT_EQ(recheck.routes.size(), 1u) << c.name << recheck.process.out;
        EXPECT_EQ(recheck.errors, 0) << c.name << recheck.process.out;
        EXPECT_EQ(fixed.routes.begin()->second, recheck.routes.begin()->second)
            << c.name << fixed.process.out << recheck.process.out;
        EXPECT_EQ(fixed.errors, recheck.errors) << c.name;
    }
}

// The binding fix sets the side of every document, also right after the encoding fix, whose
// data-format selection picks only documents of the other format: a binary document that the
// encoding fix (binary required) leaves alone still gets its binding changed, and the saved
// file passes the same items' re-check.
TEST(FixedInputRouting, TheBindingFixAfterTheEncodingFixSetsTheSideOfEveryDocument) {
    RegisterItems();
    RequireTools("qpdf");
    const GValue on(true);
    const long bindingFixOn = 3015;  // the binding item's fix switch; side setting 0 reports left binding
    PdfBuilder pdf;
    std::string pixels;
    for (int i = 0; i < 16 * 16; ++i) pixels += char(0x80 + i % 128);  // 8-bit bytes: a binary document
    const int image = pdf.AddStream(
        "/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceGray /BitsPerComponent 8", pixels);
    pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /XObject << /Im1 " + std::to_string(image) + " 0 R >> >>",
                "q 50 0 0 50 20 20 cm /Im1 Do Q");
    TestFolder folder;
    folder.Write("in.pdf", pdf.Build());
    const std::vector<ProfileItemSetting> items = {
        {GpetDocumentEncoding::kTypeID, {{GpetDocumentEncoding::kFixOn, on}}},
        {GpetBinding::kTypeID, {{bindingFixOn, on}}}};
    WriteItemsProfile(folder / "fix.kfp", items, true);
    WriteItemsProfile(folder / "check.kfp", items, false);
    const JobOutcome before = RunJob(folder.Path(), {"in.pdf"}, folder / "check.kfp", "before");
    EXPECT_EQ(before.errors, 1) << before.process.out;  // the binding, not the data format

    const JobOutcome fixed = RunJob(folder.Path(), {"in.pdf"}, folder / "fix.kfp", "fixed");
    ASSERT_EQ(fixed.process.exitCode, 0) << fixed.process.err;
    EXPECT_EQ(fixed.fixes, 1) << fixed.process.out;
    EXPECT_EQ(fixed.failures, 0) << fixed.process.out;
    ASSERT_EQ(fixed.routes.size(), 1u) << fixed.process.out;
    const fs::path saved = folder / "fixed" / fixed.routes.begin()->second / fixed.routes.begin()->first;
    EXPECT_TRUE(QpdfCheck(saved));
    const ProcessResult objects =
        RunProgram("/usr/bin/qpdf", {"--qdf", "--object-streams=disable", saved.string(), "-"});
    EXPECT_NE(objects.out.find("/Direction /R2L"), std::string::npos) << "the saved file's binding is unchanged";

    fs::copy_file(saved, folder / "again.pdf");
    const JobOutcome recheck = RunJob(folder.Path(), {"again.pdf"}, folder / "check.kfp", "recheck");
    ASSERT_EQ(recheck.routes.size(), 1u) << recheck.process.out;
    EXPECT_EQ(recheck.errors, 0) << recheck.process.out;
    EXPECT_EQ(fixed.routes.begin()->second, recheck.routes.begin()->second);
}

namespace {

// What one input of a job came to: its output and its counts.
struct InputOutcome {
    std::string route;
    int errors = 0, failures = 0, fixes = 0;
};

// The outcome of each input of a job with several inputs, by its output file's name (the
// output name "p", "-" and the input's name).
std::map<std::string, InputOutcome> PerInput(const ProcessResult& job) {
    std::map<std::string, InputOutcome> inputs;
    std::istringstream lines(job.out);
    std::string line;
    InputOutcome* current = nullptr;
    const std::regex input("MESSAGE INFO TarvexTask\\.Message\\.InputFile (\\S+)");
    const std::regex count(
        "MESSAGE INFO TarvexTask\\.Message\\.(NrErrors|NrCritialFailures|NrNonCriticalFailures|NrFixes) (\\d+)");
    const std::regex output("OUTPUT \\d+ (\\S+) \\S+ -> (\\S+)");
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, input)) {
            current = &inputs["p-" + fs::path(m[1].str()).filename().string()];
        } else if (current && std::regex_search(line, m, count)) {
            const int n = std::stoi(m[2]);
            if (m[1] == "NrErrors")
                current->errors += n;
            else if (m[1] == "NrFixes")
                current->fixes += n;
            else
                current->failures += n;
        } else if (std::regex_search(line, m, output)) {
            inputs[fs::path(m[2].str()).filename().string()].route = m[1];
        }
    }
    return inputs;
}

// The boolean parameter that switches the item's fix on: the first one that is off by
// default and makes the item create fix visitors.
bool FindFixSwitch(long type, long& key) {
    std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(type));
    if (!item || !item->GetHasFix()) return false;
    item->SetDefaults();
    std::vector<long> candidates;
    for (const auto& entry : item->GetParameters())
        if (entry.second.GetType() == GValue::kBool && !entry.second.GetBool()) candidates.push_back(entry.first);
    std::sort(candidates.begin(), candidates.end());
    for (long candidate : candidates) {
        std::unique_ptr<GpetProfileItem> probe(GetProfileItemManager()->CreateItem(type));
        probe->SetDefaults();
        probe->SetParameter(candidate, GValue(true));
        GpetVisitorList list;
        probe->CreateFixVisitors(nullptr, true, list);
        const bool fixes = VisitorListGetCount(list) > 0;
        if (fixes) {
            key = candidate;
            return true;
        }
    }
    return false;
}

// Calls `take` for every item that has a fix, with the key of the switch that turns it on.
void ForEachFixSwitch(const std::function<void(const GpetItemIdentity&, long)>& take) {
    for (const GpetItemIdentity& identity : GpetGetItemIdentities()) {
        long key = 0;
        if (FindFixSwitch(identity.typeId, key)) take(identity, key);
    }
}

// A fixing profile and its check-only twin, with what judging them found.
struct FixCase {
    std::string name;
    std::vector<ProfileItemSetting> fixing, checking;
    std::vector<std::string> problems;
    int judged = 0;
};

// The inputs the fix cases run over: fonts that are not embedded, colours of every kind with
// images and an annotation, a large image.
std::vector<std::string> WriteFixInputs(TestFolder& folder) {
    folder.Write("text.pdf",
                 TextPdf("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>", "1.3"));
    EXPECT_TRUE(WriteColourKindsPdf((folder / "colours.pdf").string(), SRGBProfileBytes()));
    PdfBuilder pdf;
    std::string pixels;
    for (int i = 0; i < 200 * 200; ++i) pixels += std::string{char(i % 251), char(i % 241), char(i % 239)};
    const int image = pdf.AddStream(
        "/Type /XObject /Subtype /Image /Width 200 /Height 200 /ColorSpace /DeviceRGB /BitsPerComponent 8", pixels);
    pdf.AddPage("/MediaBox [0 0 300 300] /Resources << /XObject << /Im1 " + std::to_string(image) + " 0 R >> >>",
                "q 72 0 0 72 20 20 cm /Im1 Do Q");
    folder.Write("image.pdf", pdf.Build());
    return {"text.pdf", "colours.pdf", "image.pdf"};
}

// Runs each case's fixing job over the inputs and, wherever a fix claims success (fixes
// logged, no failure), a check-only job over what was saved: the input must go where the
// re-check sends it, and the saved text must still read as the input's. A few cases at a time.
void JudgeFixCases(TestFolder& folder, const std::vector<std::string>& inputs, std::vector<FixCase>& cases) {
    for (const FixCase& c : cases) {
        WriteItemsProfile(folder / (c.name + "-fix.kfp"), c.fixing, true);
        WriteItemsProfile(folder / (c.name + "-check.kfp"), c.checking, false);
    }
    auto judge = [&](FixCase& c) {
        const fs::path item = folder / c.name;
        fs::create_directories(item / "again");
        std::vector<std::string> paths;
        for (const std::string& input : inputs) paths.push_back((folder / input).string());
        const JobOutcome fixed = RunJob(item, paths, folder / (c.name + "-fix.kfp"), "fixed");
        if (fixed.process.exitCode != 0) {
            c.problems.push_back("the fixing job ended with " + std::to_string(fixed.process.exitCode));
            return;
        }
        const auto fixedInputs = PerInput(fixed.process);
        std::vector<std::string> saved;
        for (const auto& entry : fixedInputs) {
            const fs::path file = item / "fixed" / entry.second.route / entry.first;
            const fs::path copy = item / "again" / entry.first.substr(2);  // "p-" taken off: the same output names
            std::error_code error;
            fs::copy_file(file, copy, error);
            if (error)
                c.problems.push_back("no saved file " + file.string());
            else
                saved.push_back(copy.string());
        }
        const fs::path savedText = item / "again" / "text.pdf";
        if (fs::exists(savedText) &&
            RunProgram("/usr/bin/pdftotext", {savedText.string(), "-"}).out.find("Fixed text") == std::string::npos)
            c.problems.push_back("the saved text.pdf no longer reads \"Fixed text\"");
        bool claimed = false;
        for (const auto& entry : fixedInputs)
            claimed = claimed || (entry.second.fixes > 0 && entry.second.failures == 0);
        if (!claimed) return;  // nothing to judge: the fix found nothing to do here
        const auto recheck = PerInput(RunJob(item, saved, folder / (c.name + "-check.kfp"), "recheck").process);
        for (const auto& entry : fixedInputs) {
            const InputOutcome& f = entry.second;
            if (f.fixes == 0 || f.failures > 0 || f.route == "TarvexFailed") continue;
            ++c.judged;
            const auto again = recheck.find(entry.first);
            if (again == recheck.end())
                c.problems.push_back(entry.first + " was not re-checked");
            else if (again->second.route != f.route)
                c.problems.push_back(entry.first + " went to " + f.route + " with " + std::to_string(f.errors) +
                                     " errors after the fix; the re-check sends it to " + again->second.route +
                                     " with " + std::to_string(again->second.errors));
        }
    };
    const size_t parallel = 4;
    for (size_t first = 0; first < cases.size(); first += parallel) {
        std::vector<std::future<void>> running;
        for (size_t i = first; i < std::min(cases.size(), first + parallel); ++i)
            running.push_back(std::async(std::launch::async, judge, std::ref(cases[i])));
        for (auto& r : running) r.get();
    }
}

// Adds a failure for each problem a case found; answers how many inputs were judged.
int ReportFixCases(const std::vector<FixCase>& cases) {
    int judged = 0;
    for (const FixCase& c : cases) {
        judged += c.judged;
        for (const std::string& problem : c.problems) ADD_FAILURE() << c.name << ": " << problem;
    }
    return judged;
}

// Writes the fix inputs, judges the cases over them and reports: there must be more than
// `moreCasesThan` cases and more than `moreJudgedThan` judged inputs.
void JudgeAndReportFixCases(TestFolder& folder, std::vector<FixCase>& cases, size_t moreCasesThan, int moreJudgedThan) {
    ASSERT_GT(cases.size(), moreCasesThan);
    JudgeFixCases(folder, WriteFixInputs(folder), cases);
    EXPECT_GT(ReportFixCases(cases), moreJudgedThan);
}

}  // namespace

// Every item fix with its defaults, alone, over inputs of several kinds: wherever a fix claims
// success, the input goes where a second job that only checks the saved document sends it.
TEST(FixedInputRouting, EveryItemFixThatSucceedsRoutesLikeTheRecheck) {
    RegisterItems();
    TestFolder folder;
    std::vector<FixCase> cases;
    ForEachFixSwitch([&](const GpetItemIdentity& identity, long key) {
        cases.push_back({identity.className, {{identity.typeId, {{key, GValue(true)}}}}, {{identity.typeId, {}}}, {}});
    });
    JudgeAndReportFixCases(folder, cases, 20u, 10);
}

// All fixes of one family (the items of one category) on together in one profile: where they
// claim success, the input goes where the same items' re-check of the saved document sends it,
// and the text still reads as before.
TEST(FixedInputRouting, AllFixesOfAFamilyTogetherRouteLikeTheRecheck) {
    RegisterItems();
    TestFolder folder;
    std::map<long, FixCase> families;
    ForEachFixSwitch([&](const GpetItemIdentity& identity, long key) {
        FixCase& family = families[identity.category];
        family.name = "category-" + std::to_string(identity.category);
        family.fixing.push_back({identity.typeId, {{key, GValue(true)}}});
        family.checking.push_back({identity.typeId, {}});
    });
    std::vector<FixCase> cases;
    for (auto& entry : families)
        if (entry.second.fixing.size() > 1) cases.push_back(entry.second);
    JudgeAndReportFixCases(folder, cases, 3u, 3);
}

// The "OPI missing" item in a job: the engine's own check reports each object whose OPI
// information names a high-resolution file that is not found (relative names are taken from
// the input's folder), and nothing for the one whose file is there.
TEST(OPIMissingInAJob, ObjectsWhoseHighResolutionFileIsMissingAreReported) {
    RegisterItems();
    TestFolder folder;
    fs::create_directories(folder / "hires");
    folder.Write("hires/present.tif", "II*\0");
    PdfBuilder pdf;
    auto image = [&](const std::string& opi) {
        return pdf.AddStream(
            "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /OPI " + opi,
            std::string(1, '\x80'));
    };
    const int present = image("<< /1.3 << /Type /OPI /Version 1.3 /F (hires/present.tif) >> >>");
    const int missing = image("<< /1.3 << /Type /OPI /Version 1.3 /F (hires/missing.tif) >> >>");
    const int absent = image("<< /2.0 << /Type /OPI /Version 2.0 /F << /Type /Filespec /F (/no/such/art.eps) >> >> >>");
    pdf.AddPage("/MediaBox [0 0 300 300] /Resources << /XObject << /A " + std::to_string(present) + " 0 R /B " +
                    std::to_string(missing) + " 0 R /C " + std::to_string(absent) + " 0 R >> >>",
                "q 50 0 0 50 10 10 cm /A Do Q q 50 0 0 50 100 10 cm /B Do Q q 50 0 0 50 200 10 cm /C Do Q");
    folder.Write("opi.pdf", pdf.Build());
    WriteItemsProfile(folder / "opi.kfp", {{GpetImagesOPIMissing::kTypeID, {}}}, false);
    const JobOutcome job = RunJob(folder.Path(), {"opi.pdf"}, folder / "opi.kfp", "out");
    ASSERT_EQ(job.process.exitCode, 0) << job.process.err;
    EXPECT_EQ(job.errors, 1) << job.process.out;  // one error: the check's, for both objects
    EXPECT_NE(job.process.out.find("LogError OPI reference has a problem"), std::string::npos) << job.process.out;
    ASSERT_EQ(job.routes.size(), 1u) << job.process.out;
    EXPECT_EQ(job.routes.begin()->second, "TarvexError");

    // With the missing files in place, nothing is reported.
    folder.Write("hires/missing.tif", "II*\0");
    folder.Write("found.pdf", OpiImagePdf("hires/missing.tif", 100, '\x80').Build());
    const JobOutcome found = RunJob(folder.Path(), {"found.pdf"}, folder / "opi.kfp", "found");
    EXPECT_EQ(found.errors, 0) << found.process.out;
}
