#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "GException.h"
#include "GODocument.h"
#include "GOFontResource.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVFontEmbedding.h"
#include "GOVFontVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GrLoggedValues.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "FixRunSupport.h"
#include "SamplePdf.h"

namespace {

struct FontRow {
    std::string name;
    std::string type;
    bool embedded;
    bool subset;
};

// The rows of pdffonts.
std::vector<FontRow> PdfFonts(const std::string& path)
{
    std::istringstream lines(RunTestCommand("pdffonts " + ShellQuote(path) + " 2>/dev/null").output);
    std::string line;
    std::vector<FontRow> rows;
    const std::regex row(R"(^(\S+)\s+(.+?)\s{2,}(\S+)\s+(yes|no)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)");
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_match(line, m, row)) rows.push_back({m[1], m[2], m[4] == "yes", m[5] == "yes"});
    }
    return rows;
}


std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

class FontEmbedding : public FixRunTest {
protected:
    void SetUp() override
    {
        FixRunTest::SetUp();
        if (!HasTestTool("gs") || !HasTestTool("pdffonts") || !HasTestTool("qpdf") || !HasTestTool("pdftoppm"))
            GTEST_SKIP() << "ghostscript, poppler-utils or qpdf missing";
        // Three standard fonts left out by ghostscript, one font embedded as a subset.
        const std::string dir = ::testing::TempDir();
        std::ofstream(dir + "fonts.ps") << "%!PS\n"
            "/Helvetica findfont 20 scalefont setfont 72 700 moveto (Hello World) show\n"
            "/Times-Roman findfont 16 scalefont setfont 72 650 moveto (Times text) show\n"
            "/Courier-Bold findfont 14 scalefont setfont 72 600 moveto (Courier bold) show\n"
            "/NimbusSans-Bold findfont 14 scalefont setfont 72 550 moveto (Embedded bold) show\n"
            "showpage\n";
        fPath = dir + "fonts.pdf";
        RunTestCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile=" + ShellQuote(fPath) +
                       " -c '<< /NeverEmbed [/Helvetica /Times-Roman /Courier-Bold] >> setdistillerparams' -f " +
                       ShellQuote(dir + "fonts.ps"));
    }


    static std::set<std::string> Names(const std::vector<const GrLoggedValues*>& found)
    {
        std::set<std::string> names;
        for (const auto* v : found) names.insert(v->GetValue("FontName")->GetString().GetUTF8());
        return names;
    }

    std::string fPath;
};

TEST_F(FontEmbedding, FontsReportedNotEmbeddedAreThosePdffontsListsWithNo)
{
    std::set<std::string> notEmbedded, subsets;
    for (const FontRow& row : PdfFonts(fPath)) {
        if (!row.embedded) notEmbedded.insert(row.name);
        if (row.subset) subsets.insert(row.name);
    }
    ASSERT_EQ(notEmbedded.size(), 3u);
    GOVTable table;
    table.Append(new GOVSelectFontEmbedded(false));
    table.Append(new GOVCheckFontEmbedded(true, false));
    EXPECT_EQ(Names(Run(fPath, table)), notEmbedded);

    GOVTable subset;
    subset.Append(new GOVSelectFontEmbedded(true));
    subset.Append(new GOVCheckFontComplSubset(false, false));
    EXPECT_EQ(Names(Run(fPath, subset)), subsets);

    GOVTable standard;   // every standard font but the embedded one
    standard.Append(new GOVSelectFontStandard14);
    standard.Append(new GOVCheckFontEmbedded(true, false));
    EXPECT_EQ(Names(Run(fPath, standard)), notEmbedded);

    GOVTable type1C;     // the subset is Type 1C, not OpenType
    type1C.Append(new GOVSelectOperator(1));
    type1C.Append(new GOVCheckOpenTypeEmbedded(true));
    EXPECT_EQ(Names(Run(fPath, type1C)), subsets);
}

TEST_F(FontEmbedding, EmbeddingFixEmbedsWhatPdffontsShowedAsNotEmbedded)
{
    const std::string out = ::testing::TempDir() + "fonts-embedded.pdf";
    GOVTable fix;
    fix.Append(new GOVSelectFontEmbedded(false));
    fix.Append(new GOVSelectParentContentObject);
    fix.Append(new GOVSelectOperator(3));
    auto* change = new GOVChangeEmbedFont(GOVChangeEmbedFont::kEmbed, true, false);
    change->SetLogging(true);
    fix.Append(change);
    EXPECT_EQ(Run(fPath, fix, out).size(), 3u);   // one change per font

    const auto rows = PdfFonts(out);
    ASSERT_EQ(rows.size(), 4u);
    for (const FontRow& row : rows) EXPECT_TRUE(row.embedded) << row.name;
    EXPECT_TRUE(QpdfCheckPasses(out));
    EXPECT_LT(RenderDifference(fPath, out), 2.0);
    // The text is still the text.
    EXPECT_NE(RunTestCommand("pdftotext " + ShellQuote(out) + " -").output.find("Courier bold"), std::string::npos);

    GOVTable again;
    again.Append(new GOVSelectFontEmbedded(false));
    again.Append(new GOVCheckFontEmbedded(true, false));
    EXPECT_TRUE(Run(out, again).empty());

    // Unembedding the fonts a viewer can emulate takes them all out again.
    const std::string back = ::testing::TempDir() + "fonts-unembedded.pdf";
    GOVTable unembed;
    unembed.Append(new GOVSelectFontCanBeEmulated);
    unembed.Append(new GOVUnEmbedFont(true));
    Run(out, unembed, back);
    for (const FontRow& row : PdfFonts(back)) EXPECT_FALSE(row.embedded) << row.name;
    EXPECT_TRUE(QpdfCheckPasses(back));
    EXPECT_LT(RenderDifference(fPath, back), 2.0);
}

TEST_F(FontEmbedding, SubsetsAreReplacedByCompletePrograms)
{
    const std::string out = ::testing::TempDir() + "fonts-complete.pdf";
    GOVTable fix;
    fix.Append(new GOVSelectFontSubsetted);
    fix.Append(new GOVChangeEmbedFont(GOVChangeEmbedFont::kSubsetToComplete, true, false));
    std::vector<int32_t> fixIds;
    const auto changes = Run(fPath, fix, out, &fixIds);
    for (size_t i = 0; i < changes.size(); ++i) {
        const GrValue* reason = changes[i]->GetValue("Reason");
        EXPECT_NE(fixIds[i], 1211002) << (reason ? reason->GetString().GetUTF8() : std::string());
    }
    bool found = false;
    for (const FontRow& row : PdfFonts(out)) {
        if (row.name.find("NimbusSans-Bold") == std::string::npos) continue;
        found = true;
        EXPECT_EQ(row.name, "NimbusSans-Bold");
        EXPECT_TRUE(row.embedded);
        EXPECT_FALSE(row.subset);
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(QpdfCheckPasses(out));
    EXPECT_LT(RenderDifference(fPath, out), 2.0);

    // Making subsets is not available: each complete font is a failure and stays as it is.
    GOVTable subsets;
    subsets.Append(new GOVSelectFontEmbedded(true));
    subsets.Append(new GOVChangeEmbedFont(GOVChangeEmbedFont::kCompleteToSubset, true, false));
    std::vector<int32_t> ids;
    EXPECT_EQ(Run(out, subsets, "", &ids).size(), 1u);
    EXPECT_EQ(ids, std::vector<int32_t>{1211002});
}

TEST_F(FontEmbedding, FontsThatCannotBeEmbeddedAreFailuresAndTheOthersAreStillEmbedded)
{
    PdfBuilder pdf;
    const int lost = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /NoSuchFontXyzzy /FirstChar 32 /LastChar 126 "
                                   "/Widths [" + Repeat("600 ", 95) + "] >>");
    const int found = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int inside = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    pdf.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 " + std::to_string(lost) + " 0 R /F2 " +
                    std::to_string(found) + " 0 R /F3 " + std::to_string(inside) + " 0 R >> >>",
                "BT /F1 12 Tf 20 100 Td (Lost) Tj ET BT /F2 12 Tf 20 50 Td (Found) Tj ET "
                "BT /F3 12 Tf 20 20 Td (Found) Tj ET");
    // A font written inside the resources of a second page is a failure of its own.
    pdf.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>",
                "BT /F1 12 Tf 20 100 Td (Inside) Tj ET");
    const std::string in = ::testing::TempDir() + "fonts-missing.pdf";
    ASSERT_TRUE(pdf.WriteTo(in));
    const std::string out = ::testing::TempDir() + "fonts-missing-fixed.pdf";
    GOVTable fix;
    fix.Append(new GOVSelectFontEmbedded(false));
    auto* change = new GOVChangeEmbedFont(GOVChangeEmbedFont::kEmbed, true, false);
    change->SetLogging(false);   // failures are logged all the same
    fix.Append(change);
    std::vector<int32_t> ids;
    const auto logged = Run(in, fix, out, &ids);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(ids, (std::vector<int32_t>{1211002, 1211002}));
    EXPECT_EQ(logged[0]->GetValue("FontName")->GetString(), GString("NoSuchFontXyzzy"));
    EXPECT_EQ(logged[1]->GetValue("FontName")->GetString(), GString("Courier"));
    std::map<std::string, bool> embedded;
    for (const FontRow& row : PdfFonts(out)) embedded[row.name] = row.embedded;
    EXPECT_FALSE(embedded["NoSuchFontXyzzy"]);
    EXPECT_FALSE(embedded["Courier"]);
    EXPECT_TRUE(embedded["Helvetica"]);
    EXPECT_TRUE(embedded["Times-Roman"]);
    EXPECT_TRUE(QpdfCheckPasses(out));
}

TEST_F(FontEmbedding, AProgramFreeTypeCannotReadIsRefusedWithItsReason)
{
    const std::string broken = ::testing::TempDir() + "broken-font.otf";
    std::ofstream(broken) << "OTTO this is no font program at all";
    PdfBuilder pdf;
    pdf.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
                "BT /F1 12 Tf 20 100 Td (x) Tj ET");
    const std::string in = ::testing::TempDir() + "fonts-broken.pdf";
    ASSERT_TRUE(pdf.WriteTo(in));
    GODocument small{GPathName(in)};
    GADict resources = small.GetPage(0)->GetResources();
    GADict fonts;
    ASSERT_TRUE(resources.GetDict(GAKey("Font"), fonts));
    auto font = GOFontResource::Create(fonts.Get(GAKey("F1")).GetHandle());
    try {
        GOVChangeEmbedFont::EmbedProgram(*font, broken, 0);
        FAIL() << "a broken program was embedded";
    } catch (const GException& e) {
        EXPECT_NE(e.GetDescription().GetUTF8().find("cannot be read"), std::string::npos) << e.GetDescription().GetUTF8();
    }
    EXPECT_FALSE(fonts.Get(GAKey("F1")).GetHandle().hasKey("/FontDescriptor"));   // untouched
}

}  // namespace
