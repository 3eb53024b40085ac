// Version-2 profiles with document, information, security, object-stream and Trapped checks
// and fixes, run over PDFs built here; outside tools judge the files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GOVActor.h"
#include "GOVTable.h"
#include "GmProfile.h"
#include "GpetVersion2Driver.h"
#include "LegacyBuilderDump.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "ProcessSupport.h"
#include "VisitorTableRun.h"

namespace {
namespace TARVEX_UNITY_ID {

// Makes small PDFs, runs a profile over them with Run and reads the files back with qpdf and
// pdfinfo, so that the evidence about a file does not come from the code being tested.
class Version2Runs : public PdfBuilderTestDir {
protected:
    // A missing tool skips the test instead of failing it: GTEST_SKIP in SetUp keeps the test body
    // from running.
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        const std::string missing = MissingTestTools({"qpdf", "pdfinfo"});
        if (!missing.empty()) GTEST_SKIP() << missing;
    }

    // A one-page PDF of the version with the information entries.
    std::string MakePdf(const std::string& leaf, const std::string& version, const std::string& info = "") {
        PdfBuilder pdf;
        pdf.SetVersion(version);
        if (!info.empty()) pdf.SetInfoEntries(info);
        pdf.AddPage("/MediaBox [0 0 200 200]", "0 0 1 rg 10 10 50 50 re f");
        const std::string path = Path(leaf);
        // EXPECT and not ASSERT, because the fatal form needs a function that returns void.
        EXPECT_TRUE(pdf.WriteTo(path));
        return path;
    }

    // Runs the profile of the keys (version 2.15) over the file: the number of findings.
    size_t Run(const std::vector<std::pair<long, const char*>>& keys, const std::string& in,
               const std::string& out = std::string()) {
        // Profile and table are new for each call, so keys from one run cannot reach the next.
        // With key 2000 on, fix keys have no effect; without it the fixes run ahead of the checks,
        // and the returned count is what is left after them.
        GmProfile profile;
        profile.SetVersion(2, 15);
        PutLegacyKeys(profile, keys);
        GOVTable table;
        EXPECT_EQ(BuildVersion2Visitors(table, profile), 0);
        return RunVisitorTable(table, in, out).size();
    }

    static std::string QpdfJson(const std::string& path, const std::string& key) {
        // The key limits the JSON to one part of qpdf's report, such as "encrypt", or "qpdf" for
        // the objects.
        return RunTestCommand("qpdf --json --json-key=" + key + " " + ShellQuote(path)).output;
    }

    static bool Contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

TEST_F(Version2Runs, PdfVersionCheckedAndLowered) {
    const std::string in = MakePdf("v17.pdf", "1.7");
    // Confirms the starting version first, as the counts below mean nothing for a file of another
    // version.
    ASSERT_EQ(PdfInfoValue(in, "PDF version"), "1.7");
    // At most 1.4 (code 2, comparison code 4).
    const std::vector<std::pair<long, const char*>> check = {
        {2000, "1"}, {1000, "1"}, {3000, "1"}, {3003, "2"}, {3002, "4"}};
    // 1.7 is above the limit and gives one finding; 1.3 is below it and gives none.
    EXPECT_EQ(Run(check, in), 1u);
    EXPECT_EQ(Run(check, MakePdf("v13.pdf", "1.3")), 0u);

    // The fix writes 1.(31209 + 2) into the documents the check would report.
    const std::string out = Path("out.pdf");
    // 31209 = 2 makes the written version 1.4, which meets the limit, so the check after the fix
    // reports nothing.
    EXPECT_EQ(Run({{1000, "1"}, {3000, "1"}, {3003, "2"}, {3002, "4"}, {31208, "1"}, {31209, "2"}}, in, out), 0u);
    EXPECT_EQ(PdfInfoValue(out, "PDF version"), "1.4");
    EXPECT_TRUE(QpdfCheck(out));
}

TEST_F(Version2Runs, InformationCheckedAndFixed) {
    // Title and Producer each break a check of their own, which makes the two findings below: the
    // Title holds "Draft", and "Writer 1" lacks "Unknown".
    const std::string in = MakePdf("info.pdf", "1.4", "/Title (Draft copy) /Producer (Writer 1)");
    ASSERT_EQ(PdfInfoValue(in, "Title"), "Draft copy");
    // Title containing "Draft"; Producer containing none of "Unknown".
    EXPECT_EQ(
        Run({{2000, "1"}, {1001, "1"}, {4000, "1"}, {4002, "Draft"}, {4012, "1"}, {4013, "1"}, {4014, "Unknown"}}, in),
        2u);
    // 4201 supplies the new Title. Producer has no such text key here: 4208 writes the word of
    // 4014, the one its check looks for. Both entries then satisfy their checks, hence 0.
    const std::string out = Path("out.pdf");
    EXPECT_EQ(Run({{1001, "1"},
                   {4000, "1"},
                   {4002, "Draft"},
                   {4200, "1"},
                   {4201, "Final"},
                   {4012, "1"},
                   {4013, "1"},
                   {4014, "Unknown"},
                   {4208, "1"}},
                  in, out),
              0u);
    EXPECT_EQ(PdfInfoValue(out, "Title"), "Final");
    EXPECT_EQ(PdfInfoValue(out, "Producer"), "Unknown");
    EXPECT_TRUE(QpdfCheck(out));
}

TEST_F(Version2Runs, EncryptionAndPermissions) {
    const std::string plain = MakePdf("plain.pdf", "1.4");
    const std::string locked = Path("locked.pdf");
    ASSERT_EQ(RunTestCommand("qpdf --encrypt \"\" owner 256 --print=none --extract=n -- " + ShellQuote(plain) + " " +
                             ShellQuote(locked))
                  .exitCode,
              0);
    // Settles qpdf's view of the locked file before the profile runs: printing and copying are
    // denied, changing annotations is allowed. The count of three rests on exactly this mix.
    const std::string json = QpdfJson(locked, "encrypt");
    ASSERT_TRUE(Contains(json, "\"encrypted\": true")) << json;
    ASSERT_TRUE(Contains(json, "\"printlow\": false")) << json;
    ASSERT_TRUE(Contains(json, "\"extract\": false")) << json;
    ASSERT_TRUE(Contains(json, "\"modifyannotations\": true")) << json;

    // Any encryption; printing and copying must be allowed, changing annotations too.
    const std::vector<std::pair<long, const char*>> keys = {{1002, "1"}, {5000, "1"}, {5004, "1"},
                                                            {5005, "1"}, {5006, "1"}, {5009, "1"},
                                                            {5010, "1"}, {5015, "1"}, {5016, "1"}};
    // Encryption itself, printing and copying make three findings; the annotation check adds none
    // because that permission is granted. The plain file is not encrypted and reports nothing.
    EXPECT_EQ(Run(keys, locked), 3u);
    EXPECT_EQ(Run(keys, plain), 0u);
}

TEST_F(Version2Runs, ObjectStreamsReportedAndRemoved) {
    // Object streams exist from PDF 1.5 on, so the input is made with that version.
    const std::string plain = MakePdf("plain.pdf", "1.5");
    const std::string packed = Path("packed.pdf");
    ASSERT_EQ(RunTestCommand("qpdf --object-streams=generate " + ShellQuote(plain) + " " + ShellQuote(packed)).exitCode,
              0);
    // Shows that qpdf did pack objects; otherwise there would be nothing for the check to report.
    ASSERT_TRUE(Contains(QpdfJson(packed, "qpdf"), "/ObjStm"));
    EXPECT_EQ(Run({{2000, "1"}, {1030, "1"}, {33002, "1"}}, packed), 1u);
    EXPECT_EQ(Run({{2000, "1"}, {1030, "1"}, {33002, "1"}}, plain), 0u);

    const std::string out = Path("out.pdf");
    Run({{1030, "1"}, {33002, "1"}, {33103, "1"}}, packed, out);
    // The proof of the removal is the output file itself, in which qpdf lists no object stream any
    // more.
    EXPECT_FALSE(Contains(QpdfJson(out, "qpdf"), "/ObjStm"));
    EXPECT_TRUE(QpdfCheck(out));
}

TEST_F(Version2Runs, TrappedReportedAndWritten) {
    const std::string in = MakePdf("trapped.pdf", "1.4", "/Trapped /True");
    ASSERT_TRUE(Contains(QpdfJson(in, "qpdf"), "\"/Trapped\": \"/True\""));
    // 3016 names the value True.
    EXPECT_EQ(Run({{2000, "1"}, {1000, "1"}, {3014, "1"}, {3016, "1"}}, in), 1u);
    // 3017 names another value, so a document holding True is not reported.
    EXPECT_EQ(Run({{2000, "1"}, {1000, "1"}, {3014, "1"}, {3017, "1"}}, in), 0u);

    // The fix writes the value of 3204 (2: False) into the documents that hold True.
    const std::string out = Path("out.pdf");
    EXPECT_EQ(Run({{1000, "1"}, {3014, "1"}, {3016, "1"}, {3203, "1"}, {3204, "2"}}, in, out), 0u);
    EXPECT_TRUE(Contains(QpdfJson(out, "qpdf"), "\"/Trapped\": \"/False\""));
    EXPECT_TRUE(QpdfCheck(out));
}

TEST_F(Version2Runs, BindingFixedToTheOtherSide) {
    // MakePdf writes no /Direction, and a PDF without one reads left to right, which counts as the
    // left binding.
    const std::string in = MakePdf("binding.pdf", "1.4");
    // 3013 = 0 names the left binding, which is reported; the fix sets the other side.
    EXPECT_EQ(Run({{2000, "1"}, {1000, "1"}, {3012, "1"}, {3013, "0"}}, in), 1u);
    EXPECT_EQ(Run({{2000, "1"}, {1000, "1"}, {3012, "1"}, {3013, "1"}}, in), 0u);
    const std::string out = Path("out.pdf");
    Run({{1000, "1"}, {3012, "1"}, {3013, "0"}, {3202, "1"}}, in, out);
    // Left was the reported side, so the fix writes right to left.
    EXPECT_TRUE(Contains(QpdfJson(out, "qpdf"), "\"/Direction\": \"/R2L\""));
    EXPECT_TRUE(QpdfCheck(out));
}

TEST_F(Version2Runs, InvisibleTextRemoved) {
    // pdftotext is needed by this test alone, so it is looked for here and not in SetUp, where its
    // absence would skip the other tests too.
    if (!MissingTestTools({"pdftotext"}).empty()) GTEST_SKIP() << "pdftotext missing";
    PdfBuilder pdf;
    // The font is added before the page because the page's resources refer to it by object number.
    const int font = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // Text mode 3 draws Hidden invisibly at 20 150. Mode 0 fills Shown, which the relative move of
    // 0 -50 places at 20 100.
    pdf.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                "BT /F1 12 Tf 3 Tr 20 150 Td (Hidden) Tj 0 Tr 0 -50 Td (Shown) Tj ET");
    const std::string in = Path("text.pdf");
    ASSERT_TRUE(pdf.WriteTo(in));
    const auto text = [](const std::string& path) {
        return RunTestCommand("pdftotext " + ShellQuote(path) + " -").output;
    };
    ASSERT_TRUE(Contains(text(in), "Hidden"));

    // 22202 asks for the removal, but 2000 holds it back, so the text is still there to be
    // reported.
    EXPECT_EQ(Run({{2000, "1"}, {1019, "1"}, {22009, "1"}, {22202, "1"}}, in), 1u);
    // Removed first; the check behind it then finds nothing.
    const std::string out = Path("out.pdf");
    EXPECT_EQ(Run({{1019, "1"}, {22009, "1"}, {22202, "1"}}, in, out), 0u);
    EXPECT_FALSE(Contains(text(out), "Hidden"));
    // Both strings stand between the same BT and ET, so this catches a removal that takes the
    // whole text object.
    EXPECT_TRUE(Contains(text(out), "Shown"));
    EXPECT_TRUE(QpdfCheck(out));
}

TEST_F(Version2Runs, PDFXVersionKeyWritten) {
    const std::string in = MakePdf("x.pdf", "1.3");
    // The version key of PDF/X-3:2002 (39002 = 1) is missing: reported, and written by the fix.
    EXPECT_EQ(Run({{2000, "1"}, {1028, "1"}, {31003, "1"}, {39002, "1"}}, in), 1u);
    const std::string out = Path("out.pdf");
    EXPECT_EQ(Run({{1028, "1"}, {31003, "1"}, {30205, "1"}, {39002, "1"}}, in, out), 0u);
    // The text is looked for anywhere among the document's objects, not under a certain key.
    EXPECT_TRUE(Contains(QpdfJson(out, "qpdf"), "PDF/X-3:2002"));
    EXPECT_TRUE(QpdfCheck(out));
}

// Values of the profile are outside input: versions, plate counts and codes out of every
// range build and run without harm (the visitors report nothing they cannot judge).
TEST_F(Version2Runs, OutOfRangeValuesRunSafely) {
    const std::string in = MakePdf("range.pdf", "1.4", "/Trapped /True");
    const std::string out = Path("out.pdf");
    // 2000 is left out so that fixes are built and run as well as checks. The values are negative,
    // far too large or not numbers at all, such as "X" for 35007 and the largest 32-bit int for
    // 23004. The number of findings is not compared; the output file is what gets judged.
    Run({{1000, "1"},       {3000, "1"},  {3001, "-7"},          {3003, "99"}, {3002, "-1"}, {31208, "1"},
         {31209, "999999"}, {3012, "1"},  {3013, "-3"},          {1019, "1"},  {22002, "1"}, {22004, "-5"},
         {1020, "1"},       {23002, "1"}, {23004, "2147483647"}, {1028, "1"},  {31002, "1"}, {39001, "-9"},
         {31003, "1"},      {30205, "1"}, {39002, "77"},         {1029, "1"},  {31001, "1"}, {39003, "12"},
         {31202, "1"},      {35007, "X"}, {1033, "1"},           {38020, "1"}, {38033, "1"}, {38026, "9"},
         {38021, "-1e300"}},
        in, out);
    EXPECT_TRUE(QpdfCheck(out));
    // 31208 asks for a new version, but 31209 = 999999 yields none: the file keeps its 1.4.
    EXPECT_EQ(PdfInfoValue(out, "PDF version"), "1.4");
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
