#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "GException.h"
#include "GFFontProgram.h"
#include "GFSystemFonts.h"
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
#include "TrueTypeBuilder.h"
#include "OutsideJudges.h"

namespace {

struct FontRow {
    std::string name;
    std::string type;
    bool embedded;
    bool subset;
};

// The rows of pdffonts.
std::vector<FontRow> PdfFonts(const std::string& path) {
    std::vector<FontRow> rows;
    for (const PdfFontsEntry& font : PdfFontsList(path))
        rows.push_back({font.name, font.type, font.embedded, font.subset});
    return rows;
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

class FontEmbedding : public FixRunTest {
protected:
    void SetUp() override {
        FixRunTest::SetUp();
        RequireTools("gs", "pdffonts", "qpdf", "pdftoppm");
        // Three standard fonts left out by ghostscript, one font embedded as a subset.
        const std::string dir = ::testing::TempDir();
        std::ofstream(dir + "fonts.ps")
            << "%!PS\n"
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

    static std::set<std::string> Names(const std::vector<const GrLoggedValues*>& found) {
        std::set<std::string> names;
        for (const auto* v : found) names.insert(v->GetValue("FontName")->GetString().GetUTF8());
        return names;
    }

    std::string fPath;
};

TEST_F(FontEmbedding, FontsReportedNotEmbeddedAreThosePdffontsListsWithNo) {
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

    GOVTable standard;  // every standard font but the embedded one
    standard.Append(new GOVSelectFontStandard14);
    standard.Append(new GOVCheckFontEmbedded(true, false));
    EXPECT_EQ(Names(Run(fPath, standard)), notEmbedded);

    GOVTable type1C;  // the subset is Type 1C, not OpenType
    type1C.Append(new GOVSelectOperator(1));
    type1C.Append(new GOVCheckOpenTypeEmbedded(true));
    EXPECT_EQ(Names(Run(fPath, type1C)), subsets);
}

TEST_F(FontEmbedding, EmbeddingFixEmbedsWhatPdffontsShowedAsNotEmbedded) {
    const std::string out = ::testing::TempDir() + "fonts-embedded.pdf";
    GOVTable fix;
    fix.Append(new GOVSelectFontEmbedded(false));
    fix.Append(new GOVSelectParentContentObject);
    fix.Append(new GOVSelectOperator(3));
    auto* change = new GOVChangeEmbedFont(GOVChangeEmbedFont::kEmbed, true, false);
    change->SetLogging(true);
    fix.Append(change);
    EXPECT_EQ(Run(fPath, fix, out).size(), 3u);  // one change per font

    const auto rows = PdfFonts(out);
    ASSERT_EQ(rows.size(), 4u);
    for (const FontRow& row : rows) EXPECT_TRUE(row.embedded) << row.name;
    EXPECT_TRUE(QpdfCheck(out));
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
    EXPECT_TRUE(QpdfCheck(back));
    EXPECT_LT(RenderDifference(fPath, back), 2.0);
}

TEST_F(FontEmbedding, SubsetsAreReplacedByCompletePrograms) {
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
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_LT(RenderDifference(fPath, out), 2.0);

    // Making subsets is not available: each complete font is a failure and stays as it is.
    GOVTable subsets;
    subsets.Append(new GOVSelectFontEmbedded(true));
    subsets.Append(new GOVChangeEmbedFont(GOVChangeEmbedFont::kCompleteToSubset, true, false));
    std::vector<int32_t> ids;
    EXPECT_EQ(Run(out, subsets, "", &ids).size(), 1u);
    EXPECT_EQ(ids, std::vector<int32_t>{1211002});
}

TEST_F(FontEmbedding, FontsThatCannotBeEmbeddedAreFailuresAndTheOthersAreStillEmbedded) {
    PdfBuilder pdf;
    const int lost = pdf.AddObject(
        "<< /Type /Font /Subtype /Type1 /BaseFont /NoSuchFontXyzzy /FirstChar 32 /LastChar 126 "
        "/Widths [" +
        Repeat("600 ", 95) + "] >>");
    const int found = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int inside = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    pdf.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 " + std::to_string(lost) + " 0 R /F2 " +
                    std::to_string(found) + " 0 R /F3 " + std::to_string(inside) + " 0 R >> >>",
                "BT /F1 12 Tf 20 100 Td (Lost) Tj ET BT /F2 12 Tf 20 50 Td (Found) Tj ET "
                "BT /F3 12 Tf 20 20 Td (Found) Tj ET");
    // A font written inside the resources of a second page is a failure of its own.
    pdf.AddPage(
        "/MediaBox [0 0 300 200] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>",
        "BT /F1 12 Tf 20 100 Td (Inside) Tj ET");
    const std::string in = ::testing::TempDir() + "fonts-missing.pdf";
    ASSERT_TRUE(pdf.WriteTo(in));
    const std::string out = ::testing::TempDir() + "fonts-missing-fixed.pdf";
    GOVTable fix;
    fix.Append(new GOVSelectFontEmbedded(false));
    auto* change = new GOVChangeEmbedFont(GOVChangeEmbedFont::kEmbed, true, false);
    change->SetLogging(false);  // failures are logged all the same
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
    EXPECT_TRUE(QpdfCheck(out));
}

TEST_F(FontEmbedding, AProgramFreeTypeCannotReadIsRefusedWithItsReason) {
    const std::string broken = ::testing::TempDir() + "broken-font.otf";
    std::ofstream(broken) << "OTTO this is no font program at all";
    PdfBuilder pdf;
    pdf.AddPage(
        "/MediaBox [0 0 300 200] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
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
        EXPECT_NE(e.GetDescription().GetUTF8().find("cannot be read"), std::string::npos)
            << e.GetDescription().GetUTF8();
    }
    EXPECT_FALSE(fonts.Get(GAKey("F1")).GetHandle().hasKey("/FontDescriptor"));  // untouched
}

// The embedding fix over one non-embedded simple font: the program form it chooses must be
// one the document's version allows and whose type fits the font dictionary, so that
// readers take the program for what it is and the version stays what the input (or a
// version fix before this one) says.
TEST_F(FixRunTest, EmbeddedProgramsFitTheFontDictionaryAndTheDocumentsVersion) {
    RequireTools("pdffonts", "pdftotext", "qpdf");
    struct Case {
        const char* name;
        std::string fontDict;
        std::string version;
        const char* pdffontsType;  // the type pdffonts reads from the embedded program
        const char* writtenVersion;
        bool substitute;  // the program has another name than the font
    } cases[] = {
        {"Type 1 standard font in a PDF 1.3 file", "/Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding",
         "1.3", "Type 1", "1.3", true},
        {"TrueType dictionary of a standard font", "/Subtype /TrueType /BaseFont /Courier /Encoding /WinAnsiEncoding",
         "1.4", "Type 1", "1.4", true},
        {"TrueType dictionary of an installed TrueType font",
         "/Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar 126", "1.4",
         "TrueType", "1.4", false},
        {"Type 1 font of its own name in a PDF 1.7 file", "/Subtype /Type1 /BaseFont /NimbusRoman-Bold", "1.7",
         "Type 1", "1.7", false},
    };
    for (const Case& c : cases) {
        GFSystemFonts::Match match;
        const std::string base = c.fontDict.substr(c.fontDict.find("/BaseFont /") + 11);
        const std::string fontName = base.substr(0, base.find(' '));
        if (fontName == "DejaVuSans" && !GFSystemFonts::Find("DejaVuSans", match, true)) {
            ADD_FAILURE() << "DejaVu Sans is not installed (fonts-dejavu-core)";
            continue;
        }
        PdfBuilder pdf;
        pdf.SetVersion(c.version);
        std::string widths;
        if (fontName == "DejaVuSans")  // a font without standard metrics brings its own widths
            for (int code = 32; code <= 126; ++code) widths += " 600";
        const int font =
            pdf.AddObject("<< /Type /Font " + c.fontDict + (widths.empty() ? "" : " /Widths [" + widths + "]") + " >>");
        pdf.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                    "BT /F1 20 Tf 20 100 Td (Embedded text) Tj ET");
        const std::string in = ::testing::TempDir() + "form-in.pdf", out = ::testing::TempDir() + "form-out.pdf";
        ASSERT_TRUE(pdf.WriteTo(in));
        GOVTable fix;
        fix.Append(new GOVSelectFontEmbedded(false));
        auto* change = new GOVChangeEmbedFont(GOVChangeEmbedFont::kEmbed, true, false);
        change->SetLogging(true);
        fix.Append(change);
        const auto found = Run(in, fix, out);
        ASSERT_EQ(found.size(), 1u) << c.name;
        const GrValue* substitute = found[0]->GetValue("SubstituteFont");
        EXPECT_EQ(substitute != nullptr, c.substitute) << c.name;
        if (substitute) EXPECT_NE(substitute->GetString().GetUTF8(), fontName) << c.name;

        const auto rows = PdfFonts(out);
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_TRUE(rows[0].embedded) << c.name;
        EXPECT_EQ(rows[0].type, c.pdffontsType) << c.name;
        EXPECT_EQ(PdfBuilder::ReadFile(out).substr(0, 8), std::string("%PDF-") + c.writtenVersion) << c.name;
        EXPECT_TRUE(QpdfCheck(out)) << c.name;
        // Poppler takes the program as the dictionary says ("Mismatch between font type and
        // embedded font file" otherwise) and still reads the text.
        const std::string text = RunTestCommand("pdftotext " + ShellQuote(out) + " - 2>&1").output;
        EXPECT_EQ(text.find("Mismatch"), std::string::npos) << c.name << ": " << text;
        EXPECT_NE(text.find("Embedded text"), std::string::npos) << c.name << ": " << text;
    }
}

// Taking out the programs of fonts a viewer can emulate: only fonts whose glyphs a viewer's
// substitute has lose their program. A barcode font marked Nonsymbolic with WinAnsiEncoding
// (the substitute would show letters where the font draws bars) and a font whose encoding
// names glyphs outside the Latin set keep theirs.
TEST_F(FixRunTest, OnlyFontsWhoseGlyphsASubstituteHasLoseTheirPrograms) {
    RequireTools("pdffonts", "qpdf");
    GFSystemFonts::Match dejaVu;
    ASSERT_TRUE(GFSystemFonts::Find("DejaVuSans", dejaVu, true)) << "DejaVu Sans is not installed (fonts-dejavu-core)";
    const std::string letters = PdfBuilder::ReadFile(dejaVu.path);
    TrueTypeBuilder barcode("Bars39");
    barcode.SetBarsForAll();
    const std::string bars = barcode.Build();
    // The program is a TrueType program FreeType reads, with a glyph for each printable character.
    ASSERT_EQ(GFFontProgram::Open(GBuffer(bars))->GetNumGlyphs(), 96);

    PdfBuilder pdf;
    std::string widths;
    for (int code = 32; code <= 126; ++code) widths += " 600";
    auto addFont = [&](const std::string& name, const std::string& program, const std::string& encoding) {
        const int file = pdf.AddStream("/Length1 " + std::to_string(program.size()), program);
        const int descriptor = pdf.AddObject("<< /Type /FontDescriptor /FontName /" + name +
                                             " /Flags 32 /FontBBox [0 -250 1000 900] /ItalicAngle 0 /Ascent 900"
                                             " /Descent -250 /CapHeight 700 /StemV 80 /FontFile2 " +
                                             std::to_string(file) + " 0 R >>");
        return pdf.AddObject("<< /Type /Font /Subtype /TrueType /BaseFont /" + name + " /Encoding " + encoding +
                             " /FirstChar 32 /LastChar 126 /Widths [" + widths + "] /FontDescriptor " +
                             std::to_string(descriptor) + " 0 R >>");
    };
    const int f1 = addFont("Bars39", bars, "/WinAnsiEncoding");
    const int f2 = addFont("DejaVuSans", letters, "/WinAnsiEncoding");
    const int f3 =
        addFont("ABCDEF+DejaVuSans", letters, "<< /BaseEncoding /WinAnsiEncoding /Differences [65 /uni0627] >>");
    pdf.AddPage(
        "/MediaBox [0 0 400 200] /Resources << /Font << /F1 " + std::to_string(f1) + " 0 R /F2 " + std::to_string(f2) +
            " 0 R /F3 " + std::to_string(f3) + " 0 R >> >>",
        "BT /F1 30 Tf 20 150 Td (CODE39) Tj /F2 20 Tf 0 -50 Td (Plain text) Tj /F3 20 Tf 0 -50 Td (A letter) Tj ET");
    const std::string in = ::testing::TempDir() + "emulation-in.pdf", out = ::testing::TempDir() + "emulation-out.pdf";
    ASSERT_TRUE(pdf.WriteTo(in));
    ASSERT_EQ(PdfFonts(in).size(), 3u);

    GOVTable check;  // what item 98 reports
    check.Append(new GOVSelectFontCanBeEmulated);
    check.Append(new GOVCheckFontEmbedded(false, false));
    std::set<std::string> reported;
    for (const auto* v : Run(in, check)) reported.insert(v->GetValue("FontName")->GetString().GetUTF8());
    EXPECT_EQ(reported, std::set<std::string>{"DejaVuSans"});

    GOVTable unembed;  // and what its fix takes out
    unembed.Append(new GOVSelectFontCanBeEmulated);
    auto* change = new GOVUnEmbedFont(true);
    change->SetLogging(true);
    unembed.Append(change);
    Run(in, unembed, out);
    std::map<std::string, bool> embedded;
    for (const FontRow& row : PdfFonts(out)) embedded[row.name] = row.embedded;
    EXPECT_EQ(embedded,
              (std::map<std::string, bool>{{"Bars39", true}, {"DejaVuSans", false}, {"ABCDEF+DejaVuSans", true}}));
    EXPECT_TRUE(QpdfCheck(out));
}

}  // namespace
