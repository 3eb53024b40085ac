#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GException.h"
#include "GFFontProgram.h"
#include "GFSystemFonts.h"
#include "GODocument.h"
#include "GOFontResource.h"
#include "GOVActor.h"
#include "GOutline.h"
#include "GOVDocModelAccess.h"
#include "GOVCheckfixStrings.h"
#include "GOVFontEmbedding.h"
#include "GOVFontStandards.h"
#include "GOVFontStandardsIDs.h"
#include "GOVFontVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GrLoggedValues.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "PdfFontObjects.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "FixRunSupport.h"
#include "SamplePdf.h"
#include "TrueTypeBuilder.h"
#include "CFFBuilder.h"
#include "GADocSaveParams.h"
#include "GOVFontUsage.h"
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

// The grey pixels of a page rendered at 72 dpi (empty when it does not render).
std::string RenderGrey(const std::string& pdf, int page) {
    const std::string out = pdf + ".p" + std::to_string(page);
    RunTestCommand("pdftoppm -r 72 -gray -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile " +
                   ShellQuote(pdf) + " " + ShellQuote(out));
    std::ifstream in(out + ".pgm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    if (!in) return std::string();
    in.get();
    std::string pixels(size_t(w) * size_t(h), '\0');
    in.read(&pixels[0], std::streamsize(pixels.size()));
    return pixels;
}

// The pixels that differ clearly (by more than a quarter of the grey range) between grey
// renderings of every page of two files at 72 dpi; -1 when the files do not render alike in
// size or number of pages. Missing or wrong glyphs change whole letters.
long DifferentPixels(const std::string& a, const std::string& b) {
    const std::string pages = PdfInfoValue(a, "Pages");
    if (pages.empty() || pages != PdfInfoValue(b, "Pages")) return -1;
    long different = 0;
    for (int page = 1; page <= std::stoi(pages); ++page) {
        const std::string pa = RenderGrey(a, page), pb = RenderGrey(b, page);
        if (pa.empty() || pa.size() != pb.size()) return -1;
        for (size_t i = 0; i < pa.size(); ++i)
            if (std::abs(int(static_cast<unsigned char>(pa[i])) - int(static_cast<unsigned char>(pb[i]))) > 64)
                ++different;
    }
    return different;
}

// The dark pixels of the first page rendered at 72 dpi.
long DarkPixels(const std::string& pdf) {
    const std::string pixels = RenderGrey(pdf, 1);
    return std::count_if(pixels.begin(), pixels.end(), [](char p) { return static_cast<unsigned char>(p) < 128; });
}

// An installed font file of that PostScript name and extension (the test fails without it).
std::string InstalledFile(const std::string& postScriptName, const std::string& extension) {
    for (const GFSystemFonts::Match& face : GFSystemFonts::FindFaces(postScriptName))
        if (face.path.size() > extension.size() &&
            face.path.compare(face.path.size() - extension.size(), extension.size(), extension) == 0)
            return face.path;
    ADD_FAILURE() << postScriptName << extension << " is not installed";
    return std::string();
}

// Appends the selection of the fonts that are embedded (or not) and the embedding change of
// that mode, logging its changes when asked.
void AppendEmbedding(GOVTable& table, bool embedded, long mode, bool logging = false) {
    table.Append(new GOVSelectFontEmbedded(embedded));
    auto* change = new GOVChangeEmbedFont(mode, true, false);
    if (logging) change->SetLogging(true);
    table.Append(change);
}

// The installed files the tests of the embedded form choose from: one font as Type 1 (binary
// PFA and PFB) and OpenType, and a TrueType program.
struct ChoiceFiles {
    const std::string t1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
    const std::string pfb = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
    const std::string otf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
    const std::string ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The first that is not installed; empty when all are.
    std::string Missing() const {
        for (const std::string& installed : {t1, pfb, otf, ttf})
            if (PdfBuilder::ReadFile(installed).empty()) return installed;
        return std::string();
    }
};

// Installed faces of the given files, as the font look-up would hand them to the embedding.
std::vector<GFSystemFonts::Match> FacesOf(const std::vector<std::string>& files) {
    std::vector<GFSystemFonts::Match> faces;
    for (const std::string& file : files) {
        GFSystemFonts::Match face;
        face.path = file;
        faces.push_back(face);
    }
    return faces;
}

// A page of a new document (of version 1.4 where asked) whose font /F1, an indirect Type 1
// font dictionary of `baseFont` with the WinAnsi encoding and no program, shows `text`:
// written to `path` and opened again, with /F1's font resource.
struct OneFontPage {
    std::unique_ptr<GODocument> document;
    std::shared_ptr<GOFontResource> font;  // goes before its document
};
void WriteOneFontPage(const std::string& path, const std::string& baseFont, const std::string& text, bool version14,
                      OneFontPage& page) {
    PdfBuilder pdf;
    if (version14) pdf.SetVersion("1.4");
    const int object =
        pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /" + baseFont + " /Encoding /WinAnsiEncoding >>");
    pdf.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 " + std::to_string(object) + " 0 R >> >>",
                "BT /F1 12 Tf 20 100 Td (" + text + ") Tj ET");
    ASSERT_TRUE(pdf.WriteTo(path));
    page.document = std::make_unique<GODocument>(GPathName(path));
    GADict fonts;
    ASSERT_TRUE(page.document->GetPage(0)->GetResources().GetDict(GAKey("Font"), fonts));
    page.font = GOFontResource::Create(fonts.Get(GAKey("F1")).GetHandle());
}

// An installed font file (as InstalledFile finds it) and its program.
struct InstalledProgram {
    InstalledProgram(const std::string& postScriptName, const std::string& extension)
        : path(InstalledFile(postScriptName, extension)), program(GFFontProgram::OpenFile(path)) {}
    std::string path;
    std::shared_ptr<GFFontProgram> program;
};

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

// Writes a page that shows the text in a composite font (Type 0 of the given name, Identity-H,
// with a ToUnicode map) over a CIDFontType2 font of the TrueType program at path. With
// `embedded` the program is embedded and the CIDs are its glyph indices (CIDToGIDMap
// /Identity); without it the font has no program and the CIDs are 100, 101, ... False (with
// a failure) when the program lacks a glyph of the text or the file cannot be written.
bool WriteCompositeTextPdf(const std::string& path, const GFFontProgram& program, const std::u32string& text,
                           bool embedded, const std::string& type0Name, const std::string& file,
                           const std::string& cidSet = "") {
    std::string shown, widths, toUnicode;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned glyph = program.GetGlyphByUnicode(text[i]);
        if (glyph == 0) {
            ADD_FAILURE() << "no glyph for U+" << std::hex << unsigned(text[i]);
            return false;
        }
        const unsigned cid = embedded ? glyph : unsigned(100 + i);
        char hex[64];
        std::snprintf(hex, sizeof hex, "%04X", cid);
        shown += hex;
        widths += " " + std::to_string(cid) + " [" + std::to_string(int(program.GetAdvance(glyph))) + "]";
        std::snprintf(hex, sizeof hex, "<%04X> <%04X>\n", cid, unsigned(text[i]));
        toUnicode += hex;
    }
    PdfBuilder pdf;
    std::string programEntry;
    if (embedded) {
        const std::string data = PdfBuilder::ReadFile(path);
        programEntry =
            " /FontFile2 " + std::to_string(pdf.AddStream("/Length1 " + std::to_string(data.size()), data)) + " 0 R";
    }
    const int cmap = pdf.AddStream("",
                                   "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /U def "
                                   "1 begincodespacerange <0000> <FFFF> endcodespacerange " +
                                       std::to_string(text.size()) + " beginbfchar\n" + toUnicode +
                                       "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end");
    const std::string cidSetEntry = cidSet.empty() ? "" : ObjectEntry("CIDSet", pdf.AddStream("", cidSet));
    const int font =
        AddCompositeFont(pdf, "DejaVuSans", "CIDFontType2",
                         DescriptorMetrics(32, "-1021 -463 1793 1232", 928, -236, 700) + programEntry + cidSetEntry,
                         std::string(embedded ? "/CIDToGIDMap /Identity" : "") + " /W [" + widths + "]", type0Name,
                         "/Identity-H", "/ToUnicode " + std::to_string(cmap) + " 0 R");
    pdf.AddPage("/MediaBox [0 0 400 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                "BT /F1 28 Tf 20 100 Td <" + shown + "> Tj ET");
    return pdf.WriteTo(file);
}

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
    type1C.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    type1C.Append(new GOVCheckOpenTypeEmbedded(true));
    EXPECT_EQ(Names(Run(fPath, type1C)), subsets);
}

TEST_F(FontEmbedding, EmbeddingFixEmbedsWhatPdffontsShowedAsNotEmbedded) {
    const std::string out = ::testing::TempDir() + "fonts-embedded.pdf";
    GOVTable fix;
    fix.Append(new GOVSelectFontEmbedded(false));
    fix.Append(new GOVSelectParentContentObject);
    fix.Append(new GOVSelectOperator(GOVSelectOperator::kUnion));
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

    // And back: the complete program is made into a subset of its own glyphs again.
    const std::string again = ::testing::TempDir() + "fonts-subset-again.pdf";
    GOVTable subsets;
    AppendEmbedding(subsets, true, GOVChangeEmbedFont::kCompleteToSubset, true);
    std::vector<int32_t> ids;
    EXPECT_EQ(Run(out, subsets, again, &ids).size(), 1u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1211002), 0);
    found = false;
    for (const FontRow& row : PdfFonts(again)) {
        if (row.name.find("NimbusSans-Bold") == std::string::npos) continue;
        found = true;
        EXPECT_TRUE(std::regex_match(row.name, std::regex("[A-Z]{6}\\+NimbusSans-Bold"))) << row.name;
        EXPECT_TRUE(row.embedded);
        EXPECT_TRUE(row.subset);
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(QpdfCheck(again));
    EXPECT_EQ(DifferentPixels(fPath, again), 0);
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

// A symbolic font (its codes name glyphs of its own) and a barcode font (bars, not letters)
// are embedded only from an installed font of their own name, or of their family and style,
// even where the fix may take any other font: drawn with another font a barcode would become
// text. Without such a font they stay as they are, each a failure that says why; a text font
// still gets a substitute, and a symbolic font whose family is installed gets that family's face.
TEST_F(FontEmbedding, SymbolicAndBarcodeFontsAreEmbeddedOnlyFromAFontOfTheirOwn) {
    const struct {
        const char* name;
        int flags;  // of the font descriptor
        bool embedded;
    } fonts[] = {
        {"Free3of9", 4, false},         // symbolic, a barcode name, not installed
        {"Code39,Regular", 32, false},  // a barcode name, marked non-symbolic
        {"SymbolsXyzzy", 4, false},     // symbolic, not installed
        {"NimbusSans", 4, true},        // symbolic, its family installed (the regular face)
        {"NimbusSans,Bold", 4, true},   // symbolic, its family's bold face installed
        {"TextFontXyzzy", 32, true},    // a text font: a substitute stands in
    };
    PdfBuilder pdf;
    std::string resources, content;
    int y = 180;
    for (size_t i = 0; i < std::size(fonts); ++i) {
        const int descriptor = pdf.AddObject("<< /Type /FontDescriptor /FontName /" + std::string(fonts[i].name) +
                                             " /Flags " + std::to_string(fonts[i].flags) +
                                             " /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 "
                                             "/CapHeight 700 /StemV 80 >>");
        const int font = pdf.AddObject("<< /Type /Font /Subtype /TrueType /BaseFont /" + std::string(fonts[i].name) +
                                       " /FirstChar 32 /LastChar 126 /Widths [" + Repeat("600 ", 95) +
                                       "] /FontDescriptor " + std::to_string(descriptor) + " 0 R >>");
        const std::string key = "F" + std::to_string(i + 1);
        resources += " /" + key + " " + std::to_string(font) + " 0 R";
        content += "BT /" + key + " 12 Tf 20 " + std::to_string(y) + " Td (*CODE39*) Tj ET ";
        y -= 25;
    }
    pdf.AddPage("/MediaBox [0 0 300 200] /Resources << /Font <<" + resources + " >> >>", content);
    const std::string in = ::testing::TempDir() + "fonts-own-glyphs.pdf";
    ASSERT_TRUE(pdf.WriteTo(in));
    const std::string out = ::testing::TempDir() + "fonts-own-glyphs-fixed.pdf";
    GOVTable fix;
    fix.Append(new GOVSelectFontEmbedded(false));
    fix.Append(new GOVChangeEmbedFont(GOVChangeEmbedFont::kEmbed, true, true));
    std::vector<int32_t> ids;
    const auto logged = Run(in, fix, out, &ids);
    std::map<std::string, std::string> failures;
    for (size_t i = 0; i < logged.size(); ++i)
        if (ids[i] == 1211002)
            failures[logged[i]->GetValue("FontName")->GetString().GetUTF8()] =
                logged[i]->GetValue("Reason")->GetString().GetUTF8();
    std::map<std::string, bool> embedded;
    for (const FontRow& row : PdfFonts(out)) embedded[row.name.substr(row.name.find('+') + 1)] = row.embedded;
    for (const auto& font : fonts) {
        SCOPED_TRACE(font.name);
        ASSERT_TRUE(embedded.count(font.name));
        EXPECT_EQ(embedded[font.name], font.embedded);
        EXPECT_EQ(failures.count(font.name), font.embedded ? 0u : 1u);
        if (!font.embedded) EXPECT_NE(failures[font.name].find("not replaced by another"), std::string::npos);
    }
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

// Of the installed files of a font, the form the font gets is the best by the document's
// version, the font dictionary's type and Type 1 before Type 1C before OpenType (the earlier
// file of equal ones), among the files FreeType reads (a Type 1 file also when it reads the
// program joined from the file's segments; for Type 1C, whose CFF program it reads); when none
// is left, the reason names the last file FreeType cannot read, or else says that no file is
// of a form that is embedded.
TEST_F(FontEmbedding, TheBestFormOfTheReadableFilesIsEmbedded) {
    const ChoiceFiles files;
    if (!files.Missing().empty()) GTEST_SKIP() << files.Missing() << " is not installed";
    const std::string &t1 = files.t1, &pfb = files.pfb, &otf = files.otf, &ttf = files.ttf;
    const std::string dir = ::testing::TempDir();
    const std::string brokenOTF = dir + "choice-broken.otf", brokenT1 = dir + "choice-broken.t1",
                      bareCFF = dir + "choice-bare.cff", missing = dir + "choice-no-such-file.t1",
                      empty = dir + "choice-empty.t1";
    std::ofstream(brokenOTF) << "OTTO this is no font program at all";
    std::ofstream(empty, std::ios::binary | std::ios::trunc).flush();
    // The layout of a Type 1 file, with nothing FreeType can read inside.
    std::ofstream(brokenT1) << "%!PS-AdobeFont-1.0: Broken\ncurrentfile eexec\n"
                            << std::string(40, '\x7f') << "\n"
                            << std::string(512, '0') << "\ncleartomark\n";
    // A program FreeType reads that is of no form that is embedded.
    CFFBuilder cff("Bare", false);
    cff.AddGlyph(".notdef", 0, CFFBuilder::Box(500, 50, 0, 450, 700));
    cff.AddGlyph("A", 0, CFFBuilder::Box(600, 50, 0, 550, 700));
    std::ofstream(bareCFF, std::ios::binary) << cff.Build();
    // The installed Type 1 program as a PFB file whose clear text comes in two segments before
    // the binary one: FreeType does not read the file in that layout, but reads the program
    // joined from its segments, which is what is embedded.
    const std::string splitPFB = dir + "choice-split.pfb";
    {
        const std::string program = PdfBuilder::ReadFile(t1);
        // The binary part starts after the line of "eexec" and ends before the line ends and the
        // zeros of the trailer.
        size_t binary = program.find("eexec");
        ASSERT_NE(binary, std::string::npos);
        binary += 5;
        while (binary < program.size() && (program[binary] == '\r' || program[binary] == '\n')) ++binary;
        size_t trailer = program.find(std::string(64, '0'), binary);
        ASSERT_NE(trailer, std::string::npos);
        while (trailer > binary && (program[trailer - 1] == '\r' || program[trailer - 1] == '\n')) --trailer;
        auto segment = [](int type, const std::string& bytes) {
            std::string out{char(0x80), char(type)};
            for (int shift = 0; shift < 32; shift += 8) out += char((bytes.size() >> shift) & 0xff);
            return out + bytes;
        };
        const size_t half = binary / 2;
        std::ofstream(splitPFB, std::ios::binary)
            << segment(1, program.substr(0, half)) << segment(1, program.substr(half, binary - half))
            << segment(2, program.substr(binary, trailer - binary)) << segment(1, program.substr(trailer))
            << std::string{char(0x80), char(3)};
    }

    struct Case {
        const char* label;
        std::string version;
        std::vector<std::string> files;
        std::string form, path;  // the form and file embedded, or
        std::string reason;      // the end of the reason given
    };
    const std::string unreadable = "the font program cannot be read: ",
                      noForm = "the font file is of a form that is not embedded: ";
    const std::vector<Case> cases = {
        {"Type 1 before Type 1C", "1.4", {otf, t1}, "Type 1", t1, ""},
        {"equal forms: the earlier file", "1.4", {otf, pfb, t1}, "Type 1", pfb, ""},
        {"equal forms, the other order", "1.4", {t1, pfb}, "Type 1", t1, ""},
        {"Type 1C before TrueType in a Type 1 dictionary", "1.4", {ttf, otf}, "Type 1C", otf, ""},
        {"TrueType alone", "1.4", {ttf}, "TrueType", ttf, ""},
        {"Type 1C before OpenType", "1.7", {otf}, "Type 1C", otf, ""},
        {"TrueType before Type 1C the version does not allow", "1.1", {otf, ttf}, "TrueType", ttf, ""},
        {"a Type 1 file FreeType cannot read is passed over", "1.4", {brokenT1, otf}, "Type 1C", otf, ""},
        {"a Type 1 file whose joined program FreeType reads", "1.4", {splitPFB, otf}, "Type 1", splitPFB, ""},
        {"so is one that cannot be read at all", "1.4", {missing, ttf, brokenOTF}, "TrueType", ttf, ""},
        {"no file FreeType reads", "1.4", {brokenOTF, brokenT1, missing, bareCFF}, "", "", unreadable + missing},
        {"no file of an embedded form", "1.4", {bareCFF}, "", "", noForm + bareCFF},
        {"no file of a readable embedded form", "1.4", {bareCFF, brokenOTF}, "", "", unreadable + brokenOTF},
        {"an empty file is no program", "1.4", {empty}, "", "", unreadable + empty},
        {"an empty file is passed over", "1.4", {empty, t1}, "Type 1", t1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PdfBuilder pdf;
        pdf.SetVersion(c.version);
        pdf.AddPage(
            "/MediaBox [0 0 300 200] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont "
            "/Helvetica /Encoding /WinAnsiEncoding >> >> >>",
            "BT /F1 12 Tf 20 100 Td (Chosen) Tj ET");
        const std::string in = dir + "choice.pdf";
        ASSERT_TRUE(pdf.WriteTo(in));
        GODocument document{GPathName(in)};
        GADict fonts;
        ASSERT_TRUE(document.GetPage(0)->GetResources().GetDict(GAKey("Font"), fonts));
        const auto font = GOFontResource::Create(fonts.Get(GAKey("F1")).GetHandle());
        const std::vector<GFSystemFonts::Match> faces = FacesOf(c.files);
        try {
            const GOVChangeEmbedFont::Embedded embedded = GOVChangeEmbedFont::EmbedProgram(*font, faces);
            EXPECT_EQ(embedded.form, c.form);
            EXPECT_EQ(embedded.path, c.path);
            EXPECT_TRUE(c.reason.empty());
        } catch (const GException& e) {
            const std::string reason = e.GetDescription().GetUTF8();
            EXPECT_FALSE(c.reason.empty()) << reason;
            EXPECT_TRUE(reason.size() >= c.reason.size() &&
                        reason.compare(reason.size() - c.reason.size(), c.reason.size(), c.reason) == 0)
                << reason;
            EXPECT_FALSE(fonts.Get(GAKey("F1")).GetHandle().hasKey("/FontDescriptor"));  // untouched
        }
    }
}

// A Type 1 file goes in as its clear text, its encrypted part in binary and its trailer: a file
// whose encrypted part is binary already goes in byte for byte, one whose part is written in
// hexadecimal (in lines) as the same bytes with the part decoded, and a PFB (one segment a
// part, or each part in many) without its segment headers; /Length1..3 give the three parts.
TEST_F(FontEmbedding, Type1FilesGoInAsTheirBinaryForm) {
    const std::string t1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
    const std::string binary = PdfBuilder::ReadFile(t1);
    if (binary.empty()) GTEST_SKIP() << t1 << " is not installed";
    const size_t eexec = binary.find("eexec");
    ASSERT_NE(eexec, std::string::npos);
    size_t clearEnd = eexec + 5;
    while (clearEnd < binary.size() &&
           (binary[clearEnd] == '\r' || binary[clearEnd] == '\n' || binary[clearEnd] == ' '))
        ++clearEnd;
    // The trailer: the last 512 zeros (with their line ends) and cleartomark.
    size_t trailer = binary.rfind("cleartomark");
    for (int zeros = 0; zeros < 512;)
        if (binary[--trailer] == '0') ++zeros;
    const std::string part = binary.substr(clearEnd, trailer - clearEnd);
    std::string hexPart;
    for (size_t i = 0; i < part.size(); ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(part[i]));
        hexPart += two;
        if (i % 32 == 31) hexPart += "\n";
    }
    const std::string dir = ::testing::TempDir();
    const std::string hexFile = dir + "type1-hex.t1", pfbFile = dir + "type1.pfb";
    std::ofstream(hexFile, std::ios::binary) << binary.substr(0, clearEnd) << hexPart << "\n" << binary.substr(trailer);
    auto segment = [](int type, const std::string& data) {
        std::string header = {'\x80', char(type)};
        for (int shift = 0; shift < 32; shift += 8) header += char((data.size() >> shift) & 0xFF);
        return header + data;
    };
    std::ofstream(pfbFile, std::ios::binary) << segment(1, binary.substr(0, clearEnd)) << segment(2, part)
                                             << segment(1, binary.substr(trailer)) << "\x80\x03";
    // Installed files cut each part into many segments (the binary part in pieces of some KB).
    const std::string piecesFile = dir + "type1-pieces.pfb";
    {
        std::ofstream pieces(piecesFile, std::ios::binary);
        for (size_t at = 0; at < clearEnd; at += 700)
            pieces << segment(1, binary.substr(at, std::min<size_t>(700, clearEnd - at)));
        for (size_t at = 0; at < part.size(); at += 4096) pieces << segment(2, part.substr(at, 4096));
        for (size_t at = trailer; at < binary.size(); at += 300) pieces << segment(1, binary.substr(at, 300));
        pieces << "\x80\x03";
    }
    for (const std::string& file : {t1, hexFile, pfbFile, piecesFile}) {
        SCOPED_TRACE(file);
        OneFontPage page;
        ASSERT_NO_FATAL_FAILURE(WriteOneFontPage(dir + "type1-forms.pdf", "Helvetica", "Type 1", false, page));
        const auto& font = page.font;
        EXPECT_EQ(GOVChangeEmbedFont::EmbedProgram(*font, file, 0).form, "Type 1");
        QPDFObjectHandle stream = font->GetHandle().getKey("/FontDescriptor").getKey("/FontFile");
        ASSERT_TRUE(stream.isStream());
        const auto data = stream.getStreamData(qpdf_dl_all);
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()) == binary);
        QPDFObjectHandle dict = stream.getDict();
        EXPECT_EQ(dict.getKey("/Length1").getIntValue(), long(clearEnd));
        EXPECT_EQ(dict.getKey("/Length2").getIntValue(), long(part.size()));
        EXPECT_EQ(dict.getKey("/Length3").getIntValue(), long(binary.size() - trailer));
    }
}

// A standard font embedded without widths of its own, then given its program's widths as the
// embedding fix does, in each form an installed file gives: every code of the written range
// that reaches a glyph has the width a font read afresh from the dictionary (with a program
// opened anew) measures, and a second pass writes nothing. The range stays the one the metrics
// gave (32..255): codes below it that reach a glyph of a TrueType program through its
// character map are not shown. The text shows WinAnsi's second hyphen, whose width the
// metrics lack.
TEST_F(FontEmbedding, WidthsAfterAnEmbeddingAreThoseOfTheProgramReadAfresh) {
    const ChoiceFiles files;
    if (!files.Missing().empty()) GTEST_SKIP() << files.Missing() << " is not installed";
    const std::string &t1 = files.t1, &pfb = files.pfb, &otf = files.otf, &ttf = files.ttf;
    const struct {
        const char* form;
        std::vector<std::string> files;
    } cases[] = {{"Type 1", {pfb, otf, t1}}, {"Type 1", {t1}}, {"Type 1C", {otf}}, {"TrueType", {ttf}}};
    const std::string dir = ::testing::TempDir();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.front());
        OneFontPage page;
        ASSERT_NO_FATAL_FAILURE(WriteOneFontPage(dir + "embed-afresh-" + std::to_string(n++) + ".pdf", "Helvetica",
                                                 "Widths a\\255b", true, page));
        const auto& font = page.font;
        const std::vector<GFSystemFonts::Match> faces = FacesOf(c.files);
        const GOVChangeEmbedFont::Embedded embedded = GOVChangeEmbedFont::EmbedProgram(*font, faces);
        EXPECT_EQ(embedded.form, c.form);
        font->Reload(embedded.program);
        EXPECT_GT(GOVChangeFontWidths::WriteProgramWidths(*font), 0);
        font->Reload();

        QPDFObjectHandle dict = font->GetHandle();
        const auto fresh = GOFontResource::Create(dict);
        ASSERT_TRUE(fresh->IsEmbedded() && fresh->GetFontProgram());
        EXPECT_NE(fresh->GetFontProgram(), font->GetFontProgram());
        ASSERT_TRUE(dict.getKey("/FirstChar").isInteger() && dict.getKey("/LastChar").isInteger());
        const int first = int(dict.getKey("/FirstChar").getIntValue()),
                  last = int(dict.getKey("/LastChar").getIntValue());
        EXPECT_EQ(first, 32);
        EXPECT_EQ(last, 255);
        int measured = 0;
        for (uint32_t code = uint32_t(first); code <= uint32_t(last); ++code) {
            double width = 0;
            if (!GOVCheckFontWidths::ProgramWidth(*fresh, code, 1, width)) continue;
            EXPECT_NEAR(fresh->GetWidth(code), width, GOVCheckFontWidths::kTolerance) << code;
            ++measured;
        }
        EXPECT_GT(measured, 200);
        EXPECT_EQ(GOVChangeFontWidths::WriteProgramWidths(*fresh), 0);
    }
}

// The advances the embedding measures of a whole installed program are kept for the next
// job, where they serve; the program of a subset, and a program read from a document (even
// with the very bytes of an installed one), keep nothing.
TEST_F(FontEmbedding, OnlyWholeInstalledProgramsKeepTheirAdvances) {
    const ChoiceFiles files;
    if (!files.Missing().empty()) GTEST_SKIP() << files.Missing() << " is not installed";
    const std::string dir = ::testing::TempDir();
    const std::string folder = dir + "embed-advances";
    GFFontProgram::SetAdvanceMemoFolder(folder);
    struct Reset {
        ~Reset() { GFFontProgram::SetAdvanceMemoFolder(std::string()); }
    } reset;
    auto keptFiles = [&] {
        std::error_code ec;
        if (!std::filesystem::exists(folder, ec)) return 0;
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            n += entry.is_regular_file() && entry.path().extension() == ".facts" ? 1 : 0;
        return n;
    };
    int n = 0;
    for (const std::string& file : {files.t1, files.ttf})
        for (const bool subset : {false, true}) {
            SCOPED_TRACE(file + (subset ? " as a subset" : " whole"));
            std::filesystem::remove_all(folder);
            const std::string in = dir + "embed-kept-" + std::to_string(n++) + ".pdf";
            OneFontPage page;
            ASSERT_NO_FATAL_FAILURE(WriteOneFontPage(in, "KeptSans", "Kept advances", true, page));
            auto& font = page.font;
            const GOVFontUsage usage = GOVFontUsage::Collect(*font);
            const std::vector<GFSystemFonts::Match> faces = FacesOf({file});
            GOVChangeEmbedFont::Embedded embedded = subset ? GOVChangeEmbedFont::EmbedProgram(*font, faces, &usage)
                                                           : GOVChangeEmbedFont::EmbedProgram(*font, faces);
            ASSERT_EQ(embedded.subset, subset);
            ASSERT_EQ(embedded.program == nullptr, subset);
            font->Reload(embedded.program);
            GOVChangeFontWidths::WriteProgramWidths(*font);
            font->Reload();
            const QPDFObjectHandle dict = font->GetHandle();
            std::vector<double> widths;
            for (uint32_t code = 32; code <= 255; ++code) widths.push_back(font->GetWidth(code));
            if (embedded.program) embedded.program->SaveAdvanceMemo();
            // The program as the document now holds it: the whole one, or the subset.
            const std::shared_ptr<GFFontProgram> inDocument = font->GetFontProgram();
            ASSERT_TRUE(inDocument);
            const std::string embeddedMemo = GFFontProgram::Open(inDocument->GetData())->GetAdvanceMemoFile();
            embedded = GOVChangeEmbedFont::Embedded();
            font.reset();
            // The whole installed program the embedding read keeps its memo, also when a
            // subset of it is embedded; the subset keeps none.
            EXPECT_EQ(keptFiles(), 1);
            EXPECT_EQ(std::filesystem::exists(embeddedMemo), !subset);

            // (Not a standard font: the embedding measures the program for its widths.)
            // The next job embeds the same program with the same widths, from the memo.
            if (!subset) {
                GODocument again{GPathName(in)};
                GADict againFonts;
                ASSERT_TRUE(again.GetPage(0)->GetResources().GetDict(GAKey("Font"), againFonts));
                const auto second = GOFontResource::Create(againFonts.Get(GAKey("F1")).GetHandle());
                const GOVChangeEmbedFont::Embedded served = GOVChangeEmbedFont::EmbedProgram(*second, faces);
                ASSERT_TRUE(served.program);
                // Chosen, read and measured from the memo: FreeType did not open the program.
                EXPECT_FALSE(served.program->IsFaceOpen());
                second->Reload(served.program);
                EXPECT_GT(GOVChangeFontWidths::WriteProgramWidths(*second), 0);
                second->Reload();
                for (uint32_t code = 32; code <= 255; ++code)
                    EXPECT_EQ(second->GetWidth(code), widths[code - 32]) << code;
            }

            // The program of the document, read as the checks read it, is measured but not kept.
            std::filesystem::remove_all(folder);
            {
                const auto embeddedFont = GOFontResource::Create(dict);
                const auto program = embeddedFont->GetFontProgram();
                ASSERT_TRUE(program);
                for (long g = 0; g < program->GetNumGlyphs(); ++g) program->GetAdvance(unsigned(g));
                program->SaveAdvanceMemo();
            }
            EXPECT_EQ(keptFiles(), 0);
        }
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
        AppendEmbedding(fix, false, GOVChangeEmbedFont::kEmbed, true);
        const auto found = Run(in, fix, out);
        ASSERT_EQ(found.size(), 1u) << c.name;
        const GrValue* substitute = found[0]->GetValue("SubstituteFont");
        EXPECT_EQ(substitute != nullptr, c.substitute) << c.name;
        if (substitute) {
            EXPECT_NE(substitute->GetString().GetUTF8(), fontName) << c.name;
        }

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
// (the substitute would show letters where the font draws bars), also one that prints the
// readable character (with slants) under its bars, and a font whose encoding names glyphs
// outside the Latin set keep theirs.
TEST_F(FixRunTest, OnlyFontsWhoseGlyphsASubstituteHasLoseTheirPrograms) {
    RequireTools("pdffonts", "qpdf");
    GFSystemFonts::Match dejaVu;
    ASSERT_TRUE(GFSystemFonts::Find("DejaVuSans", dejaVu, true)) << "DejaVu Sans is not installed (fonts-dejavu-core)";
    const std::string letters = PdfBuilder::ReadFile(dejaVu.path);
    TrueTypeBuilder barcode("Bars39");
    barcode.SetBarsForAll();
    const std::string bars = barcode.Build();
    TrueTypeBuilder readableBarcode("Bars39Text");
    readableBarcode.SetBarsForAll(true);
    const std::string readableBars = readableBarcode.Build();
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
    const int f4 = addFont("Bars39Text", readableBars, "/WinAnsiEncoding");
    pdf.AddPage("/MediaBox [0 0 400 250] /Resources << /Font << /F1 " + std::to_string(f1) + " 0 R /F2 " +
                    std::to_string(f2) + " 0 R /F3 " + std::to_string(f3) + " 0 R /F4 " + std::to_string(f4) +
                    " 0 R >> >>",
                "BT /F1 30 Tf 20 150 Td (CODE39) Tj /F2 20 Tf 0 -50 Td (Plain text) Tj /F3 20 Tf 0 -50 Td (A letter) "
                "Tj /F4 30 Tf 0 160 Td (CODE39) Tj ET");
    const std::string in = ::testing::TempDir() + "emulation-in.pdf", out = ::testing::TempDir() + "emulation-out.pdf";
    ASSERT_TRUE(pdf.WriteTo(in));
    ASSERT_EQ(PdfFonts(in).size(), 4u);

    GOVTable check;  // what item 98 reports
    check.Append(new GOVSelectFontCanBeEmulated);
    check.Append(new GOVCheckFontEmbedded(false, false));
    std::set<std::string> reported;
    for (const auto* v : Run(in, check)) reported.insert(v->GetValue("FontName")->GetString().GetUTF8());
    EXPECT_EQ(reported, std::set<std::string>{"DejaVuSans"});

    GOVTable unembed;  // and what its fix takes out
    unembed.Append(new GOVSelectFontCanBeEmulated);
    unembed.Append(Logging(new GOVUnEmbedFont(true)));
    Run(in, unembed, out);
    std::map<std::string, bool> embedded;
    for (const FontRow& row : PdfFonts(out)) embedded[row.name] = row.embedded;
    EXPECT_EQ(embedded,
              (std::map<std::string, bool>{
                  {"Bars39", true}, {"Bars39Text", true}, {"DejaVuSans", false}, {"ABCDEF+DejaVuSans", true}}));
    EXPECT_TRUE(QpdfCheck(out));
}

// The text of every page as pdftotext reads it.
std::string PdfText(const std::string& path) {
    return RunTestCommand("pdftotext -layout " + ShellQuote(path) + " -").output;
}

// A saved file that qpdf accepts, renders like lookOf and reads like textOf.
void ExpectSameLookAndText(const std::string& lookOf, const std::string& textOf, const std::string& saved) {
    EXPECT_TRUE(QpdfCheck(saved));
    EXPECT_EQ(DifferentPixels(lookOf, saved), 0);
    EXPECT_EQ(PdfText(saved), PdfText(textOf));
}

// The sizes of the embedded font programs of a file, by the font's name without its tag.
std::map<std::string, size_t> ProgramSizes(const std::string& path) {
    std::map<std::string, size_t> sizes;
    QPDF pdf;
    pdf.processFile(path.c_str());
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
        if (!object.isDictionary() || !object.getKey("/Type").isNameAndEquals("/FontDescriptor")) continue;
        std::string name = object.getKey("/FontName").getName().substr(1);
        if (name.size() > 7 && name[6] == '+') name = name.substr(7);
        for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"})
            if (object.getKey(key).isStream()) sizes[name] = object.getKey(key).getStreamData(qpdf_dl_all)->getSize();
    }
    return sizes;
}

// Two pages: a standard font (installed as Type 1) and a TrueType font that are not
// embedded; the second page shows other letters of both through a form, so that a subset
// made from the first page's text alone would lack them.
std::string UnembeddedTwoPages(const std::string& path) {
    PdfBuilder pdf;
    std::string widths;
    const auto dejaVu = GFFontProgram::OpenFile(InstalledFile("DejaVuSans", ".ttf"));
    for (int code = 32; code <= 126; ++code)
        widths += " " + std::to_string(int(dejaVu->GetAdvance(dejaVu->GetGlyphByUnicode(char32_t(code)))));
    const int helvetica =
        pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const int sans = pdf.AddObject(
        "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding /FirstChar 32 "
        "/LastChar 126 /Widths [" +
        widths + "] >>");
    const std::string fonts =
        "/Font << /F1 " + std::to_string(helvetica) + " 0 R /F2 " + std::to_string(sans) + " 0 R >>";
    const int form = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 400 300] /Resources << " + fonts + " >>",
                                   "BT /F1 24 Tf 20 200 Td (Quartz vexing jumps) Tj ET "
                                   "BT /F2 24 Tf 20 100 Td [(Wolf) -200 (Kyx \\(42\\)!)] TJ ET");
    pdf.AddPage("/MediaBox [0 0 400 300] /Resources << " + fonts + " >>",
                "BT /F1 24 Tf 20 200 Td (Hello World caf\\351 \\300) Tj /F2 24 Tf 0 -100 Td (Sans na\\357ve) Tj ET");
    pdf.AddPage("/MediaBox [0 0 400 300] /Resources << /XObject << /X " + std::to_string(form) + " 0 R >> >>", "/X Do");
    EXPECT_TRUE(pdf.WriteTo(path));
    return path;
}

// Embedding as subsets (mode 3): pdffonts shows every font embedded as a subset with a tag,
// the pages render as they did with the installed fonts, the text reads the same, the
// programs are much smaller than the complete ones, and the checks find nothing left to do.
TEST_F(FixRunTest, SubsetEmbeddingEmbedsSubsetsOfWhatTheWholeDocumentShows) {
    RequireTools("pdffonts", "pdftoppm", "pdftotext", "pdfinfo", "qpdf");
    const std::string in = UnembeddedTwoPages(::testing::TempDir() + "subset-in.pdf");
    const std::string complete = ::testing::TempDir() + "subset-complete.pdf";
    const std::string out = ::testing::TempDir() + "subset-out.pdf";
    for (const auto& [mode, saveTo] : {std::make_pair(GOVChangeEmbedFont::kEmbed, complete),
                                       std::make_pair(GOVChangeEmbedFont::kEmbedSubset, out)}) {
        GOVTable fix;
        fix.Append(new GOVSelectFontEmbedded(false));
        fix.Append(new GOVSelectParentContentObject);
        fix.Append(new GOVSelectOperator(GOVSelectOperator::kUnion));
        auto* change = new GOVChangeEmbedFont(mode, true, false);
        change->SetLogging(true);
        fix.Append(change);
        std::vector<int32_t> ids;
        const auto logged = Run(in, fix, saveTo, &ids);
        ASSERT_EQ(logged.size(), 2u) << mode;  // one change per font, no failure
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 1211002), 0) << mode;
        for (const auto* v : logged) EXPECT_EQ(v->GetValue("Subset")->GetBool(), saveTo == out) << mode;
    }
    const auto rows = PdfFonts(out);
    ASSERT_EQ(rows.size(), 2u);
    for (const FontRow& row : rows) {
        EXPECT_TRUE(row.embedded) << row.name;
        EXPECT_TRUE(row.subset) << row.name;
        EXPECT_TRUE(std::regex_match(row.name, std::regex("[A-Z]{6}\\+(Helvetica|DejaVuSans)"))) << row.name;
    }
    ExpectSameLookAndText(in, in, out);
    const auto full = ProgramSizes(complete), subset = ProgramSizes(out);
    ASSERT_EQ(subset.size(), 2u);
    for (const auto& [name, size] : subset) EXPECT_LT(size * 3, full.at(name)) << name;

    GOVTable recheck;
    recheck.Append(new GOVSelectFontEmbedded(false));
    recheck.Append(new GOVCheckFontEmbedded(true, false));
    EXPECT_TRUE(Run(out, recheck).empty());
    GOVTable subsetsRequired;
    subsetsRequired.Append(new GOVSelectFontEmbedded(true));
    subsetsRequired.Append(new GOVCheckFontComplSubset(true, false));
    EXPECT_TRUE(Run(out, subsetsRequired).empty());
    EXPECT_EQ(Run(complete, subsetsRequired).size(), 4u);  // the text objects of both fonts

    // Making the complete programs into subsets (mode 4) gives the same result.
    const std::string made = ::testing::TempDir() + "subset-made.pdf";
    GOVTable fix;
    AppendEmbedding(fix, true, GOVChangeEmbedFont::kCompleteToSubset);
    std::vector<int32_t> ids;
    Run(complete, fix, made, &ids);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1211002), 0);
    for (const FontRow& row : PdfFonts(made)) EXPECT_TRUE(row.embedded && row.subset) << row.name;
    ExpectSameLookAndText(in, in, made);
    EXPECT_TRUE(Run(made, subsetsRequired).empty());
}

// A composite font over a complete TrueType program (CIDFontType2, Identity-H, glyph
// indices as CIDs) is made into a subset of the glyphs its text shows.
TEST_F(FixRunTest, CompositeTrueTypeFontsAreMadeIntoSubsets) {
    RequireTools("pdffonts", "pdftoppm", "pdftotext", "pdfinfo", "qpdf");
    const InstalledProgram dejaVu("DejaVuSans", ".ttf");
    const std::u32string text = U"Composite \u00e9t\u00e9 \u0416";
    const std::string data = PdfBuilder::ReadFile(dejaVu.path);
    const std::string in = ::testing::TempDir() + "composite-in.pdf", out = ::testing::TempDir() + "composite-out.pdf";
    ASSERT_TRUE(WriteCompositeTextPdf(dejaVu.path, *dejaVu.program, text, true, "DejaVuSans", in));

    GOVTable fix;
    AppendEmbedding(fix, true, GOVChangeEmbedFont::kCompleteToSubset, true);
    std::vector<int32_t> ids;
    ASSERT_EQ(Run(in, fix, out, &ids).size(), 1u);
    EXPECT_NE(ids[0], 1211002);
    const auto rows = PdfFonts(out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, "CID TrueType");
    EXPECT_TRUE(rows[0].embedded);
    EXPECT_TRUE(rows[0].subset) << rows[0].name;
    ExpectSameLookAndText(in, in, out);
    EXPECT_LT(ProgramSizes(out).at("DejaVuSans") * 4, data.size());

    GOVTable check;  // what item 99 reports: nothing, the composite font is a subset now
    check.Append(new GOVSelectFontEmbedded(true));
    check.Append(new GOVSelectFontType(GOVSelectFontType::kComposite));
    check.Append(new GOVSelectOperator(GOVSelectOperator::kIntersection));
    check.Append(new GOVCheckFontComplSubset(true, true));
    EXPECT_EQ(Run(in, check).size(), 1u);
    EXPECT_TRUE(Run(out, check).empty());
}

// A simple Type 1 font of that name over a FontFile3 program of the given subtype, with
// WinAnsiEncoding; gives the font's object number.
int AddFontFile3Font(PdfBuilder& pdf, const std::string& name, const std::string& subtype, const std::string& program) {
    const int file = pdf.AddStream("/Subtype /" + subtype, program);
    const int descriptor = pdf.AddObject("<< /Type /FontDescriptor /FontName /" + name +
                                         " /Flags 32 /FontBBox [-200 -250 1200 950] /ItalicAngle 0 /Ascent 900 "
                                         "/Descent -250 /CapHeight 700 /StemV 80 /FontFile3 " +
                                         std::to_string(file) + " 0 R >>");
    return pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /" + name +
                         " /Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(descriptor) + " 0 R >>");
}

// Documents with complete CFF programs of each form: Type 1C programs written by
// ghostscript (one font with a custom encoding), an OpenType program in a Type 1 font, and a
// composite font over a CID-keyed program (CIDFontType0C) made here.
struct CFFDocument {
    const char* name;
    std::vector<std::string> pdffontsTypes;  // as pdffonts calls them, in its order
};

std::string MakeCFFDocument(const std::string& name, const std::string& path, const std::string& cidSet = "") {
    if (name == "Type 1C") {
        const std::string ps = path + ".ps";
        std::ofstream(ps) << "%!PS\n/NimbusSans-Regular findfont 20 scalefont setfont 72 700 moveto (Hello Quartz) "
                             "show\n/NimbusRoman-Bold findfont 16 scalefont setfont 72 650 moveto (Caf\\351 "
                             "na\\357ve) show\nshowpage\n";
        RunTestCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dSubsetFonts=false -sOutputFile=" +
                       ShellQuote(path) + " " + ShellQuote(ps));
        return path;
    }
    PdfBuilder pdf;
    pdf.SetVersion("1.6");
    if (name == "OpenType") {
        const int font = AddFontFile3Font(pdf, "NimbusSans-Regular", "OpenType",
                                          PdfBuilder::ReadFile(InstalledFile("NimbusSans-Regular", ".otf")));
        pdf.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                    "BT /F1 20 Tf 20 100 Td (Open Type \\200 text) Tj ET");
    } else if (name == "OpenType CID") {
        // The OpenType file under a composite font, its glyph indices as CIDs.
        const std::string path = InstalledFile("NimbusSans-Regular", ".otf");
        const auto program = GFFontProgram::OpenFile(path);
        std::string shown;
        for (char32_t c : std::u32string(U"Glyphs \u00e9t\u00e9 42")) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", program->GetGlyphByUnicode(c));
            shown += hex;
        }
        const int file = pdf.AddStream("/Subtype /OpenType", PdfBuilder::ReadFile(path));
        const int font = AddCompositeFont(
            pdf, "NimbusSans-Regular", "CIDFontType0",
            DescriptorMetrics(4, "-200 -250 1200 950", 900, -250, 700) + ObjectEntry("FontFile3", file), "/DW 600");
        pdf.AddPage("/MediaBox [0 0 400 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                    "BT /F1 20 Tf 20 100 Td <" + shown + "> Tj ET");
    } else {
        CFFBuilder cff("CIDBoxes", true);
        cff.AddGlyph("", 0, CFFBuilder::Box(1000, 100, 0, 900, 800), 0);
        for (unsigned cid = 1; cid < 60; ++cid)
            cff.AddGlyph("", cid * 10, CFFBuilder::Box(1000, 100, int(cid) * 10, 900, 900), cid % 2);
        const std::string program = cff.Build();
        const int file = pdf.AddStream("/Subtype /CIDFontType0C", program);
        const std::string cidSetEntry = cidSet.empty() ? "" : ObjectEntry("CIDSet", pdf.AddStream("", cidSet));
        const std::string descriptorEntries =
            DescriptorMetrics(4, "0 0 1000 1000", 900, 0, 900) + ObjectEntry("FontFile3", file) + cidSetEntry;
        const int font = AddCompositeFont(pdf, "CIDBoxes", "CIDFontType0", descriptorEntries, "/DW 1000");
        pdf.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                    "BT /F1 20 Tf 20 100 Td <0064 00C8 0172 0064 00D2> Tj ET");
    }
    EXPECT_TRUE(pdf.WriteTo(path));
    return path;
}

// Making complete CFF programs into subsets (mode 4): pdffonts shows each font embedded as a
// subset with a tag and of the type it had, the pages render and read as before, the
// programs are smaller, and the subset check finds nothing left to do.
TEST_F(FixRunTest, CFFProgramsOfEveryFormAreMadeIntoSubsets) {
    RequireTools("gs", "pdffonts", "pdftoppm", "pdftotext", "pdfinfo", "qpdf");
    const CFFDocument documents[] = {
        {"Type 1C", {"Type 1C", "Type 1C"}},
        {"OpenType", {"Type 1C (OT)"}},
        {"CIDFontType0C", {"CID Type 0C"}},
        {"OpenType CID", {"CID Type 0C (OT)"}},
    };
    for (const CFFDocument& d : documents) {
        SCOPED_TRACE(d.name);
        const std::string stem = ::testing::TempDir() + "cff-" + std::to_string(&d - documents);
        const std::string in = MakeCFFDocument(d.name, stem + "-in.pdf"), out = stem + "-out.pdf";
        std::vector<std::string> types;
        for (const FontRow& row : PdfFonts(in)) {
            EXPECT_TRUE(row.embedded && !row.subset) << row.name;
            types.push_back(row.type);
        }
        ASSERT_EQ(types, d.pdffontsTypes);
        ASSERT_GT(DarkPixels(in), 100);  // the text draws glyphs

        GOVTable fix;
        AppendEmbedding(fix, true, GOVChangeEmbedFont::kCompleteToSubset, true);
        std::vector<int32_t> ids;
        const auto logged = Run(in, fix, out, &ids);
        EXPECT_EQ(logged.size(), types.size());
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 1211002), 0);
        for (const auto* v : logged) EXPECT_TRUE(v->GetValue("Subset")->GetBool());

        types.clear();
        for (const FontRow& row : PdfFonts(out)) {
            EXPECT_TRUE(row.embedded) << row.name;
            EXPECT_TRUE(row.subset) << row.name;
            EXPECT_TRUE(std::regex_match(row.name, std::regex("[A-Z]{6}\\+[A-Za-z-]+"))) << row.name;
            types.push_back(row.type);
        }
        EXPECT_EQ(types, d.pdffontsTypes);
        ExpectSameLookAndText(in, in, out);
        const auto before = ProgramSizes(in), after = ProgramSizes(out);
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [name, size] : after) EXPECT_LT(size * 2, before.at(name)) << name;

        GOVTable subsetsRequired;
        subsetsRequired.Append(new GOVSelectFontEmbedded(true));
        subsetsRequired.Append(new GOVCheckFontComplSubset(true, false));
        EXPECT_FALSE(Run(in, subsetsRequired).empty());
        EXPECT_TRUE(Run(out, subsetsRequired).empty());
    }
}

// The usage of a font is read from every page and form that can show it: a page shows the
// font only through its own font resources or through a form it holds, whatever names its
// content uses; a page with neither (or with an image only) adds nothing.
TEST_F(FixRunTest, TheUsageOfAFontComesFromThePagesAndFormsThatCanShowIt) {
    PdfBuilder pdf;
    const int font = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int other = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    const std::string named = "/F1 " + std::to_string(font) + " 0 R";
    const std::string otherNamed = "/F1 " + std::to_string(other) + " 0 R";
    const int form =
        pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /Font << " + named + " >> >>",
                      "BT /F1 12 Tf (C) Tj ET");
    const int formWithout = pdf.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /Font << " + otherNamed + " >> >>",
        "BT /F1 12 Tf (X) Tj ET");
    const int image = pdf.AddStream(
        "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8",
        std::string(1, '\0'));
    struct Page {
        const char* name;
        std::string resources;
        std::string content;
    } pages[] = {
        {"names the font", "<< /Font << " + named + " >> >>", "BT /F1 12 Tf (AB) Tj ET"},
        {"names another font under the same name", "<< /Font << " + otherNamed + " >> >>", "BT /F1 12 Tf (Y) Tj ET"},
        {"holds a form that names the font",
         "<< /Font << " + otherNamed + " >> /XObject << /Fm1 " + std::to_string(form) + " 0 R >> >>",
         "BT /F1 12 Tf (Z) Tj ET /Fm1 Do"},
        {"holds a form that does not name it", "<< /XObject << /Fm1 " + std::to_string(formWithout) + " 0 R >> >>",
         "/Fm1 Do"},
        {"holds an image only", "<< /XObject << /Im1 " + std::to_string(image) + " 0 R >> >>",
         "q 10 0 0 10 0 0 cm /Im1 Do Q BT /F1 12 Tf (W) Tj ET"},
        {"names the font for a later code", "<< /Font << /F2 " + std::to_string(font) + " 0 R >> >>",
         "BT /F2 12 Tf (D) Tj ET"},
    };
    for (const Page& page : pages) pdf.AddPage("/MediaBox [0 0 200 200] /Resources " + page.resources, page.content);
    const std::string in = ::testing::TempDir() + "usage-in.pdf";
    ASSERT_TRUE(pdf.WriteTo(in));
    GODocument doc{GPathName(in)};
    auto resource = GOFontResource::Create(doc.GetGADoc().GetQPDF().getObjectByID(font, 0));
    const GOVFontUsage usage = GOVFontUsage::Collect(*resource);
    std::string shown;
    for (const auto& [code, length] : usage.codes) shown += char(code);
    EXPECT_EQ(shown, "ABCD");
    EXPECT_FALSE(usage.incomplete);
    EXPECT_FALSE(usage.shared);
}

// Embedding subsets (mode 3) from an installed OpenType file: its CFF program goes in as a
// Type 1C subset with a tag, which draws and reads as the complete program does.
TEST_F(FixRunTest, InstalledOpenTypeProgramsAreEmbeddedAsCFFSubsets) {
    RequireTools("pdffonts", "pdftoppm", "pdftotext", "pdfinfo", "qpdf");
    GFSystemFonts::Match face;
    face.path = InstalledFile("NimbusRoman-Regular", ".otf");
    PdfBuilder pdf;
    pdf.SetVersion("1.4");
    const int font =
        pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /NimbusRoman-Regular /Encoding /WinAnsiEncoding >>");
    pdf.AddPage("/MediaBox [0 0 400 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                "BT /F1 24 Tf 20 100 Td (Subset \\311t\\351 \\200 42) Tj ET");
    const std::string in = ::testing::TempDir() + "otf-in.pdf";
    ASSERT_TRUE(pdf.WriteTo(in));
    std::map<bool, std::string> saved;
    for (const bool subset : {false, true}) {
        GODocument doc{GPathName(in)};
        GADict resources = doc.GetPage(0)->GetResources();
        GADict fonts;
        ASSERT_TRUE(resources.GetDict(GAKey("Font"), fonts));
        auto resource = GOFontResource::Create(fonts.Get(GAKey("F1")).GetHandle());
        const GOVFontUsage usage = GOVFontUsage::Collect(*resource);
        const auto embedded = GOVChangeEmbedFont::EmbedProgram(*resource, {face}, subset ? &usage : nullptr);
        EXPECT_EQ(embedded.form, "Type 1C");
        EXPECT_EQ(embedded.subset, subset);
        saved[subset] = ::testing::TempDir() + (subset ? "otf-subset.pdf" : "otf-complete.pdf");
        doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(saved[subset])));
    }
    const auto rows = PdfFonts(saved[true]);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, "Type 1C");
    EXPECT_TRUE(rows[0].embedded && rows[0].subset);
    EXPECT_TRUE(std::regex_match(rows[0].name, std::regex("[A-Z]{6}\\+NimbusRoman-Regular"))) << rows[0].name;
    ExpectSameLookAndText(saved[false], in, saved[true]);
    EXPECT_LT(ProgramSizes(saved[true]).at("NimbusRoman-Regular") * 3,
              ProgramSizes(saved[false]).at("NimbusRoman-Regular"));
}

// A CFF program that cannot be read is a failure with its reason, and the font stays as it
// was. Type 3 fonts are embedded by nature (their glyph procedures are in the document): no
// embedding check reports them and no embedding fix touches them.
TEST_F(FixRunTest, DamagedCFFProgramsAreFailuresAndType3FontsAreLeftAlone) {
    RequireTools("pdffonts", "qpdf");
    const std::string program = std::string("\x01\x00\x04\x04", 4) + " this is no CFF program at all";
    PdfBuilder pdf;
    pdf.SetVersion("1.6");
    const int cff = AddFontFile3Font(pdf, "NimbusSans-Regular", "Type1C", program);
    const int type3 = AddSquareType3Font(pdf, "box", 97, "0.001");
    pdf.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 " + std::to_string(cff) + " 0 R /F3 " +
                    std::to_string(type3) + " 0 R >> >>",
                "BT /F1 20 Tf 20 100 Td (Open) Tj /F3 20 Tf 0 -50 Td (aaa) Tj ET");
    const std::string in = ::testing::TempDir() + "cff-in.pdf", out = ::testing::TempDir() + "cff-out.pdf";
    ASSERT_TRUE(pdf.WriteTo(in));

    GOVTable fix;
    AppendEmbedding(fix, true, GOVChangeEmbedFont::kCompleteToSubset);
    std::vector<int32_t> ids;
    const auto logged = Run(in, fix, out, &ids);
    ASSERT_EQ(logged.size(), 1u);  // the CFF font; the Type 3 font is not asked about
    EXPECT_EQ(ids[0], 1211002);
    EXPECT_EQ(logged[0]->GetValue("FontName")->GetString(), GString("NimbusSans-Regular"));
    EXPECT_FALSE(logged[0]->GetValue("Reason")->GetString().GetUTF8().empty());
    for (const FontRow& row : PdfFonts(out)) EXPECT_FALSE(row.subset) << row.type;
    EXPECT_EQ(ProgramSizes(out).at("NimbusSans-Regular"), program.size());
    EXPECT_TRUE(QpdfCheck(out));

    for (bool reportComplete : {true, false}) {
        GOVTable check;
        check.Append(new GOVSelectFontType(GOVSelectFontType::kType3));
        check.Append(new GOVCheckFontComplSubset(reportComplete, false));
        EXPECT_TRUE(Run(in, check).empty()) << reportComplete;
    }
    GOVTable notEmbedded;
    notEmbedded.Append(new GOVSelectFontEmbedded(false));
    notEmbedded.Append(new GOVCheckFontEmbedded(true, false));
    EXPECT_TRUE(Run(in, notEmbedded).empty());
}

// A composite font without a program gets the installed TrueType program of its name, with
// a CID-to-glyph map made through its ToUnicode map: the text then renders as it does with
// the same program embedded by hand, and reads the same.
TEST_F(FixRunTest, CompositeFontsWithoutProgramsGetInstalledTrueTypePrograms) {
    RequireTools("pdffonts", "pdftoppm", "pdftotext", "pdfinfo", "qpdf");
    const InstalledProgram dejaVu("DejaVuSans", ".ttf");
    const std::u32string text = U"CID text \u00e9\u0416";
    // Written twice: with the glyph indices as CIDs and the program embedded (the reference),
    // and with CIDs of its own (100, 101, ...) and no program.
    const std::string reference = ::testing::TempDir() + "cid-reference.pdf";
    const std::string in = ::testing::TempDir() + "cid-in.pdf";
    ASSERT_TRUE(WriteCompositeTextPdf(dejaVu.path, *dejaVu.program, text, true, "DejaVuSans-Identity-H", reference));
    ASSERT_TRUE(WriteCompositeTextPdf(dejaVu.path, *dejaVu.program, text, false, "DejaVuSans-Identity-H", in));
    for (long mode : {GOVChangeEmbedFont::kEmbed, GOVChangeEmbedFont::kEmbedSubset}) {
        SCOPED_TRACE(mode);
        const std::string out = ::testing::TempDir() + "cid-out.pdf";
        GOVTable fix;
        AppendEmbedding(fix, false, mode, true);
        std::vector<int32_t> ids;
        const auto logged = Run(in, fix, out, &ids);
        ASSERT_EQ(logged.size(), 1u);
        ASSERT_NE(ids[0], 1211002) << logged[0]->GetValue("Reason")->GetString().GetUTF8();
        const auto rows = PdfFonts(out);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].type, "CID TrueType");
        EXPECT_TRUE(rows[0].embedded);
        EXPECT_EQ(rows[0].subset, mode == GOVChangeEmbedFont::kEmbedSubset) << rows[0].name;
        ExpectSameLookAndText(reference, in, out);
        GOVTable recheck;
        recheck.Append(new GOVSelectFontEmbedded(false));
        recheck.Append(new GOVCheckFontEmbedded(true, false));
        EXPECT_TRUE(Run(out, recheck).empty());
    }
}

// The text a subset must hold is read from forms drawn through levels of forms, each drawing
// the next ten times: every form is read once, and a form that draws itself ends the descent.
TEST_F(FixRunTest, SubsetsHoldTheTextOfFormsDrawnThroughOtherForms) {
    RequireTools("pdffonts", "qpdf");
    const std::string data = PdfBuilder::ReadFile(InstalledFile("DejaVuSans", ".ttf"));
    PdfBuilder pdf;
    const int file = pdf.AddStream("/Length1 " + std::to_string(data.size()), data);
    const int descriptor = pdf.AddObject(
        "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 "
        "/Ascent 928 /Descent -236 /CapHeight 700 /StemV 80 /FontFile2 " +
        std::to_string(file) + " 0 R >>");
    std::string widths;
    for (int code = 32; code <= 126; ++code) widths += " 600";
    const int font = pdf.AddObject(
        "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding /FirstChar 32 "
        "/LastChar 126 /Widths [" +
        widths + "] /FontDescriptor " + std::to_string(descriptor) + " 0 R >>");
    // The deepest form shows the text and draws itself; each form above draws the next ten times.
    const int deepest = pdf.ReserveObject();
    const std::string deepText = "BT /F1 20 Tf 20 100 Td (Deep text) Tj ET /Self Do";
    pdf.SetObject(deepest, "<< /Type /XObject /Subtype /Form /BBox [0 0 400 200] /Resources << /Font << /F1 " +
                               std::to_string(font) + " 0 R >> /XObject << /Self " + std::to_string(deepest) +
                               " 0 R >> >> /Length " + std::to_string(deepText.size()) + " >>\nstream\n" + deepText +
                               "\nendstream");
    int next = deepest;
    for (int level = 0; level < 3; ++level) {
        std::string draws;
        for (int i = 0; i < 10; ++i) draws += "/N Do ";
        next = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 400 200] /Resources << /XObject << /N " +
                                 std::to_string(next) + " 0 R >> >>",
                             draws);
    }
    pdf.AddPage("/MediaBox [0 0 400 200] /Resources << /Font << /F1 " + std::to_string(font) +
                    " 0 R >> /XObject << /Top " + std::to_string(next) + " 0 R >> >>",
                "BT /F1 20 Tf 20 150 Td (Top) Tj ET /Top Do");
    const std::string in = ::testing::TempDir() + "deep-in.pdf", out = ::testing::TempDir() + "deep-out.pdf";
    ASSERT_TRUE(pdf.WriteTo(in));

    GOVTable fix;
    AppendEmbedding(fix, true, GOVChangeEmbedFont::kCompleteToSubset);
    std::vector<int32_t> ids;
    Run(in, fix, out, &ids);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1211002), 0);
    const auto rows = PdfFonts(out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].subset);
    EXPECT_TRUE(QpdfCheck(out));
    // The subset holds the glyphs of the deepest form's text.
    QPDF saved;
    saved.processFile(out.c_str());
    std::string program;
    for (QPDFObjectHandle object : saved.getAllObjects())
        if (object.isDictionary() && object.getKey("/FontFile2").isStream()) {
            const auto buffer = object.getKey("/FontFile2").getStreamData(qpdf_dl_all);
            program.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
        }
    const auto subset = GFFontProgram::Open(GBuffer(program));
    for (char32_t c : std::u32string(U"DeeptxTo")) {
        GOutline outline;
        EXPECT_TRUE(subset->GetOutline(subset->GetGlyphByUnicode(c), outline) && outline.GetNumNodes() > 0) << char(c);
    }
    GOutline missing;
    EXPECT_FALSE(subset->GetOutline(subset->GetGlyphByUnicode(U'Z'), missing) && missing.GetNumNodes() > 0);
}

// What qpdf shows of a document's one font descriptor: whether it has a /CharSet and a
// /CIDSet, the names the /CharSet lists, the CIDs whose bits the /CIDSet sets (the
// high-order bit of the first byte is CID 0) and the decoded font program.
struct DescriptorView {
    int descriptors = 0;
    bool hasCharSet = false, hasCIDSet = false;
    std::set<std::string> charSet;
    std::set<unsigned> cidSet;
    std::string program;
};

std::string Base64Decode(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t value = alphabet.find(c);
        if (value == std::string::npos) continue;  // padding
        bits = (bits << 6) | unsigned(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(char((bits >> count) & 0xFF));
        }
    }
    return out;
}

DescriptorView ViewDescriptor(const std::string& pdf) {
    DescriptorView view;
    const GTestCommandResult json = RunTestCommand(
        "qpdf --json --json-key=qpdf --json-stream-data=inline --decode-level=generalized " + ShellQuote(pdf));
    EXPECT_EQ(json.exitCode, 0) << json.output;
    boost::property_tree::ptree root;
    std::istringstream in(json.output);
    boost::property_tree::read_json(in, root);
    const auto& parts = root.get_child("qpdf");
    if (parts.size() < 2) {
        ADD_FAILURE() << "qpdf shows no objects";
        return view;
    }
    const auto& objects = std::next(parts.begin())->second;
    auto streamData = [&](const std::string& ref) {
        // Object keys hold no dots, but the path is split on a character they cannot hold.
        const auto object = objects.get_child_optional(boost::property_tree::ptree::path_type("obj:" + ref, '\n'));
        const auto data = object ? object->get_optional<std::string>("stream.data") : boost::none;
        EXPECT_TRUE(data) << ref;
        return data ? Base64Decode(*data) : std::string();
    };
    for (const auto& [key, object] : objects) {
        const auto value = object.get_child_optional("value");
        if (!value || value->get<std::string>("/Type", "") != "/FontDescriptor") continue;
        ++view.descriptors;
        if (const auto charSet = value->get_optional<std::string>("/CharSet")) {
            view.hasCharSet = true;
            std::string text = *charSet;
            EXPECT_EQ(text.compare(0, 2, "u:"), 0) << text;
            std::istringstream names(text.substr(2));
            std::string name;
            std::getline(names, name, '/');  // before the first slash
            while (std::getline(names, name, '/')) view.charSet.insert(name);
        }
        if (const auto cidSet = value->get_optional<std::string>("/CIDSet")) {
            view.hasCIDSet = true;
            const std::string bits = streamData(*cidSet);
            for (size_t i = 0; i < bits.size() * 8; ++i)
                if (static_cast<unsigned char>(bits[i / 8]) & (0x80u >> (i % 8))) view.cidSet.insert(unsigned(i));
        }
        for (const char* file : {"/FontFile", "/FontFile2", "/FontFile3"})
            if (const auto ref = value->get_optional<std::string>(file)) view.program = streamData(*ref);
    }
    return view;
}

// A Type 1 program in its embedded form (the parts of a PFB file joined) with its lengths.
std::string JoinPFB(const std::string& pfb, long lengths[3]) {
    std::string out;
    size_t at = 0;
    for (int part = 0; part < 3 && at + 6 <= pfb.size() && pfb[at + 1] != 3; ++part) {
        const size_t length = size_t(static_cast<unsigned char>(pfb[at + 2])) |
                              size_t(static_cast<unsigned char>(pfb[at + 3])) << 8 |
                              size_t(static_cast<unsigned char>(pfb[at + 4])) << 16 |
                              size_t(static_cast<unsigned char>(pfb[at + 5])) << 24;
        out += pfb.substr(at + 6, length);
        lengths[part] = long(length);
        at += 6 + length;
    }
    return out;
}

// The glyph names of a program, .notdef left out.
std::set<std::string> ProgramGlyphNames(const GFFontProgram& program) {
    std::set<std::string> names;
    for (long glyph = 0; glyph < program.GetNumGlyphs(); ++glyph)
        if (program.GetGlyphName(unsigned(glyph)) != ".notdef") names.insert(program.GetGlyphName(unsigned(glyph)));
    return names;
}

// The glyph numbers (glyph indices, or CIDs of a CID-keyed program) below limit that draw
// an outline in the program.
std::set<unsigned> DrawnGlyphs(const GFFontProgram& program, unsigned limit) {
    std::set<unsigned> drawn;
    for (unsigned glyph = 0; glyph < limit; ++glyph) {
        GOutline outline;
        if (program.GetOutline(glyph, outline) && outline.GetNumNodes() > 0) drawn.insert(glyph);
    }
    return drawn;
}

// A page showing text with a simple Type 1 font of that name (WinAnsiEncoding, widths of
// 600 from code 32 to lastChar) whose descriptor has the given entries besides the metrics.
void AddSimpleFontPage(PdfBuilder& pdf, const std::string& name, const std::string& descriptorEntries, int lastChar,
                       const std::string& text) {
    const int descriptor =
        pdf.AddObject("<< /Type /FontDescriptor /FontName /" + name +
                      " /Flags 32 /FontBBox [-200 -300 1200 1000] /ItalicAngle 0 /Ascent 900 /Descent -250 "
                      "/CapHeight 700 /StemV 80" +
                      descriptorEntries + " >>");
    std::string widths;
    for (int code = 32; code <= lastChar; ++code) widths += " 600";
    const int font =
        pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /" + name +
                      " /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar " + std::to_string(lastChar) + " /Widths [" +
                      widths + "] /FontDescriptor " + std::to_string(descriptor) + " 0 R >>");
    pdf.AddPage("/MediaBox [0 0 400 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                "BT /F1 20 Tf 20 100 Td (" + text + ") Tj ET");
}

// Fonts whose descriptors list the glyphs their programs hold (/CharSet for Type 1 fonts,
// /CIDSet for CID fonts), or do not, made into subsets: a list the descriptor had names
// exactly what the subset program holds (as FreeType reads it), and none is added.
struct GlyphListCase {
    const char* name;
    bool listed;  // the descriptor lists the glyphs before the fix
    long mode;
};

TEST_F(FixRunTest, DescriptorGlyphListsFollowTheSubset) {
    RequireTools("pdffonts", "pdftotext", "qpdf");
    const GlyphListCase cases[] = {
        {"Type 1", true, GOVChangeEmbedFont::kCompleteToSubset},
        {"Type 1", false, GOVChangeEmbedFont::kCompleteToSubset},
        {"Type 1 embedded", true, GOVChangeEmbedFont::kEmbedSubset},
        {"Type 1C", true, GOVChangeEmbedFont::kCompleteToSubset},
        {"Type 1C", false, GOVChangeEmbedFont::kCompleteToSubset},
        {"CIDFontType2", true, GOVChangeEmbedFont::kCompleteToSubset},
        {"CIDFontType2", false, GOVChangeEmbedFont::kCompleteToSubset},
        {"CIDFontType2 embedded", true, GOVChangeEmbedFont::kEmbedSubset},
        {"CIDFontType0C", true, GOVChangeEmbedFont::kCompleteToSubset},
        {"CIDFontType0C", false, GOVChangeEmbedFont::kCompleteToSubset},
    };
    const std::string pfbPath = InstalledFile("NimbusSans-Regular", ".pfb");
    const std::string dejaVuPath = InstalledFile("DejaVuSans", ".ttf");
    const auto dejaVu = GFFontProgram::OpenFile(dejaVuPath);
    for (const GlyphListCase& c : cases) {
        const std::string label = std::string(c.name) + (c.listed ? " listed" : " unlisted");
        SCOPED_TRACE(label);
        const std::string stem = ::testing::TempDir() + "glyphlist-" + std::to_string(&c - cases);
        const std::string in = stem + "-in.pdf", out = stem + "-out.pdf";
        const std::string type = c.name;
        std::set<unsigned> shownCIDs;  // the CIDs the text shows (composite fonts)
        unsigned cidLimit = 0;         // the CIDs to look for in the program
        if (type == "Type 1" || type == "Type 1 embedded") {
            long lengths[3] = {0, 0, 0};
            const std::string program = JoinPFB(PdfBuilder::ReadFile(pfbPath), lengths);
            const auto complete = GFFontProgram::Open(GBuffer(program));
            std::string charSet = "/A/B/C/Z";  // a stale list for the font without a program
            if (type == "Type 1") {
                charSet.clear();
                for (const std::string& name : ProgramGlyphNames(*complete)) charSet += "/" + name;
            }
            PdfBuilder pdf;
            std::string entries = c.listed ? " /CharSet (" + charSet + ")" : "";
            if (type == "Type 1")
                entries += " /FontFile " +
                           std::to_string(pdf.AddStream("/Length1 " + std::to_string(lengths[0]) + " /Length2 " +
                                                            std::to_string(lengths[1]) + " /Length3 " +
                                                            std::to_string(lengths[2]),
                                                        program)) +
                           " 0 R";
            AddSimpleFontPage(pdf, "NimbusSans-Regular", entries, 255, "Quartz \\311t\\351 \\200");
            ASSERT_TRUE(pdf.WriteTo(in));
        } else if (type == "Type 1C") {
            // A name-keyed CFF program of boxes named A to Z with a list of them all.
            CFFBuilder cff("Boxes", false);
            cff.AddGlyph(".notdef", 0, CFFBuilder::Box(600, 50, 0, 550, 700));
            std::string charSet;
            for (char letter = 'A'; letter <= 'Z'; ++letter) {
                cff.AddGlyph(std::string(1, letter), 0, CFFBuilder::Box(600, 50, 0, 550, 100 + 20 * (letter - 'A')));
                charSet += "/" + std::string(1, letter);
            }
            PdfBuilder pdf;
            pdf.SetVersion("1.6");
            const int file = pdf.AddStream("/Subtype /Type1C", cff.Build());
            AddSimpleFontPage(
                pdf, "Boxes",
                " /FontFile3 " + std::to_string(file) + " 0 R" + (c.listed ? " /CharSet (" + charSet + ")" : ""), 90,
                "BAD CAB");
            ASSERT_TRUE(pdf.WriteTo(in));
        } else if (type == "CIDFontType2") {
            const std::u32string text = U"Subset \u00e9t\u00e9 \u0416";
            // The complete program's list: every glyph index, the CIDs of the identity map.
            std::string bits;
            if (c.listed) bits.assign((size_t(dejaVu->GetNumGlyphs()) + 7) / 8, char(0xFF));
            ASSERT_TRUE(WriteCompositeTextPdf(dejaVuPath, *dejaVu, text, true, "DejaVuSans", in, bits));
            for (char32_t ch : text) shownCIDs.insert(dejaVu->GetGlyphByUnicode(ch));
            cidLimit = unsigned(dejaVu->GetNumGlyphs());
        } else if (type == "CIDFontType2 embedded") {
            // No program and CIDs of the document's own (100, 101, ...), with a stale list: the
            // embedded subset has glyphs for CID 0 and the CIDs of the text only.
            const std::u32string text = U"Own CIDs \u00e9";
            ASSERT_TRUE(WriteCompositeTextPdf(dejaVuPath, *dejaVu, text, false, "DejaVuSans-Identity-H", in,
                                              std::string(8, char(0xFF))));
            for (unsigned i = 0; i < text.size(); ++i) shownCIDs.insert(100 + i);
        } else {
            // The CID-keyed program of MakeCFFDocument: CID 0 and CIDs 10 to 590 in steps of 10.
            std::string bits;
            if (c.listed) {
                bits.assign(590 / 8 + 1, '\0');
                for (unsigned cid = 0; cid < 600; cid += 10) bits[cid / 8] |= char(0x80u >> (cid % 8));
            }
            MakeCFFDocument("CIDFontType0C", in, bits);
            shownCIDs = {100, 200, 370, 210};
            cidLimit = 600;
        }
        const DescriptorView before = ViewDescriptor(in);
        ASSERT_EQ(before.descriptors, 1);
        EXPECT_EQ(before.hasCharSet || before.hasCIDSet, c.listed);

        GOVTable fix;
        AppendEmbedding(fix, c.mode != GOVChangeEmbedFont::kEmbedSubset, c.mode);
        std::vector<int32_t> ids;
        Run(in, fix, out, &ids);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 1211002), 0);
        const auto rows = PdfFonts(out);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_TRUE(rows[0].embedded && rows[0].subset) << rows[0].name;
        EXPECT_TRUE(QpdfCheck(out));
        EXPECT_EQ(PdfText(out), PdfText(in));

        const DescriptorView after = ViewDescriptor(out);
        ASSERT_EQ(after.descriptors, 1);
        ASSERT_FALSE(after.program.empty());
        const auto subset = GFFontProgram::Open(GBuffer(after.program));
        if (type == "Type 1C") {
            EXPECT_FALSE(after.hasCIDSet);
            EXPECT_EQ(after.hasCharSet, c.listed);
            if (!c.listed) continue;
            // The glyphs left out keep their place but draw nothing: the list names the glyphs
            // that still draw, which are those of the text.
            std::set<std::string> drawn;
            for (const unsigned glyph : DrawnGlyphs(*subset, unsigned(subset->GetNumGlyphs())))
                if (subset->GetGlyphName(glyph) != ".notdef") drawn.insert(subset->GetGlyphName(glyph));
            EXPECT_EQ(drawn, (std::set<std::string>{"A", "B", "C", "D"}));
            EXPECT_EQ(after.charSet, drawn);
        } else if (type == "Type 1" || type == "Type 1 embedded") {
            EXPECT_FALSE(after.hasCIDSet);
            EXPECT_EQ(after.hasCharSet, c.listed);
            if (!c.listed) continue;
            // The subset holds the glyphs of the text and few others; the list names exactly them.
            const std::set<std::string> held = ProgramGlyphNames(*subset);
            for (const char* shown : {"Q", "u", "a", "r", "t", "z", "space", "Eacute", "eacute", "Euro"})
                EXPECT_TRUE(held.count(shown)) << shown;
            EXPECT_LT(held.size(), 30u);
            EXPECT_EQ(after.charSet, held);
        } else {
            EXPECT_FALSE(after.hasCharSet);
            EXPECT_EQ(after.hasCIDSet, c.listed);
            if (!c.listed) continue;
            // CID 0, the CIDs the text shows (a space draws nothing) and every CID whose glyph
            // the subset still draws (with glyph indices or CID-keyed programs as CIDs): the
            // glyphs the subset holds.
            std::set<unsigned> held = DrawnGlyphs(*subset, cidLimit);
            held.insert(0);
            held.insert(shownCIDs.begin(), shownCIDs.end());
            EXPECT_LT(held.size(), 40u);
            EXPECT_EQ(after.cidSet, held);
        }
    }
}

}  // namespace

// A standard font embedded without widths of its own gets the widths its program draws with:
// a code the standard metrics give no width (WinAnsi's second hyphen, 173) takes the advance
// of the program's glyph, so that the width check finds nothing and the width fix nothing
// to take from the program.
TEST_F(FixRunTest, WidthsWrittenWithAnEmbeddedStandardFontAgreeWithItsProgram) {
    RequireTools("qpdf");
    const struct Case {
        const char* name;
        const char* shown;
    } cases[] = {{"letters", "(Hello)"}, {"second hyphen", "(a\\255b)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const int font =
            pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
        pdf.AddPage("/MediaBox [0 0 200 100] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                    std::string("BT /F1 20 Tf 10 40 Td ") + c.shown + " Tj ET");
        const std::string in = Write(pdf, std::string("embed-widths-") + (c.name[0] == 'l' ? "a" : "b") + ".pdf");
        const std::string out = ::testing::TempDir() + "embed-widths-fixed.pdf";
        GOVTable fix;
        fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        fix.Append(new GOVChangeEmbedFont(GOVChangeEmbedFont::kEmbed, true, false));
        Run(in, fix, out);
        ASSERT_TRUE(QpdfCheck(out));
        EXPECT_EQ(IdsAfterSelectingAll(out, {new GOVCheckFontWidths}), std::vector<int32_t>{});
        auto* widths = new GOVChangeFontWidths;
        widths->SetLogging(true);
        EXPECT_EQ(IdsAfterSelectingAll(out, {widths}), std::vector<int32_t>{});
    }
}

// A font embedded with widths of its own keeps them, unless the fix is told to take the widths
// of the program it embeds (as PDF/X-4's is): then the widths are the program's, the change is
// logged beside the embedding, and neither the widths check nor the widths fix finds anything.
TEST_F(FixRunTest, AnEmbeddingToldToTakeTheProgramsWidthsLogsWhatItChanged) {
    RequireTools("qpdf");
    for (bool programWidths : {false, true}) {
        SCOPED_TRACE(programWidths ? "program widths" : "widths kept");
        PdfBuilder pdf;
        std::string widths;
        for (int code = 32; code <= 126; ++code) widths += "500 ";
        const int font = pdf.AddObject(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /FirstChar 32 "
            "/LastChar 126 /Widths [" +
            widths + "] >>");
        pdf.AddPage("/MediaBox [0 0 200 100] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                    "BT /F1 20 Tf 10 40 Td (Hello) Tj ET");
        const std::string in = Write(pdf, std::string("embed-own-widths-") + (programWidths ? "p" : "k") + ".pdf");
        const std::string out = ::testing::TempDir() + "embed-own-widths-fixed.pdf";
        auto* embed = new GOVChangeEmbedFont(GOVChangeEmbedFont::kEmbed, true, false, programWidths);
        embed->SetLogging(true);
        const std::vector<int32_t> ids = IdsAfterSelectingAll(in, {embed}, out);
        ASSERT_TRUE(QpdfCheck(out));
        if (programWidths) {
            EXPECT_EQ(ids, (std::vector<int32_t>{kStrFontEmbeddedNow, kStrFontWidthsWritten}));
            EXPECT_EQ(IdsAfterSelectingAll(out, {new GOVCheckFontWidths}), std::vector<int32_t>{});
        } else {
            EXPECT_EQ(ids, std::vector<int32_t>{kStrFontEmbeddedNow});
            EXPECT_EQ(IdsAfterSelectingAll(out, {new GOVCheckFontWidths}), std::vector<int32_t>{kStrFontWidthsDiffer});
        }
        auto* fix = new GOVChangeFontWidths;
        fix->SetLogging(true);
        EXPECT_EQ(IdsAfterSelectingAll(out, {fix}).empty(), programWidths);
    }
}

namespace font_usage_memo {

using Codes = std::set<std::pair<uint32_t, int>>;

// One-byte codes of the characters of a text.
Codes Bytes(const std::string& text) {
    Codes codes;
    for (const char c : text) codes.emplace(uint32_t(static_cast<unsigned char>(c)), 1);
    return codes;
}

std::string Ref(int object) {
    return std::to_string(object) + " 0 R";
}

const char* const kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
const char* const kCourier = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>";
const char* const kPageBox = "/MediaBox [0 0 200 200] ";

// A document built for a case and the font whose usage is read.
struct Built {
    std::unique_ptr<GODocument> doc;
    std::shared_ptr<GOFontResource> font;
    QPDF& Qpdf() const { return doc->GetGADoc().GetQPDF(); }
};

class FontUsageTest : public FixRunTest {
protected:
    // build adds the document's objects and gives the number of the font read.
    Built Open(const std::string& name, const std::function<int(PdfBuilder&)>& build) {
        PdfBuilder pdf;
        const int font = build(pdf);
        const std::string path = ::testing::TempDir() + "font-usage-" + name + ".pdf";
        EXPECT_TRUE(pdf.WriteTo(path));
        Built built;
        built.doc = std::make_unique<GODocument>(GPathName(path));
        built.font = GOFontResource::Create(built.Qpdf().getObjectByID(font, 0));
        return built;
    }
};

// The usage as it is read from every place that can show a font: the graphics state across
// q and Q (also unbalanced), every operator that shows strings, forms drawn with the state
// they are entered with (with or without resources of their own, drawing themselves, nested
// past the depth limit), forms and patterns that no page draws, arrays of content streams,
// fonts that share a descriptor, two-byte codes, and content that cannot be decoded. Each
// case is read without a memo, with a fresh memo and with the memo again (which parses
// nothing more): the three give the same usage.
TEST_F(FontUsageTest, CollectionsWithAndWithoutAMemoGiveTheUsageOfEveryPlaceThatShowsTheFont) {
    struct Case {
        const char* name;
        std::function<int(PdfBuilder&)> build;
        Codes codes;
        bool shared = false;
        bool incomplete = false;
    };
    // A page whose resources name the font F1 and another font F2, with that content.
    auto onePage = [](const std::string& content) {
        return [content](PdfBuilder& pdf) {
            const int font = pdf.AddObject(kHelvetica), other = pdf.AddObject(kCourier);
            pdf.AddPage(
                std::string(kPageBox) + "/Resources << /Font << /F1 " + Ref(font) + " /F2 " + Ref(other) + " >> >>",
                content);
            return font;
        };
    };
    const Case cases[] = {
        {"graphics state", onePage("BT /F1 12 Tf (A) Tj q /F2 12 Tf (x) Tj Q (B) Tj ET"), Bytes("AB")},
        {"unbalanced state",
         onePage("q /F1 12 Tf (F) Tj Q (y) Tj /F1 12 Tf Q (C) Tj q Q (D) Tj q /F2 9 Tf (z) Tj Q Q (E) Tj"),
         Bytes("CDEF")},
        {"show operators",
         onePage("BT /F1 12 Tf [(G) -120 (H)] TJ (I) ' 1 2 (J) \" [(K) [(x)] << /A (x) >> (L)] TJ /F1 Tj () Tj ET"),
         Bytes("GHIJKL")},
        {"a name of its own", onePage("BT /F2 12 Tf (w) Tj /F1 12 Tf <4d4e> Tj ET"), Bytes("MN")},
        // More operands than the object model's content reader keeps: the last is shown.
        {"an operator with many operands", onePage("BT /F1 12 Tf " + Repeat("1 ", 10001) + "(B) Tj ET"), Bytes("B")},
        {"strings in every form",
         onePage("BT /F1 12 Tf (a\\053b) Tj (c\\\nd) Tj (e\r\nf) Tj (g\\rh) Tj <31 32 3> Tj (i(j)k) Tj (\\q) Tj "
                 "/F#31 12 Tf (l) Tj ET"),
         Bytes(std::string("a+bcde\nfg\rh12") + char(0x30) + "ijk()ql")},
        {"forms drawn with a state",
         [](PdfBuilder& pdf) {
             const int font = pdf.AddObject(kHelvetica), other = pdf.AddObject(kCourier);
             // Without resources: the page's, and the state it is drawn with (first inactive).
             const int bare = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 9 9]", "(M) Tj");
             // With resources of its own that do not name the font: the state it is entered
             // with shows until its own Tf.
             const int own = pdf.AddStream(
                 "/Type /XObject /Subtype /Form /BBox [0 0 9 9] /Resources << /Font << /F1 " + Ref(other) + " >> >>",
                 "(n) Tj /F1 9 Tf (o) Tj");
             const int image = pdf.AddStream(
                 "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 std::string(1, '\0'));
             pdf.AddPage(std::string(kPageBox) + "/Resources << /Font << /F1 " + Ref(font) + " >> /XObject << /Fb " +
                             Ref(bare) + " /Fo " + Ref(own) + " /Im " + Ref(image) + " >> >>",
                         "/Fb Do /Im Do /Missing Do /F1 12 Tf /Fb Do /Fo Do /Fb Do");
             return font;
         },
         Bytes("Mn")},
        {"forms in depth",
         [](PdfBuilder& pdf) {
             const int font = pdf.AddObject(kHelvetica);
             // Forms without resources, each drawing the next; form k shows the code 64 + k.
             std::string xobjects;
             std::vector<int> forms;
             for (int k = 1; k <= 40; ++k) forms.push_back(pdf.ReserveObject());
             for (int k = 1; k <= 40; ++k) {
                 char shown[8];
                 std::snprintf(shown, sizeof shown, "<%02x>", 64 + k);
                 const std::string data = shown + std::string(" Tj /Fm") + std::to_string(k + 1) + " Do";
                 pdf.SetObject(forms[size_t(k - 1)], "<< /Type /XObject /Subtype /Form /BBox [0 0 9 9] /Length " +
                                                         std::to_string(data.size()) + " >>\nstream\n" + data +
                                                         "\nendstream");
                 xobjects += " /Fm" + std::to_string(k) + " " + Ref(forms[size_t(k - 1)]);
             }
             // A form that draws itself.
             const int self = pdf.ReserveObject();
             const std::string data = "(!) Tj /Self Do";
             pdf.SetObject(self, "<< /Type /XObject /Subtype /Form /BBox [0 0 9 9] /Resources << /Font << /F1 " +
                                     Ref(font) + " >> /XObject << /Self " + Ref(self) + " >> >> /Length " +
                                     std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
             pdf.AddPage(std::string(kPageBox) + "/Resources << /Font << /F1 " + Ref(font) + " >> /XObject <<" +
                             xobjects + " /Self " + Ref(self) + " >> >>",
                         "/F1 12 Tf /Fm1 Do /Self Do");
             return font;
         },
         [] {
             // The forms open when form k is entered are the k - 1 before it: the limit
             // reads the first 32 of them.
             std::string shown = "!";
             for (int k = 1; k <= 32; ++k) shown += char(64 + k);
             return Bytes(shown);
         }()},
        {"forms and patterns drawn from nowhere",
         [](PdfBuilder& pdf) {
             const int font = pdf.AddObject(kHelvetica);
             const std::string resources = "/Resources << /Font << /F1 " + Ref(font) + " >> >>";
             pdf.AddStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 9 9] /XStep 9 /YStep 9 " + resources,
                           "BT /F1 12 Tf (P) Tj ET");
             pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 9 9] " + resources, "BT /F1 12 Tf (Q) Tj ET");
             // Neither names the font: nothing of them is read.
             pdf.AddStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 9 9] /XStep 9 /YStep 9",
                           "BT /F1 12 Tf (x) Tj ET");
             pdf.AddPage(std::string(kPageBox) + "/Resources << >>", "BT /F1 12 Tf (y) Tj ET");
             return font;
         },
         Bytes("PQ")},
        {"an array of content streams",
         [](PdfBuilder& pdf) {
             const int font = pdf.AddObject(kHelvetica);
             const int first = pdf.AddStream("", "BT /F1 12 Tf (R) Tj");
             const int second = pdf.AddStream("", "(S) Tj ET");
             // (The page's content stream is the object before it.)
             const int page = pdf.AddPage(std::string(kPageBox) + "/Resources << /Font << /F1 " + Ref(font) + " >> >>");
             pdf.SetObject(page - 1, "[" + Ref(first) + " " + Ref(second) + "]");
             return font;
         },
         Bytes("RS")},
        {"a shared descriptor",
         [](PdfBuilder& pdf) {
             const int descriptor = pdf.AddObject(
                 "<< /Type /FontDescriptor /FontName /Helvetica /Flags 32 /FontBBox [0 0 1000 1000] /ItalicAngle 0 "
                 "/Ascent 700 /Descent -200 /CapHeight 700 /StemV 80 >>");
             const int font = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor " +
                                            Ref(descriptor) + " >>");
             pdf.AddObject(
                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
                 "/FontDescriptor " +
                 Ref(descriptor) + " >>");
             pdf.AddPage(std::string(kPageBox) + "/Resources << /Font << /F1 " + Ref(font) + " >> >>",
                         "BT /F1 12 Tf (T) Tj ET");
             return font;
         },
         Bytes("T"), true},
        {"two-byte codes",
         [](PdfBuilder& pdf) {
             const int font = pdf.AddObject(
                 "<< /Type /Font /Subtype /Type0 /BaseFont /Comp /Encoding /Identity-H /DescendantFonts [<< /Type "
                 "/Font /Subtype /CIDFontType2 /BaseFont /Comp /CIDSystemInfo << /Registry (Adobe) /Ordering "
                 "(Identity) /Supplement 0 >> >>] >>");
             pdf.AddPage(std::string(kPageBox) + "/Resources << /Font << /F1 " + Ref(font) + " >> >>",
                         "BT /F1 12 Tf <00410102> Tj [<0041> 5 <0003>] TJ ET");
             return font;
         },
         Codes{{0x41, 2}, {0x102, 2}, {0x3, 2}}},
        {"a stream that cannot be decoded",
         [](PdfBuilder& pdf) {
             const int font = pdf.AddObject(kHelvetica);
             const std::string resources = std::string(kPageBox) + "/Resources << /Font << /F1 " + Ref(font) + " >> >>";
             pdf.AddPage(resources, "BT /F1 12 Tf (U) Tj ET");
             const std::string bad = "this is no deflated data";
             const int page = pdf.AddPage(resources);
             pdf.SetObject(page - 1, "<< /Filter /FlateDecode /Length " + std::to_string(bad.size()) + " >>\nstream\n" +
                                         bad + "\nendstream");
             pdf.AddPage(resources, "BT /F1 12 Tf (z) Tj ET");
             return font;
         },
         Bytes("U"), false, true},
        {"damaged content",
         onePage(
             "BT /F1 12 Tf (V) Tj ) (W) Tj /F2 ] 9 Tf (X) Tj BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI /F1 12 Tf (Y) Tj ET"),
         Bytes("VWY")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Built built = Open(c.name, c.build);
        ASSERT_TRUE(built.font);
        const GOVFontUsage alone = GOVFontUsage::Collect(*built.font);
        EXPECT_EQ(alone.codes, c.codes);
        EXPECT_EQ(alone.shared, c.shared);
        EXPECT_EQ(alone.incomplete, c.incomplete);
        GOVFontUsageMemo memo;
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "with a fresh memo" : "with the memo again");
            const long parsedBefore = memo.GetNumParsed();
            const GOVFontUsage usage = GOVFontUsage::Collect(*built.font, &memo);
            EXPECT_EQ(usage.codes, alone.codes);
            EXPECT_EQ(usage.shared, alone.shared);
            EXPECT_EQ(usage.incomplete, alone.incomplete);
            if (pass == 0)
                EXPECT_GT(memo.GetNumParsed(), parsedBefore);
            else
                EXPECT_EQ(memo.GetNumParsed(), parsedBefore);
        }
    }
}

// A memo serves the next collection only with content as it is then: a page or form whose
// data changed is read anew, and resources are looked up as they are now (a font name that
// names another font shows nothing of the font any more), also where the content is the same.
TEST_F(FontUsageTest, ChangesBetweenTwoCollectionsAreSeen) {
    int formNumber = 0, otherNumber = 0;
    const Built built = Open("changes", [&](PdfBuilder& pdf) {
        const int font = pdf.AddObject(kHelvetica);
        otherNumber = pdf.AddObject(kCourier);
        formNumber = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 9 9]", "(F) Tj");
        pdf.AddPage(std::string(kPageBox) + "/Resources << /Font << /F1 " + Ref(font) + " >> /XObject << /Fm " +
                        Ref(formNumber) + " >> >>",
                    "BT /F1 12 Tf (A) Tj /Fm Do ET");
        return font;
    });
    QPDF& qpdf = built.Qpdf();
    QPDFObjectHandle page = qpdf.getAllPages().at(0);
    QPDFObjectHandle form = qpdf.getObjectByID(formNumber, 0);
    GOVFontUsageMemo memo;
    auto collect = [&] {
        const GOVFontUsage usage = GOVFontUsage::Collect(*built.font, &memo);
        EXPECT_FALSE(usage.incomplete);
        return usage.codes;
    };
    EXPECT_EQ(collect(), Bytes("AF"));
    EXPECT_EQ(memo.GetNumParsed(), 2);

    page.getKey("/Contents")
        .replaceStreamData("BT /F1 12 Tf (B) Tj /Fm Do ET", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    EXPECT_EQ(collect(), Bytes("BF"));
    EXPECT_EQ(memo.GetNumParsed(), 3);

    form.replaceStreamData("(G) Tj", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    EXPECT_EQ(collect(), Bytes("BG"));
    EXPECT_EQ(memo.GetNumParsed(), 4);

    // Back to data read before: served by the memo.
    page.getKey("/Contents")
        .replaceStreamData("BT /F1 12 Tf (A) Tj /Fm Do ET", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    EXPECT_EQ(collect(), Bytes("AG"));
    EXPECT_EQ(memo.GetNumParsed(), 4);

    // The same content with the name F1 given to another font: the page (and the form it
    // draws, which takes the page's resources) shows nothing of the font; no stream is parsed.
    QPDFObjectHandle fonts = page.getKey("/Resources").getKey("/Font");
    fonts.replaceKey("/F1", qpdf.getObjectByID(otherNumber, 0));
    fonts.replaceKey("/F9", built.font->GetHandle());
    EXPECT_EQ(collect(), Codes());
    EXPECT_EQ(memo.GetNumParsed(), 4);

    // A memo that let go of what it kept reads everything anew.
    memo.Clear();
    EXPECT_EQ(collect(), Codes());
    EXPECT_EQ(memo.GetNumParsed(), 6);

    // Stored data are known again by their bytes with their filter: the same stored bytes
    // under another filter are other data. Hex of "BT /F1 12 Tf (H) Tj ET" shows H through
    // the hex filter; without it the same bytes show nothing.
    fonts.replaceKey("/F1", built.font->GetHandle());
    const std::string hex = "4254202F46312031322054662028482920546A204554";
    page.getKey("/Contents")
        .replaceStreamData(hex, QPDFObjectHandle::newName("/ASCIIHexDecode"), QPDFObjectHandle::newNull());
    EXPECT_EQ(collect(), Bytes("H"));
    page.getKey("/Contents").replaceStreamData(hex, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    EXPECT_EQ(GOVFontUsage::Collect(*built.font, &memo).codes, Codes());
    page.getKey("/Contents")
        .replaceStreamData(hex, QPDFObjectHandle::newName("/ASCIIHexDecode"), QPDFObjectHandle::newNull());
    const long parsed = memo.GetNumParsed();
    EXPECT_EQ(collect(), Bytes("H"));
    EXPECT_EQ(memo.GetNumParsed(), parsed);
}

// Content of the same data on several pages is parsed once, for every font of the document,
// and replayed with each page's resources: the same bytes show one font on one page and the
// other font on the next.
TEST_F(FontUsageTest, FontsOfADocumentShareOneReadingOfEachContent) {
    int otherNumber = 0;
    const Built built = Open("shared-reading", [&](PdfBuilder& pdf) {
        const int font = pdf.AddObject(kHelvetica);
        otherNumber = pdf.AddObject(kCourier);
        const std::string content = "BT /F1 12 Tf (A) Tj /F2 12 Tf <0102> Tj ET";
        pdf.AddPage(
            std::string(kPageBox) + "/Resources << /Font << /F1 " + Ref(font) + " /F2 " + Ref(otherNumber) + " >> >>",
            content);
        pdf.AddPage(
            std::string(kPageBox) + "/Resources << /Font << /F1 " + Ref(otherNumber) + " /F2 " + Ref(font) + " >> >>",
            content);
        return font;
    });
    const auto other = GOFontResource::Create(built.Qpdf().getObjectByID(otherNumber, 0));
    GOVFontUsageMemo memo;
    const GOVFontUsage first = GOVFontUsage::Collect(*built.font, &memo);
    EXPECT_EQ(memo.GetNumParsed(), 1);
    const GOVFontUsage second = GOVFontUsage::Collect(*other, &memo);
    EXPECT_EQ(memo.GetNumParsed(), 1);
    const Codes both = Bytes("A\x01\x02");
    EXPECT_EQ(first.codes, both);
    EXPECT_EQ(second.codes, both);
    EXPECT_EQ(GOVFontUsage::Collect(*built.font).codes, first.codes);
    EXPECT_EQ(GOVFontUsage::Collect(*other).codes, second.codes);

    // Past the bound on what is kept, every collection reads the content again, to the same usage.
    GOVFontUsageMemo bounded;
    bounded.SetKeptBytesLimit(0);
    EXPECT_EQ(GOVFontUsage::Collect(*built.font, &bounded).codes, first.codes);
    EXPECT_EQ(bounded.GetNumParsed(), 2);
    EXPECT_EQ(GOVFontUsage::Collect(*other, &bounded).codes, second.codes);
    EXPECT_EQ(bounded.GetNumParsed(), 4);
}

// Content that needs repairs is read by the PDF library's own parser, which tells the document
// of the damage as it always did (the document's damage findings come from its warnings).
TEST_F(FontUsageTest, DamagedContentIsReportedToTheDocumentAsBefore) {
    const Built built = Open("damage-warnings", [](PdfBuilder& pdf) {
        const int font = pdf.AddObject(kHelvetica);
        pdf.AddPage(std::string(kPageBox) + "/Resources << /Font << /F1 " + Ref(font) + " >> >>",
                    "BT /F1 12 Tf (A) Tj ) (B) Tj ET");
        return font;
    });
    const size_t before = built.Qpdf().numWarnings();
    GOVFontUsageMemo memo;
    const GOVFontUsage usage = GOVFontUsage::Collect(*built.font, &memo);
    EXPECT_EQ(usage.codes, Bytes("AB"));
    EXPECT_FALSE(usage.incomplete);
    EXPECT_GT(built.Qpdf().numWarnings(), before);
}

}  // namespace font_usage_memo
