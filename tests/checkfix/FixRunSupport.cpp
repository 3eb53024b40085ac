/*
 * Carries the shared steps of tests that run a visitor table over a PDF and check the outcome. The
 * selecting helpers put a selection of everything in front of the given visitors and hand the
 * table to Run, which opens the file, executes the table, optionally saves the document and
 * returns pointers into fDatabase. The fixtures' SetUp methods prepare a folder or a sample file
 * before that. The free functions at the end call outside programs to make a PDF/A file and to
 * compare two renderings.
 */
#include "FixRunSupport.h"

#include <stdlib.h>

#include <cmath>
#include <fstream>

#include "GODocument.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "ColourKindsPdf.h"
#include "PdfBuilder.h"
#include "SRGBProfileBytes.h"
#include "ProcessSupport.h"

// Defined here because the header only forward-declares GrReportDatabase, and the unique_ptr
// member needs the complete type to destroy it.
FixRunTest::FixRunTest() = default;
FixRunTest::~FixRunTest() = default;

void FolderFixRunTest::SetUp() {
    FixRunTest::SetUp();
    std::string missing;
    for (const char* tool : fTools) {
        const std::string one = MissingTestTools({tool});
        if (!one.empty()) missing += (missing.empty() ? "" : ", ") + one;
    }
    if (!missing.empty()) {
        // Both FAIL and GTEST_SKIP return from SetUp, so fDir stays empty and no folder is made.
        if (RunningInCI()) FAIL() << "tools missing in CI: " << missing;
        GTEST_SKIP() << "tools missing: " << missing;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / (fPrefix + "-XXXXXX")).string();
    // mkdtemp replaces the X's inside pattern itself, so pattern holds the real folder name
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fDir = pattern;
}

void FolderFixRunTest::TearDown() {
    std::error_code ec;
    // fDir is empty when SetUp stopped early. The error_code overload keeps a failed removal from
    // throwing.
    if (!fDir.empty()) std::filesystem::remove_all(fDir, ec);
    FixRunTest::TearDown();
}

std::string FolderFixRunTest::Write(const PdfBuilder& pdf, const std::string& leaf) {
    const std::string path = Path(leaf);
    EXPECT_TRUE(pdf.WriteTo(path));
    return path;
}

ColourKindsFixRunTest::ColourKindsFixRunTest(const std::string& leaf) : fPath(::testing::TempDir() + leaf) {}

void ColourKindsFixRunTest::SetUp() {
    FixRunTest::SetUp();
    ASSERT_TRUE(WriteColourKindsPdf(fPath, SRGBProfileBytes()));
}

std::string FixRunTest::Write(const PdfBuilder& pdf, const std::string& name) {
    const std::string path = (std::filesystem::path(::testing::TempDir()) / name).string();
    EXPECT_TRUE(pdf.WriteTo(path));
    return path;
}

std::vector<int32_t> FixRunTest::IdsAfterSelectingAll(const std::string& path,
                                                      std::initializer_list<GOVisitorBase*> visitors,
                                                      const std::string& saveTo) {
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    for (GOVisitorBase* visitor : visitors) table.Append(visitor);
    std::vector<int32_t> ids;
    Run(path, table, saveTo, &ids);
    return ids;
}

std::vector<const GrLoggedValues*> FixRunTest::LoggedAfterSelectingAll(const std::string& path,
                                                                       std::initializer_list<GOVisitorBase*> visitors,
                                                                       const std::string& saveTo) {
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    for (GOVisitorBase* visitor : visitors) table.Append(visitor);
    return Run(path, table, saveTo);
}

std::vector<const GrLoggedValues*> FixRunTest::Run(const std::string& path, GOVTable& table, const std::string& saveTo,
                                                   std::vector<int32_t>* ids) {
    GODocument doc{GPathName(path)};
    // Replacing the database frees the logs of the previous run, and with them the pointers that
    // run returned.
    fDatabase = std::make_unique<GrReportDatabase>();
    {
        GOVDocModelAccess access(doc);
        GOVRun run(table, access, GOVScope(), fDatabase.get());
        run.Execute();
    }
    // Without saveTo the changes exist only in doc and vanish when Run returns.
    if (!saveTo.empty()) doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(saveTo)));
    std::vector<const GrLoggedValues*> out;
    for (size_t i = 0; i < fDatabase->GetNumLogs(); ++i) {
        out.push_back(fDatabase->GetLog(i).values.get());
        // Ids are appended without clearing the vector, so they match the returned values index by
        // index only if it came in empty.
        if (ids) ids->push_back(fDatabase->GetLog(i).configuration->GetContext().GetStringID());
    }
    return out;
}

std::string GhostscriptPDFA2b(const std::string& name, const std::string& postScript) {
    const std::string ps = ::testing::TempDir() + name + ".ps";
    const std::string pdf = ::testing::TempDir() + name + "_pdfa.pdf";
    EXPECT_TRUE(PdfBuilder::WriteFile(ps, postScript));
    RunTestCommand(
        "gs -q -dNOPAUSE -dBATCH -dSAFER -dPDFA=2 -dPDFACompatibilityPolicy=1 "
        "-sColorConversionStrategy=RGB -sDEVICE=pdfwrite -sOutputFile=" +
        ShellQuote(pdf) + " " + ShellQuote(ps) + " 2>&1");
    return pdf;
}

double RenderDifference(const std::string& a, const std::string& b, int resolution) {
    auto render = [resolution](const std::string& pdf) {
        const std::string out = pdf + ".r";
        RunTestCommand("pdftoppm -r " + std::to_string(resolution) + " -gray -f 1 -l 1 -singlefile " + ShellQuote(pdf) +
                       " " + ShellQuote(out));
        std::ifstream in(out + ".pgm", std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        in >> magic >> w >> h >> max;
        // Skips the single whitespace byte after the maximum value; the raw pixels start right
        // behind it.
        in.get();
        std::string pixels(size_t(w) * size_t(h), '\0');
        in.read(&pixels[0], std::streamsize(pixels.size()));
        return pixels;
    };
    const std::string pa = render(a), pb = render(b);
    // A page that did not render leaves w and h at 0 and so an empty string. That, or a differing
    // size, counts as the largest possible difference.
    if (pa.empty() || pa.size() != pb.size()) return 255;
    double sum = 0;
    // The casts matter for bytes above 127: 200 against 100 must give 100, while a signed char
    // would read 200 as -56 and give 156.
    for (size_t i = 0; i < pa.size(); ++i)
        sum += std::abs(int(static_cast<unsigned char>(pa[i])) - int(static_cast<unsigned char>(pb[i])));
    return sum / double(pa.size());
}
