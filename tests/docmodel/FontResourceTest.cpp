#include <sstream>

#include "OutsideJudges.h"
#include "PdfFontObjects.h"
#include "ContentTestSupport.h"
#include "DeflateData.h"
#include "GAKnownPlainData.h"
#include "GException.h"
#include "GOContentPDF.h"
#include "GBuffer.h"
#include "GFCMap.h"
#include "GFFontProgram.h"
#include "GFSimpleEncoding.h"
#include "GOFontResource.h"
#include "GOText.h"
#include "TrueTypeBuilder.h"

namespace {
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A page showing "AB" in the TrueType font /F named First, whose program is the font file
// object `file`.
void AddFirstFontPage(PdfBuilder& pdf, int file) {
    const int desc = AddFontDescriptor(
        pdf, "First", DescriptorMetrics(32, "0 0 1000 1000", 900, -200, 700) + ObjectEntry("FontFile2", file));
    pdf.AddPage(
        "/MediaBox [0 0 100 100] /Resources << /Font << /F << /Type /Font /Subtype /TrueType /BaseFont /First "
        "/Encoding /WinAnsiEncoding /FirstChar 65 /LastChar 66 /Widths [500 500] /FontDescriptor " +
            std::to_string(desc) + " 0 R >> >> >>",
        "BT /F 10 Tf 10 10 Td (AB) Tj ET");
}

// The type text pdffonts uses for a font.
std::string ListedType(const GOFontResource& f) {
    const std::string& sub = f.GetEmbeddedSubtype();
    switch (f.GetType()) {
        case GOFontResource::eType1:
        case GOFontResource::eMMType1:
            if (sub == "Type1C") return "Type 1C";
            if (sub == "OpenType") return "Type 1C (OT)";
            return "Type 1";
        case GOFontResource::eTrueType:
            return sub == "OpenType" ? "TrueType (OT)" : "TrueType";
        case GOFontResource::eType3:
            return "Type 3";
        case GOFontResource::eType0:
            if (f.GetDescendantSubtypeName() == "CIDFontType2")
                return sub == "OpenType" ? "CID TrueType (OT)" : "CID TrueType";
            if (sub == "CIDFontType0C") return "CID Type 0C";
            if (sub == "OpenType") return "CID Type 0C (OT)";
            return "CID Type 0";
        default:
            return "?";
    }
}

// A document with a font of every kind, each used by one text line.
std::string FontZoo(bool withTrueType) {
    PdfBuilder pdf;
    std::string fonts = "/H " + ContentBuilder::StandardFont("Helvetica");
    std::string content = "BT /H 12 Tf 10 180 Td (Standard) Tj ET\n";
    const int t3 = AddSquareType3Font(pdf, "sq", 65, "0.002");
    fonts += " /T3 " + std::to_string(t3) + " 0 R";
    content += "BT /T3 20 Tf 10 150 Td (AAA) Tj ET\n";
    if (withTrueType) {
        const std::string program = PdfBuilder::ReadFile(kDejaVu);
        const int file = pdf.AddStream("/Length1 " + std::to_string(program.size()), program);
        const int desc = AddFontDescriptor(
            pdf, "DejaVuSans",
            DescriptorMetrics(32, "-1021 -463 1793 1232", 928, -236, 729) + ObjectEntry("FontFile2", file));
        // No /Widths: the program gives them.
        const int tt = pdf.AddObject(
            "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding /FontDescriptor " +
            std::to_string(desc) + " 0 R >>");
        const int tu = pdf.AddStream(
            "",
            "1 begincodespacerange <0000> <FFFF> endcodespacerange 3 beginbfchar <0024> <0041> <0025> <0042> <0044> <0061> endbfchar");
        const int t0 = AddCompositeFont(
            pdf, "ABCDEF+DejaVuSans", "CIDFontType2",
            DescriptorMetrics(4, "-1021 -463 1793 1232", 928, -236, 729) + ObjectEntry("FontFile2", file),
            "/DW 1000 /W [36 [684 686] 68 [613]]", "", "/Identity-H", "/ToUnicode " + std::to_string(tu) + " 0 R");
        fonts += " /TT " + std::to_string(tt) + " 0 R /C0 " + std::to_string(t0) + " 0 R";
        content += "BT /TT 14 Tf 10 120 Td (True Type) Tj ET\nBT /C0 16 Tf 10 90 Td <002400250044> Tj ET\n";
    }
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /Font << " + fonts + " >> >>", content);
    return pdf.Build();
}
}  // namespace

// Names, kinds, embedding and subsets agree with pdffonts, for fonts made by ghostscript and
// fonts of every kind built here.
TEST_F(ContentTest, FontsAgreeWithPdfFonts) {
    std::vector<std::string> files;
    const std::string gs = ContentBuilder::TempFile("fonts-gs.pdf");
    if (PdfBuilder::PostScriptToPDF(
            "%!PS\n/Times-Roman findfont 20 scalefont setfont 20 700 moveto (Times text) show\n"
            "/Courier-Bold findfont 10 scalefont setfont 20 650 moveto (Courier) show showpage\n",
            gs))
        files.push_back(gs);
    const std::string zoo = ContentBuilder::TempFile("fonts-zoo.pdf");
    ASSERT_TRUE(PdfBuilder::WriteFile(zoo, FontZoo(true)));
    files.push_back(zoo);
    for (const auto& path : files) {
        SCOPED_TRACE(path);
        auto q = OpenFile(path);
        auto c = Interpret(*q);
        const auto listed = PdfFontsList(path);
        ASSERT_FALSE(listed.empty());
        std::vector<std::shared_ptr<GOFontResource>> used;
        for (auto* t : All<GOText>(*c)) used.push_back(t->GetFont());
        for (const auto& row : listed) {
            SCOPED_TRACE(row.name);
            const std::string name = row.name == "[none]" ? "" : row.name;  // Type 3 fonts without a name
            std::shared_ptr<GOFontResource> font;
            if (row.object) font = fCache->GetFont(q->getObjectByID(row.object, 0));
            for (const auto& u : used)
                if (!font && u->GetFontName().GetUTF8() == name && ListedType(*u) == row.type) font = u;
            ASSERT_NE(font, nullptr);
            EXPECT_EQ(font->GetFontName().GetUTF8(), name);
            EXPECT_EQ(ListedType(*font), row.type);
            EXPECT_EQ(font->IsEmbedded(), row.embedded);
            EXPECT_EQ(font->IsSubset(), row.subset);
        }
    }
}

TEST_F(ContentTest, FontMetricsAndDecoding) {
    GOPageContent* c = InterpretBytes(FontZoo(true));
    auto texts = All<GOText>(*c);
    ASSERT_EQ(texts.size(), 4u);
    // Standard font: AFM widths, no program.
    const auto& helv = texts[0]->GetFont();
    EXPECT_TRUE(helv->IsStandard14());
    EXPECT_DOUBLE_EQ(helv->GetWidth('S'), 667);
    EXPECT_EQ(helv->GetFontProgram(), nullptr);
    EXPECT_EQ(texts[0]->GetString().GetUTF8(), "Standard");
    // Type 3: widths through the font matrix.
    const auto& t3 = texts[1]->GetFont();
    EXPECT_EQ(t3->GetType(), GOFontResource::eType3);
    EXPECT_DOUBLE_EQ(t3->GetWidth('A'), 1000);
    EXPECT_DOUBLE_EQ(texts[1]->GetAdvance(), 60);
    // TrueType without /Widths: from the program.
    const auto& tt = texts[2]->GetFont();
    EXPECT_FALSE(tt->HasWidths());
    EXPECT_NEAR(tt->GetWidth('T'), 610.8, 0.5);
    EXPECT_EQ(texts[2]->GetString().GetUTF8(), "True Type");
    // Type 0: /W, ToUnicode, two-byte codes.
    const auto& t0 = texts[3]->GetFont();
    EXPECT_EQ(t0->GetType(), GOFontResource::eType0);
    EXPECT_FALSE(t0->IsSimple());
    EXPECT_DOUBLE_EQ(t0->GetWidth(37), 686);
    EXPECT_DOUBLE_EQ(t0->GetWidth(500), 1000);
    EXPECT_EQ(texts[3]->GetNumberOfGlyphs(), 3);
    EXPECT_EQ(texts[3]->GetString().GetUTF8(), "ABa");
    std::string codes;
    EXPECT_TRUE(t0->GetEncoding().Encode(u"aBA", codes));
    EXPECT_EQ(codes, std::string("\x00\x44\x00\x25\x00\x24", 6));
    EXPECT_FALSE(t0->GetEncoding().CanEncode(u'z'));
}

TEST_F(ContentTest, SimpleEncodingsWithDifferences) {
    auto texts = AllOnOnePage<GOText>(
        "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /BaseEncoding /WinAnsiEncoding "
        "/Differences [65 /Lslash /lslash 128 /Euro] >> >> /F2 << /Type /Font /Subtype /Type1 /BaseFont /Symbol >> >>",
        "BT /F1 10 Tf (AB\\200C) Tj /F2 10 Tf (abp) Tj ET");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->GetString().GetUnicode(), std::u16string(u"\u0141\u0142\u20ACC"));
    EXPECT_DOUBLE_EQ(texts[0]->GetFont()->GetWidth('A'), 611);  // the width of Lslash in Times-Roman
    EXPECT_EQ(texts[1]->GetString().GetUnicode(), std::u16string(u"\u03B1\u03B2\u03C0"));
    std::string out;
    EXPECT_TRUE(texts[0]->GetFont()->GetEncoding().Encode(u"\u0141C", out));
    EXPECT_EQ(out, "AC");
}

TEST_F(ContentTest, PredefinedCMapsFromTheResourceFolder) {
    auto cmap = GFCMap::GetPredefined("90ms-RKSJ-H");
    ASSERT_NE(cmap, nullptr);
    const std::string bytes = "A\x82\xa0";
    size_t pos = 0;
    int len = 0;
    EXPECT_EQ(cmap->NextCode(bytes, pos, &len), uint32_t('A'));
    EXPECT_EQ(len, 1);
    const uint32_t code = cmap->NextCode(bytes, pos, &len);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(cmap->GetCID(code, len), 843u);
    EXPECT_EQ(pos, bytes.size());
    EXPECT_EQ(GFCMap::GetPredefined("No-Such-CMap"), nullptr);
    EXPECT_EQ(GFCMap::GetPredefined("../../etc/passwd"), nullptr);
    auto v = GFCMap::GetPredefined("Identity-V");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetWMode(), 1);

    // A Type 0 font with a predefined map and no widths: the default width.
    auto texts = AllOnOnePage<GOText>(
        "/Font << /J << /Type /Font /Subtype /Type0 /BaseFont /MSGothic /Encoding /90ms-RKSJ-H /DescendantFonts [<< /Type /Font "
        "/Subtype /CIDFontType0 /BaseFont /MSGothic /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> >>] >> >>",
        "BT /J 10 Tf 0 0 Td (A\\202\\240) Tj ET");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->GetNumberOfGlyphs(), 2);
    EXPECT_DOUBLE_EQ(texts[0]->GetAdvance(), 20);
}

TEST_F(ContentTest, FontsWithoutWidthsOrDescriptorsDoNotFail) {
    auto q = OpenBytes(ContentBuilder::OnePage(
        "/Font << /A << /Type /Font /Subtype /Type1 /BaseFont /NoSuchFont >> /B << /Type /Font /Subtype /TrueType /BaseFont /Broken "
        "/FontDescriptor << /Type /FontDescriptor /FontFile2 << /Length 4 >> >> >> /C << /Type /Font /Subtype /Type0 /DescendantFonts 3 >> "
        "/D << /Type /Font /Subtype /Type3 /FontMatrix [0 0] /Widths 5 >> >>",
        "BT /A 10 Tf (abc) Tj /B 10 Tf (abc) Tj /C 10 Tf (abc) Tj /D 10 Tf (abc) Tj ET"));
    std::unique_ptr<GOPageContent> c;
    ASSERT_NO_THROW(c = Interpret(*q));
    auto texts = All<GOText>(*c);
    ASSERT_EQ(texts.size(), 4u);
    for (auto* t : texts) {
        GPoint s, e;
        EXPECT_TRUE(t->GetBaseLine(s, e));
        GOTextIterator it(*t);
        GOutline outline;
        for (; it.IsValid(); it.Next()) EXPECT_FALSE(it.GetGlyphOutLine(outline));
    }
}

TEST_F(ContentTest, BuiltInEncodingOfAnEmbeddedProgram) {
    PdfBuilder pdf;
    const std::string program = PdfBuilder::ReadFile(kDejaVu);
    const int file = pdf.AddStream("/Length1 " + std::to_string(program.size()), program);
    const int desc = AddFontDescriptor(
        pdf, "Sym", DescriptorMetrics(4, "0 0 1000 1000", 900, -200, 700) + ObjectEntry("FontFile2", file));
    pdf.AddPage(
        "/MediaBox [0 0 100 100] /Resources << /Font << /S << /Type /Font /Subtype /TrueType /BaseFont /Sym /FontDescriptor " +
            std::to_string(desc) + " 0 R >> >> >>",
        "BT /S 10 Tf 10 10 Td (Hi!) Tj ET");
    GOPageContent* c = InterpretBuilt(pdf);
    auto texts = All<GOText>(*c);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0]->GetFont()->IsSymbolic());
    EXPECT_EQ(texts[0]->GetString().GetUTF8(), "Hi!");
    EXPECT_NE(texts[0]->GetFont()->GetGlyph('H', 1), 0u);
}

// A font read again after a fix keeps the program it has read while its font file holds the
// same bytes, and reads the program anew once they change (also when it was reloaded more
// than once in between); a program offered with the reload is taken only for the bytes it
// was read from.
TEST_F(ContentTest, ReloadedFontReadsItsProgramAgainOnlyForOtherBytes) {
    const std::string first = TrueTypeBuilder("First", 600).Build(), second = TrueTypeBuilder("Second", 700).Build();
    PdfBuilder pdf;
    const int file = pdf.AddStream("/Length1 " + std::to_string(first.size()), first);
    AddFirstFontPage(pdf, file);
    auto texts = All<GOText>(*InterpretBuilt(pdf));
    ASSERT_EQ(texts.size(), 1u);
    const std::shared_ptr<GOFontResource> font = texts[0]->GetFont();
    // What the font's program says: its name and the advance of the glyph of code A.
    auto program = [&] {
        const std::shared_ptr<GFFontProgram>& p = font->GetFontProgram();
        EXPECT_TRUE(p);
        if (!p) return std::string();
        const unsigned glyph = font->GetGlyph('A', 1);
        EXPECT_NE(glyph, 0u);
        return p->GetPostScriptName() + " " + std::to_string(int(p->GetAdvance(glyph)));
    };
    ASSERT_EQ(program(), "First 600");
    const GFFontProgram* read = font->GetFontProgram().get();

    // Other widths, the same program.
    font->GetHandle().replaceKey("/Widths", QPDFObjectHandle::parse("[600 600]"));
    font->Reload();
    EXPECT_EQ(font->GetWidth('A'), 600);
    EXPECT_EQ(program(), "First 600");
    EXPECT_EQ(font->GetFontProgram().get(), read);

    // Other bytes in the same font file: the program they hold.
    QPDFObjectHandle fontFile = font->GetFontFile();
    fontFile.replaceStreamData(second, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    font->Reload();
    EXPECT_EQ(program(), "Second 700");
    EXPECT_NE(font->GetFontProgram().get(), read);

    // Back to the first bytes, reloaded twice before the program is asked for.
    fontFile.replaceStreamData(first, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    font->Reload();
    font->Reload();
    EXPECT_EQ(program(), "First 600");

    // Offered programs: one of other bytes is passed over, one of the file's bytes taken.
    const std::shared_ptr<GFFontProgram> other = GFFontProgram::Open(GBuffer(second));
    font->Reload(other);
    EXPECT_EQ(program(), "First 600");
    EXPECT_NE(font->GetFontProgram(), other);
    const std::shared_ptr<GFFontProgram> same = GFFontProgram::Open(GBuffer(first));
    font->Reload(same);
    EXPECT_EQ(program(), "First 600");
    EXPECT_EQ(font->GetFontProgram(), same);

    // Without a font file the font has no program, whatever it had read.
    QPDFObjectHandle descriptor = font->GetHandle().getKey("/FontDescriptor");
    descriptor.removeKey("/FontFile2");
    font->Reload(same);
    EXPECT_FALSE(font->IsEmbedded());
    EXPECT_FALSE(font->GetFontProgram());
}

// A font reloaded after its font file's data changed reads what the stream gives now (as a
// fresh read of the stream would), whether the new data differ from the program's bytes at
// the start, in the middle or at the end, stop short of them or go on past them; data that
// decode to the very same bytes keep the program read before.
TEST_F(ContentTest, ReloadedFontReadsTheStreamsDataWhereverTheyDiffer) {
    // A program with room after its tables (which FreeType passes over), so large that its
    // data come decoded in several pieces.
    const std::string first = TrueTypeBuilder("First", 600).Build() + std::string(200000, '\0');
    PdfBuilder pdf;
    const int file = pdf.AddStream("/Length1 " + std::to_string(first.size()), first);
    AddFirstFontPage(pdf, file);
    auto texts = All<GOText>(*InterpretBuilt(pdf));
    ASSERT_EQ(texts.size(), 1u);
    const std::shared_ptr<GOFontResource> font = texts[0]->GetFont();
    QPDFObjectHandle fontFile = font->GetFontFile();
    auto changed = [&](size_t at) {
        std::string bytes = first;
        bytes[at] = char(bytes[at] ^ 1);
        return bytes;
    };
    const std::string end = changed(first.size() - 1), late = changed(150000), start = changed(0);
    const struct {
        const char* name;
        std::string stored;
        const char* filter;
    } cases[] = {
        {"the same bytes", first, nullptr},
        {"the same bytes Flate-compressed", Deflate(first), "/FlateDecode"},
        {"the last byte changed", end, nullptr},
        {"the last byte changed, Flate-compressed", Deflate(end), "/FlateDecode"},
        {"a late byte changed", late, nullptr},
        {"a late byte changed, Flate-compressed", Deflate(late), "/FlateDecode"},
        {"the first byte changed", start, nullptr},
        {"cut short", first.substr(0, 120000), nullptr},
        {"cut short, Flate-compressed", Deflate(first.substr(0, 120000)), "/FlateDecode"},
        {"one byte short", first.substr(0, first.size() - 1), nullptr},
        {"longer, Flate-compressed", Deflate(first + std::string(100000, 'x')), "/FlateDecode"},
        {"empty", std::string(), nullptr},
        {"not Flate data under Flate", "no flate data here", "/FlateDecode"},
        {"another program", TrueTypeBuilder("Second", 700).Build(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The program of the first bytes, read before the change.
        fontFile.replaceStreamData(first, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        font->Reload();
        const std::shared_ptr<GFFontProgram> before = font->GetFontProgram();
        ASSERT_TRUE(before);
        ASSERT_EQ(before->GetData().Str(), first);
        fontFile.replaceStreamData(c.stored, c.filter ? QPDFObjectHandle::parse(c.filter) : QPDFObjectHandle::newNull(),
                                   QPDFObjectHandle::newNull());
        const std::string now = GOContentPDF::StreamData(fontFile);
        font->Reload();
        const std::shared_ptr<GFFontProgram>& after = font->GetFontProgram();
        if (now == first) {
            EXPECT_EQ(after, before);
        } else if (after) {
            EXPECT_NE(after, before);
            EXPECT_EQ(after->GetData().Str(), now);
        } else {
            // No program: the stream gives nothing, or nothing FreeType reads.
            bool readable = !now.empty();
            if (readable) {
                try {
                    GFFontProgram::Open(GBuffer(now));
                } catch (const GException&) {
                    readable = false;
                }
            }
            EXPECT_FALSE(readable);
        }
    }
}

// A program whose compressed data a fix told of (GAKnownPlainData) is read from the told
// bytes; data stored in the font file afterwards (other bytes under the same filter, or the
// plain bytes without one) are read for what they are, not served the told bytes.
TEST_F(ContentTest, ProgramToldByAFixIsReadAnewOnceItsDataAreReplaced) {
    const std::string first = TrueTypeBuilder("First", 600).Build(), second = TrueTypeBuilder("Second", 700).Build();
    const std::string firstRaw = Deflate(first);
    PdfBuilder pdf;
    const int file = pdf.AddStream("/Length1 " + std::to_string(first.size()) + " /Filter /FlateDecode", firstRaw);
    AddFirstFontPage(pdf, file);
    GAKnownPlainData::Clear();
    auto texts = All<GOText>(*InterpretBuilt(pdf));
    ASSERT_EQ(texts.size(), 1u);
    const std::shared_ptr<GOFontResource> font = texts[0]->GetFont();
    auto program = [&] {
        const std::shared_ptr<GFFontProgram>& p = font->GetFontProgram();
        if (!p) return std::string("none");
        const unsigned glyph = font->GetGlyph('A', 1);
        return p->GetPostScriptName() + " " + std::to_string(int(p->GetAdvance(glyph))) + " " +
               std::to_string(p->GetData().GetSize());
    };
    QPDFObjectHandle fontFile = font->GetFontFile();
    const std::string firstRead = "First 600 " + std::to_string(first.size());
    const std::string secondRead = "Second 700 " + std::to_string(second.size());

    // Told as the compression fix tells: read from the told bytes, the same program.
    fontFile.replaceStreamData(firstRaw, QPDFObjectHandle::parse("/FlateDecode"), QPDFObjectHandle::newNull());
    GAKnownPlainData::Know(fontFile, std::make_shared<const std::string>(firstRaw),
                           std::make_shared<const std::string>(first));
    ASSERT_TRUE(GAKnownPlainData::Find(fontFile));
    font->Reload();
    EXPECT_EQ(program(), firstRead);

    // Other data stored under the same filter after the telling.
    fontFile.replaceStreamData(Deflate(second), QPDFObjectHandle::parse("/FlateDecode"), QPDFObjectHandle::newNull());
    font->Reload();
    EXPECT_EQ(program(), secondRead);

    // Told again, then the plain bytes of the other program stored without a filter.
    fontFile.replaceStreamData(firstRaw, QPDFObjectHandle::parse("/FlateDecode"), QPDFObjectHandle::newNull());
    GAKnownPlainData::Know(fontFile, std::make_shared<const std::string>(firstRaw),
                           std::make_shared<const std::string>(first));
    font->Reload();
    EXPECT_EQ(program(), firstRead);
    fontFile.replaceStreamData(second, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    font->Reload();
    EXPECT_EQ(program(), secondRead);
    GAKnownPlainData::Clear();
}

// The CID metrics arrays in both of their forms (a list after a first CID; a range of CIDs with
// one value) for the widths (/W, one number a CID) and the vertical metrics (/W2, three numbers
// a CID, the first being the advance); CIDs they do not name keep /DW and /DW2, and an entry cut
// short at the end is left out.
TEST(FontResourceCIDMetrics, WidthsAndVerticalAdvancesInBothForms) {
    auto dict = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type0 /BaseFont /F /Encoding /Identity-H /DescendantFonts [<< /Type /Font "
        "/Subtype /CIDFontType0 /BaseFont /F /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
        "/DW 500 /W [10 [100 110 120] 20 22 300 40] "
        "/DW2 [880 -900] /W2 [10 [-700 250 880 -710 260 880 -720] 20 22 -800 300 880 40 41 -600] >>] >>");
    auto font = GOFontResource::Create(dict);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->GetType(), GOFontResource::eType0);
    EXPECT_TRUE(font->HasWidths());
    struct Case {
        uint32_t cid;
        double width, vertical;
    };
    const Case cases[] = {
        {10, 100, -700}, {11, 110, -710}, {12, 120, -900},  // the list forms (a partial group at the end)
        {13, 500, -900}, {19, 500, -900},                   // between the entries: the defaults
        {20, 300, -800}, {21, 300, -800}, {22, 300, -800},  // the range forms
        {23, 500, -900}, {40, 500, -900}, {41, 500, -900},  // entries cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cid);
        EXPECT_DOUBLE_EQ(font->GetWidth(c.cid), c.width);
        EXPECT_DOUBLE_EQ(font->GetVerticalAdvance(c.cid), c.vertical);
    }
}

// A simple font's widths are the numbers of its /Widths array as qpdf gives their values, in
// every form an item can take: integers, reals as files and the font fixes write them, other
// objects (which count as 0), and references; short arrays and long ones alike.
TEST(FontResourceSimpleWidths, EveryItemReadsAsItsNumericValue) {
    QPDF pdf;
    pdf.emptyPDF();
    const QPDFObjectHandle indirectInteger = pdf.makeIndirectObject(QPDFObjectHandle::newInteger(611));
    const QPDFObjectHandle indirectReal = pdf.makeIndirectObject(QPDFObjectHandle::newReal("-7.5"));
    std::vector<QPDFObjectHandle> items = {
        QPDFObjectHandle::newInteger(278),        QPDFObjectHandle::newInteger(-12),
        QPDFObjectHandle::newInteger(0),          QPDFObjectHandle::newReal("278"),
        QPDFObjectHandle::newReal("-0"),          QPDFObjectHandle::newReal("0"),
        QPDFObjectHandle::newReal("12.5"),        QPDFObjectHandle::newReal(".5"),
        QPDFObjectHandle::newReal("-3.25"),       QPDFObjectHandle::newReal("+4"),
        QPDFObjectHandle::newReal("1e3"),         QPDFObjectHandle::newReal("007"),
        QPDFObjectHandle::newReal("123456789012345"), QPDFObjectHandle::newReal("1234567890123456789"),
        QPDFObjectHandle::newReal("-"),           QPDFObjectHandle::newReal("12x"),
        QPDFObjectHandle::newName("/W"),          QPDFObjectHandle::newNull(),
        QPDFObjectHandle::newBool(true),          QPDFObjectHandle::newString("500"),
        indirectInteger,                          indirectReal,
        QPDFObjectHandle::newReal(999.125, 3),    QPDFObjectHandle::newInteger(1LL << 40),
    };
    // What the font's reader took before: a number's getNumericValue, 0 for anything else.
    auto expected = [](QPDFObjectHandle item) { return item.isNumber() ? item.getNumericValue() : 0.0; };
    for (const size_t size : {items.size(), size_t(300), size_t(1500)}) {
        SCOPED_TRACE(size);
        std::vector<QPDFObjectHandle> widths;
        for (size_t i = 0; i < size; ++i) widths.push_back(items[i % items.size()]);
        QPDFObjectHandle dict = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /NotAStandardFont "
                                                        "/FirstChar 0 >>");
        dict.replaceKey("/LastChar", QPDFObjectHandle::newInteger(long(size) - 1));
        dict.replaceKey("/Widths", QPDFObjectHandle::newArray(widths));
        const auto font = GOFontResource::Create(pdf.makeIndirectObject(dict));
        ASSERT_TRUE(font);
        ASSERT_TRUE(font->HasWidths());
        for (size_t code = 0; code < std::min<size_t>(size, 256); ++code) {
            const double want = expected(widths[code]);
            const double got = font->GetWidth(uint32_t(code));
            EXPECT_EQ(std::memcmp(&want, &got, sizeof(double)), 0) << code << ": " << want << " read as " << got;
        }
    }
}
