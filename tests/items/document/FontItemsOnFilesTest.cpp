// The font type, name, vendor, style and corrupt-font items compiled into profiles and run
// over real files; pdffonts tells which fonts the files hold, and of which type.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "ContentBuilder.h"
#include "DocumentItemRun.h"
#include "FontItemProfiles.h"
#include "GFResourceFolders.h"
#include "GODocument.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GOVisitorSettings.h"
#include "GPathName.h"
#include "GmProfile.h"
#include "GpetFontItems.h"
#include "GpetFontName.h"
#include "GpetItemIdentities.h"
#include "GpetProfileCompiler.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"
#include "GrLoggedValues.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "PdfBuilder.h"
#include "VisitorTableRun.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {

const char* const kTrueTypeFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// pdffonts' rows: name to type ("TrueType", "Type 1", "Type 3", "CID TrueType" ...) and
// whether the font is embedded.
struct PdfFont {
    std::string type;
    bool embedded = false;
};
std::map<std::string, PdfFont> PdfFonts(const std::string& path) {
    std::map<std::string, PdfFont> out;
    for (const PdfFontsEntry& font : PdfFontsList(path)) out[font.name] = {font.type, font.embedded};
    return out;
}

// The names of pdffonts' fonts of one type.
std::set<std::string> NamesOfType(const std::map<std::string, PdfFont>& fonts, const std::string& type) {
    std::set<std::string> out;
    for (const auto& f : fonts)
        if (f.second.type == type) out.insert(f.first);
    return out;
}

// A TrueType font in WinAnsiEncoding whose descriptor (with the given metrics entries) holds
// the program stream.
struct TrueTypeFont {
    int font = 0, descriptor = 0;
};
TrueTypeFont AddTrueTypeFont(PdfBuilder& pdf, const std::string& name, int program, const std::string& metrics) {
    TrueTypeFont out;
    out.descriptor = pdf.AddObject("<< /Type /FontDescriptor /FontName /" + name + " /Flags 32 " + metrics +
                                   " /FontFile2 " + std::to_string(program) + " 0 R >>");
    out.font =
        pdf.AddObject("<< /Type /Font /Subtype /TrueType /BaseFont /" + name +
                      " /Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(out.descriptor) + " 0 R >>");
    return out;
}
const char* const kPlainMetrics =
    "/FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80";

struct Finding {
    int32_t stringID;
    std::string fontName;
};

class FontItemsOnFiles : public ::testing::Test {
protected:
    void SetUp() override {
        RequireTools("pdffonts", "qpdf");
        if (!std::ifstream(kTrueTypeFile)) GTEST_SKIP() << "DejaVu fonts missing";
        GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
        GOVActionsLayer::Initialize();
        GOVActor::SetInstance(new GOVDefaultActor);
        SetProfileItemManager(nullptr);
        GpetRegisterFontItems();
    }
    void TearDown() override {
        SetProfileItemManager(nullptr);
        GOVActor::SetInstance(nullptr);
        GOVActionsLayer::Finalize();
    }

    // Runs a table over the file; the font findings with their font names (subset tag removed).
    static std::vector<Finding> Run(GOVTable& table, const std::string& path,
                                    const std::string& output = std::string()) {
        std::vector<Finding> out;
        VisitVisitorTableFindings(table, path, output, [&](const GrReportDatabase::LogEntry& e) {
            const int32_t id = e.configuration->GetContext().GetStringID();
            if (id < 1214000 || id >= 1221000) return;
            const GrValue* name = e.values->GetValue(GName("FontName"));
            std::string text = name ? name->GetString().GetUTF8() : std::string();
            if (text.size() > 7 && text[6] == '+') text.erase(0, 7);
            out.push_back({id, text});
        });
        return out;
    }

    // The name fix alone over a file: the font of that name gives way to the substitute.
    static std::vector<Finding> RunNameFix(const std::string& fontName, const std::string& substitute, bool logFixes,
                                           const std::string& path, const std::string& output) {
        auto item = ItemWithValues<GpetFontName>({{GpetFontName::kFontName, GValue(GString(fontName))},
                                                  {GpetFontName::kFixOn, GValue(true)},
                                                  {GpetFontName::kSubstitute, GValue(GString(substitute))}});
        GpetVisitorList fix;
        item.CreateFixVisitors(nullptr, logFixes, fix);
        GOVTable table;
        table.Append(VisitorListRelease(fix));
        return Run(table, path, output);
    }

    // ghostscript's PDF of a PostScript program, written as <name>.pdf in the scratch folder.
    static std::string PdfFromPostScript(const std::string& name, const std::string& program) {
        const std::string pdf = ::testing::TempDir() + name + ".pdf";
        EXPECT_TRUE(PdfBuilder::PostScriptToPDF(program, pdf)) << name;
        return pdf;
    }

    static std::vector<Finding> RunItem(long type, const std::vector<std::pair<long, GValue>>& params,
                                        const std::string& path) {
        GmProfile profile;
        AddFontTestItem(profile, type, params);
        GOVTable table;
        EXPECT_EQ(BuildVisitorTable(table, &profile, nullptr, nullptr), 0);
        return Run(table, path);
    }

    static std::multiset<std::string> Names(const std::vector<Finding>& found, int32_t id = 0) {
        std::multiset<std::string> out;
        for (const Finding& f : found)
            if (id == 0 || f.stringID == id) out.insert(f.fontName);
        return out;
    }
    static std::set<std::string> Distinct(const std::vector<Finding>& found) {
        const auto names = Names(found);
        return std::set<std::string>(names.begin(), names.end());
    }

    // One page with fonts of every kind, each text object in its own line:
    //   F1 DejaVuSans, TrueType, embedded (shown twice: once visible, once invisible)
    //   F2 Helvetica, Type 1, not embedded (plain, filled and stroked, stroked, slanted)
    //   F3 Arial,Bold, TrueType, not embedded (a bold form the viewer has to make)
    //   F4 Geneva, Type 1, not embedded (a city font)
    //   F5 a Type 3 font with a glyph for "a" only (shows "ab")
    //   F6 a multiple master font, not embedded
    //   F7 DejaVuSans as a composite font over a CIDFontType2, embedded
    //   F8 Broken, TrueType, with a program that is no font
    static std::string MakeKinds() {
        PdfBuilder pdf;
        auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
        const std::string ttf = PdfBuilder::ReadFile(kTrueTypeFile);
        const int program = pdf.AddStream("/Length1 " + std::to_string(ttf.size()), ttf);
        const TrueTypeFont dejaVu = AddTrueTypeFont(
            pdf, "DejaVuSans", program,
            "/FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80");
        const int f1 = dejaVu.font, descriptor = dejaVu.descriptor;
        const int f2 = pdf.AddObject(ContentBuilder::StandardFont("Helvetica"));
        const int f3 =
            pdf.AddObject("<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Bold /Encoding /WinAnsiEncoding >>");
        const int f4 = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Geneva /Encoding /WinAnsiEncoding >>");
        const int glyph = pdf.AddStream("", "500 0 0 0 400 500 d1 0 0 400 500 re f");
        const int f5 = pdf.AddObject(
            "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 400 500] /FontMatrix [0.001 0 0 0.001 0 0] "
            "/CharProcs << /a " +
            std::to_string(glyph) +
            " 0 R >> /Encoding << /Type /Encoding "
            "/Differences [97 /a /b] >> /FirstChar 97 /LastChar 98 /Widths [500 500] /Resources << >> >>");
        const int f6 =
            pdf.AddObject("<< /Type /Font /Subtype /MMType1 /BaseFont /MyriadMM /Encoding /WinAnsiEncoding >>");
        const int cidFont = pdf.AddObject(
            "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDSystemInfo << /Registry (Adobe) "
            "/Ordering (Identity) /Supplement 0 >> /CIDToGIDMap /Identity /DW 600 /FontDescriptor " +
            ref(descriptor) + " >>");
        const int f7 = pdf.AddObject(
            "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans-Identity-H /Encoding /Identity-H "
            "/DescendantFonts [" +
            ref(cidFont) + "] >>");
        const int broken = pdf.AddStream("/Length1 64", std::string(64, 'x'));
        const int f8 = AddTrueTypeFont(pdf, "Broken", broken, kPlainMetrics).font;
        const std::string resources = "/Font << /F1 " + ref(f1) + " /F2 " + ref(f2) + " /F3 " + ref(f3) + " /F4 " +
                                      ref(f4) + " /F5 " + ref(f5) + " /F6 " + ref(f6) + " /F7 " + ref(f7) + " /F8 " +
                                      ref(f8) + " >>";
        const std::string content =
            "BT /F1 10 Tf 10 380 Td (Hello) Tj ET\n"
            "BT /F1 10 Tf 3 Tr 10 365 Td (Invisible) Tj ET\n"
            "BT /F2 10 Tf 0 Tr 10 350 Td (Plain) Tj ET\n"
            "BT /F2 10 Tf 2 Tr 10 335 Td (Filled and stroked) Tj ET\n"
            "BT /F2 10 Tf 1 Tr 10 320 Td (Outline) Tj ET\n"
            "BT /F2 10 Tf 0 Tr 1 0 0.4 1 10 305 Tm (Slanted) Tj ET\n"
            "BT /F3 10 Tf 10 290 Td (Bold by name) Tj ET\n"
            "BT /F4 10 Tf 10 275 Td (City) Tj ET\n"
            "BT /F5 10 Tf 10 260 Td (ab) Tj ET\n"
            "BT /F6 10 Tf 10 245 Td (Master) Tj ET\n"
            "BT /F7 10 Tf 10 230 Td <002B0048> Tj ET\n"
            "BT /F8 10 Tf 10 215 Td (Broken) Tj ET\n";
        pdf.AddPage("/MediaBox [0 0 300 400] /Resources << " + resources + " >>", content);
        return WrittenPdf(pdf, ContentBuilder::TempFile("font-kinds.pdf"));
    }
};

TEST_F(FontItemsOnFiles, FontTypeChecksReportTheFontsPdffontsListsByType) {
    const std::string path = MakeKinds();
    const auto fonts = PdfFonts(path);
    ASSERT_EQ(fonts.size(), 8u) << RunTestCommand("pdffonts " + path).output;
    using Set = std::set<std::string>;
    EXPECT_EQ(Distinct(RunItem(85, {}, path)), NamesOfType(fonts, "TrueType"));
    // pdffonts does not tell multiple master fonts from Type 1 fonts; the checks do.
    Set type1 = NamesOfType(fonts, "Type 1");
    ASSERT_EQ(type1.erase("MyriadMM"), 1u);
    EXPECT_EQ(Distinct(RunItem(86, {}, path)), type1);
    // A Type 3 font has no name; pdffonts shows "[none]".
    EXPECT_EQ(NamesOfType(fonts, "Type 3"), (Set{"[none]"}));
    EXPECT_EQ(Names(RunItem(87, {}, path)), (std::multiset<std::string>{""}));
    EXPECT_EQ(Distinct(RunItem(89, {}, path)), NamesOfType(fonts, "CID TrueType"));
    EXPECT_EQ(Distinct(RunItem(88, {}, path)), (Set{"MyriadMM"}));

    // Flags narrow the TrueType check: invisible text, then embedded fonts are left out.
    EXPECT_EQ(RunItem(85, {}, path).size(), 4u);
    EXPECT_EQ(Names(RunItem(85, {{18004, GValue(true)}}, path)),
              (std::multiset<std::string>{"DejaVuSans", "Arial,Bold", "Broken"}));
    std::set<std::string> notEmbedded;
    for (const auto& f : fonts)
        if (f.second.type == "TrueType" && !f.second.embedded) notEmbedded.insert(f.first);
    EXPECT_EQ(Distinct(RunItem(85, {{18005, GValue(true)}}, path)), notEmbedded);

    // Composite kinds: 0 the CIDFontType2 fonts, 1 the CIDFontType0 fonts (none here).
    EXPECT_EQ(RunItem(89, {{18008, GValue(0L)}}, path).size(), 1u);
    EXPECT_TRUE(RunItem(89, {{18008, GValue(1L)}}, path).empty());
    EXPECT_EQ(Distinct(RunItem(90, {}, path)), (Set{"Geneva"}));
}

TEST_F(FontItemsOnFiles, VendorAndNameChecks) {
    const std::string path = MakeKinds();
    // DejaVu's programs carry the vendor id "PfEd"; fonts without a program have no vendor.
    EXPECT_EQ(Distinct(RunItem(91, {{18003, GValue(GString("pfed"))}}, path)),
              (std::set<std::string>{"DejaVuSans", "DejaVuSans-Identity-H"}));
    const auto others = Distinct(RunItem(91, {{18002, GValue(1L)}, {18003, GValue(GString("PfEd"))}}, path));
    EXPECT_EQ(others.count("DejaVuSans"), 0u);
    EXPECT_EQ(others.size(), 6u);  // the six fonts without DejaVu's program, the nameless Type 3 one included
    EXPECT_TRUE(RunItem(91, {{18003, GValue(GString("Nobody"))}}, path).empty());

    EXPECT_EQ(RunItem(92, {{18020, GValue(GString("helvetica"))}}, path).size(), 4u);
    EXPECT_EQ(Distinct(RunItem(92, {{18020, GValue(GString("DejaVu*"))}}, path)),
              (std::set<std::string>{"DejaVuSans", "DejaVuSans-Identity-H"}));
    EXPECT_TRUE(RunItem(92, {}, path).empty());
}

TEST_F(FontItemsOnFiles, ArtificialStylesAndMissingCharacters) {
    const std::string path = MakeKinds();
    EXPECT_EQ(Names(RunItem(132, {}, path)), (std::multiset<std::string>{"Helvetica", "Arial,Bold"}));
    EXPECT_EQ(Names(RunItem(133, {}, path)), (std::multiset<std::string>{"Helvetica"}));
    EXPECT_EQ(Names(RunItem(134, {}, path)), (std::multiset<std::string>{"Helvetica"}));

    // The damaged program always; the Type 3 font's missing "b" only with the setting on.
    const auto all = RunItem(144, {}, path);
    EXPECT_EQ(Names(all, 1218001), (std::multiset<std::string>{"Broken"}));
    EXPECT_EQ(Names(all, 1218002).size(), 1u);
    const auto damagedOnly = RunItem(144, {{0, GValue(false)}}, path);
    EXPECT_EQ(Names(damagedOnly, 1218001), (std::multiset<std::string>{"Broken"}));
    EXPECT_TRUE(Names(damagedOnly, 1218002).empty());
}

TEST_F(FontItemsOnFiles, NameFixSubstitutesTheInstalledFontAsPdffontsShows) {
    RequireTools("gs");
    const std::string dir = ::testing::TempDir();
    const std::string out = dir + "font-name-fixed.pdf";
    const std::string in =
        PdfFromPostScript("font-name",
                          "%!PS\n"
                          "/NimbusSans-Regular findfont 14 scalefont setfont 72 700 moveto (Sans text) show\n"
                          "/NimbusRoman-Regular findfont 14 scalefont setfont 72 650 moveto (Roman text) show\n"
                          "showpage\n");
    ASSERT_EQ(PdfFonts(in).size(), 2u);

    const auto changes = RunNameFix("NimbusSans-Regular", "DejaVuSans", true, in, out);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].stringID, 1220001);

    const auto after = PdfFonts(out);
    ASSERT_EQ(after.size(), 2u);
    ASSERT_EQ(after.count("DejaVuSans"), 1u);
    EXPECT_EQ(after.at("DejaVuSans").type, "TrueType");
    EXPECT_TRUE(after.at("DejaVuSans").embedded);
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_NE(RunTestCommand("pdftotext " + ShellQuote(out) + " - 2>/dev/null").output.find("Sans text"),
              std::string::npos);

    // The name check no longer finds the old font; an empty substitute is a failure and
    // leaves the file as it was.
    GmProfile profile;
    AddFontTestItem(profile, 92, {{18020, GValue(GString("NimbusSans-Regular"))}});
    GOVTable checks;
    ASSERT_EQ(BuildVisitorTable(checks, &profile, nullptr, nullptr), 0);
    EXPECT_EQ(Run(checks, in).size(), 1u);
    GOVTable again;
    ASSERT_EQ(BuildVisitorTable(again, &profile, nullptr, nullptr), 0);
    EXPECT_TRUE(Run(again, out).empty());

    // A substitute that is not installed is named only: the program goes, the viewer finds the font.
    const std::string namedOut = dir + "font-name-named.pdf";
    ASSERT_EQ(RunNameFix("NimbusSans-Regular", "NoSuchFont-Regular", true, in, namedOut).size(), 1u);
    const auto namedFonts = PdfFonts(namedOut);
    ASSERT_EQ(namedFonts.count("NoSuchFont-Regular"), 1u);
    EXPECT_FALSE(namedFonts.at("NoSuchFont-Regular").embedded);
    EXPECT_TRUE(QpdfCheck(namedOut));

    const std::string unchanged = dir + "font-name-unchanged.pdf";
    const auto failures = RunNameFix("NimbusSans-Regular", "", true, in, unchanged);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].stringID, 1220002);
    EXPECT_EQ(PdfFonts(unchanged).count("DejaVuSans"), 0u);
}

TEST_F(FontItemsOnFiles, GhostscriptSubsetLacksCharactersItNeverHadAndDamageIsFound) {
    RequireTools("gs");
    const std::string dir = ::testing::TempDir();
    const std::string in =
        PdfFromPostScript("font-subset",
                          "%!PS\n/NimbusSans-Regular findfont 14 scalefont setfont 72 700 moveto (Hello) show\n"
                          "/DejaVuSans findfont 14 scalefont setfont 72 650 moveto (World) show\nshowpage\n");
    auto fonts = PdfFonts(in);
    ASSERT_EQ(fonts.size(), 2u) << RunTestCommand("pdffonts " + in).output;
    for (const auto& f : fonts) ASSERT_TRUE(f.second.embedded) << f.first;
    // ghostscript's subsets hold every character they show, in both kinds of program.
    EXPECT_TRUE(RunItem(144, {}, in).empty());
    // The type checks see what pdffonts sees (names without the subset tag).
    auto plain = [](std::set<std::string> names) {
        std::set<std::string> out;
        for (const std::string& n : names) out.insert(n.size() > 7 && n[6] == '+' ? n.substr(7) : n);
        return out;
    };
    EXPECT_EQ(Distinct(RunItem(85, {}, in)), plain(NamesOfType(fonts, "TrueType")));
    EXPECT_EQ(Distinct(RunItem(86, {}, in)), plain(NamesOfType(fonts, "Type 1C")));

    // Text added in the same font with letters the subset does not hold; then a copy
    // whose program is overwritten.
    const std::string missing = dir + "font-subset-missing.pdf", damaged = dir + "font-subset-damaged.pdf";
    for (int variant = 0; variant < 2; ++variant) {
        QPDF qpdf;
        qpdf.processFile(in.c_str());
        QPDFPageObjectHelper page = QPDFPageDocumentHelper(qpdf).getAllPages().at(0);
        QPDFObjectHandle fontsDict = page.getAttribute("/Resources", false).getKey("/Font");
        std::string resource;
        for (const std::string& key : fontsDict.getKeys())
            if (fontsDict.getKey(key).getKey("/BaseFont").getName().find("NimbusSans") != std::string::npos)
                resource = key;
        ASSERT_FALSE(resource.empty());
        if (variant == 0) {
            page.addPageContents(QPDFObjectHandle::newStream(&qpdf, "BT " + resource + " 12 Tf 72 600 Td (Wxyz) Tj ET"),
                                 false);
        } else {
            QPDFObjectHandle descriptor = fontsDict.getKey(resource).getKey("/FontDescriptor");
            for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) {
                if (!descriptor.hasKey(key)) continue;
                QPDFObjectHandle stream = descriptor.getKey(key);
                stream.replaceStreamData(std::string(200, '\x7f'), QPDFObjectHandle::newNull(),
                                         QPDFObjectHandle::newNull());
            }
        }
        QPDFWriter writer(qpdf, (variant == 0 ? missing : damaged).c_str());
        writer.write();
    }
    const auto found = RunItem(144, {}, missing);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].stringID, 1218002);
    EXPECT_EQ(found[0].fontName, "NimbusSans-Regular");
    EXPECT_TRUE(RunItem(144, {{0, GValue(false)}}, missing).empty());

    for (const auto& f : PdfFonts(damaged)) ASSERT_TRUE(f.second.embedded) << f.first;
    const auto broken = RunItem(144, {{0, GValue(false)}}, damaged);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].stringID, 1218001);
    EXPECT_EQ(broken[0].fontName, "NimbusSans-Regular");
}

TEST_F(FontItemsOnFiles, GhostscriptTextPaintedBoldOutlinedOrSlantedIsArtificial) {
    RequireTools("gs");
    const std::string in =
        PdfFromPostScript("font-styles",
                          "%!PS\n/NimbusSans-Regular findfont 24 scalefont setfont 1 setlinewidth\n"
                          "72 700 moveto 1 .settextrenderingmode (Outline) show\n"
                          "72 650 moveto 2 .settextrenderingmode (Bold) show 0 .settextrenderingmode\n"
                          "72 600 moveto (Plain) show\n"
                          "gsave 72 550 moveto [1 0 0.3 1 0 0] concat (Slant) show grestore\nshowpage\n");
    const auto fonts = PdfFonts(in);
    ASSERT_EQ(fonts.size(), 1u);
    // One regular font for all four texts: the styles come from painting only.
    ASSERT_EQ(fonts.begin()->first.substr(7), "NimbusSans-Regular");
    ASSERT_EQ(RunItem(86, {}, in).size(), 4u);
    // The program keeps its maker's notice: the font is URW's, nobody else's.
    EXPECT_EQ(RunItem(91, {{18003, GValue(GString("URW"))}}, in).size(), 4u);
    EXPECT_TRUE(RunItem(91, {{18002, GValue(1L)}, {18003, GValue(GString("URW"))}}, in).empty());
    EXPECT_EQ(RunItem(91, {{18002, GValue(1L)}, {18003, GValue(GString("Adobe"))}}, in).size(), 4u);
    for (long type : {132L, 133L, 134L}) {
        const auto found = RunItem(type, {}, in);
        ASSERT_EQ(found.size(), 1u) << type;
        EXPECT_EQ(found[0].fontName, "NimbusSans-Regular") << type;
    }
}

TEST_F(FontItemsOnFiles, DamagedFontObjectsNeitherStopTheChecksNorTheFix) {
    PdfBuilder pdf;
    const int f1 = pdf.AddObject("<< /Type /Font /Subtype /TrueType /BaseFont /NoDescriptor /FontDescriptor 7 >>");
    const int f2 = pdf.AddObject(
        "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs 5 /FirstChar 97 /LastChar 97 /Widths [500] >>");
    const int f3 = pdf.AddObject(
        "<< /Type /Font /Subtype /Type0 /BaseFont /NoDescendant /Encoding /Identity-H /DescendantFonts [] >>");
    const int garbage = pdf.AddStream("/Filter /FlateDecode /Length1 100", std::string(100, 'z'));
    const int f4 = AddTrueTypeFont(pdf, "BadFlate", garbage, kPlainMetrics).font;
    auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
    pdf.AddPage(
        "/MediaBox [0 0 200 200] /Resources << /Font << /F1 " + ref(f1) + " /F2 " + ref(f2) + " /F3 " + ref(f3) +
            " /F4 " + ref(f4) + " /F5 42 >> >>",
        "BT /F1 10 Tf 10 180 Td (one) Tj ET BT /F2 10 Tf 10 160 Td (a) Tj ET BT /F3 10 Tf 10 140 Td <0001> Tj ET "
        "BT /F4 10 Tf 10 120 Td (four) Tj ET BT /F5 10 Tf 10 100 Td (five) Tj ET");
    const std::string path = ContentBuilder::TempFile("font-damaged.pdf");
    ASSERT_TRUE(pdf.WriteTo(path));

    for (long type : {85L, 86L, 87L, 88L, 89L, 90L, 91L, 92L, 132L, 133L, 134L, 144L})
        EXPECT_NO_THROW(RunItem(type, {{18020, GValue(GString("*"))}}, path)) << type;
    // The program that does not decode is damaged; the Type 3 font without procedures lacks its glyph.
    const auto corrupt = RunItem(144, {}, path);
    EXPECT_EQ(Names(corrupt, 1218001), (std::multiset<std::string>{"BadFlate"}));
    EXPECT_EQ(Names(corrupt, 1218002).size(), 1u);

    // Substituting an installed font for the damaged one repairs it.
    const std::string out = ContentBuilder::TempFile("font-damaged-fixed.pdf");
    EXPECT_NO_THROW(RunNameFix("BadFlate", "DejaVuSans", false, path, out));
    EXPECT_TRUE(QpdfCheck(out));
    const auto fonts = PdfFonts(out);
    ASSERT_EQ(fonts.count("DejaVuSans"), 1u);
    EXPECT_TRUE(fonts.at("DejaVuSans").embedded);
    EXPECT_TRUE(Names(RunItem(144, {}, out), 1218001).empty());
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
