// The font checks of the archiving standard (encodings, Unicode mappings, CMaps,
// CIDToGIDMaps, glyph sets), over small files built with one fault each and over files that
// ghostscript writes as conforming.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CFFBuilder.h"
#include "FixRunSupport.h"
#include "GOPDFXSupport.h"
#include "GOVFontStandardChecks.h"
#include "GOVArchiveFontIDs.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GrLoggedValues.h"
#include "ParamCaseName.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "TrueTypeBuilder.h"

namespace afonts {

using VisitorFactory = std::function<GOVFontStandardCheck*()>;
using CharMaps = std::vector<std::pair<int, int>>;

// Fixtures are assembled as text, so object numbers, flags and widths pass through here. Appending
// an int to a std::string with += would compile but add a single character of that code instead of
// its digits.
std::string Num(int n) {
    return std::to_string(n);
}

// An XMP packet that claims PDF/A part 1, as the catalog's metadata.
void ClaimPart1(PdfBuilder& b) {
    // The literals join into one string. The escaped bytes are the UTF-8 byte order mark that an
    // XMP packet header carries in its begin attribute, and pdfaid:part is the value a check can
    // read when its constructor was given no version.
    const std::string xmp =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" pdfaid:part=\"1\" "
        "pdfaid:conformance=\"B\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    // AddStream runs while this string is being put together, so the metadata stream already has
    // its object number when the catalog entry refers to it.
    b.SetCatalogEntries("/Metadata " + Num(b.AddStream("/Type /Metadata /Subtype /XML", xmp)) + " 0 R");
}

// One page that shows the text with the font (object number), optionally from inside a form.
void TextPage(PdfBuilder& b, int font, const std::string& shown, bool inForm = false) {
    // The shown argument is a complete PDF string token with its delimiters, such as (Hi) or
    // <0041>, because it is placed directly before the Tj operator. Literal strings suit the
    // one-byte codes of simple fonts, hexadecimal ones the two-byte codes of composite fonts.
    const std::string text = "BT /F1 20 Tf 20 100 Td " + shown + " Tj ET";
    if (!inForm) {
        b.AddPage("/MediaBox [0 0 400 200] /Resources << /Font << /F1 " + Num(font) + " 0 R >> >>", text);
        return;
    }
    // The font is named in the form's own resources and nowhere in the page's, which list just the
    // form. A check therefore reaches the font only by following the Do operator into the form.
    const int form = b.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 400 200] /Resources << /Font << /F1 " + Num(font) + " 0 R >> >>",
        text);
    b.AddPage("/MediaBox [0 0 400 200] /Resources << /XObject << /X1 " + Num(form) + " 0 R >> >>", "/X1 Do");
}

// Writes one equal width per code, ends included, so the array length agrees with the two bounds:
// 65 to 69 gives five entries and 32 to 126 gives 95. A different count would be a second fault in
// a fixture meant to have one.
std::string Widths(int first, int last, int width) {
    std::string out;
    for (int c = first; c <= last; ++c) out += " " + Num(width);
    return "/FirstChar " + Num(first) + " /LastChar " + Num(last) + " /Widths [" + out + "]";
}

// A simple TrueType font of the test program (printable ASCII); fontEntries hold /Encoding.
int TrueTypeFont(PdfBuilder& b, const std::string& name, int flags, const std::string& fontEntries,
                 const CharMaps& charMaps = {{3, 1}}, bool embedded = true) {
    // This stays empty for a font that is not embedded, and the descriptor then has no /FontFile2
    // at all rather than a reference to nothing.
    std::string file;
    if (embedded) {
        TrueTypeBuilder program(name);
        // The pairs are platform and encoding ids of the cmap subtables: (3,1) is Windows Unicode,
        // (3,0) Windows symbol and (1,0) Macintosh Roman. Which of them are present decides many
        // of the encoding cases below.
        program.SetCharMaps(charMaps);
        // The program is built into a variable first because its bytes are needed twice, as the
        // stream's data and for /Length1, which states the length of the unencoded font program.
        const std::string data = program.Build();
        file = " /FontFile2 " + Num(b.AddStream("/Length1 " + Num(int(data.size())), data)) + " 0 R";
    }
    // In /Flags the value 4 marks a symbolic font and 32 a non-symbolic one. The cases also pass
    // 36, which sets both, and 0, which sets neither, so the value goes in unaltered.
    const int descriptor = b.AddObject("<< /Type /FontDescriptor /FontName /" + name + " /Flags " + Num(flags) +
                                       " /FontBBox [0 -200 1000 800] /ItalicAngle 0 /Ascent 800 /Descent -200 "
                                       "/CapHeight 700 /StemV 80" +
                                       file + " >>");
    return b.AddObject("<< /Type /Font /Subtype /TrueType /BaseFont /" + name + " " + fontEntries + " " +
                       Widths(32, 126, 600) + " /FontDescriptor " + Num(descriptor) + " 0 R >>");
}

// The glyphs of the test Type 1 programs: .notdef and the boxes A to E.
const char* const kType1Glyphs = "ABCDE";

std::string Type1Program() {
    // The second argument is false for a program whose glyphs go by name, as a simple font needs.
    // CompositeFont passes true and gives CIDs in place of names.
    CFFBuilder cff("Boxes", false);
    // CFF takes glyph 0 to be .notdef, so it has to be added before the lettered boxes.
    cff.AddGlyph(".notdef", 0, CFFBuilder::Box(600, 50, 0, 550, 700));
    // The boxes grow by 20 units a letter, from 100 for A to 180 for E, so no two of these glyphs
    // are alike; C, for example, is 100 + 20 * 2 = 140 high. The 600 here agrees with the 600 that
    // Type1Font writes into /Widths.
    for (const char* g = kType1Glyphs; *g; ++g)
        cff.AddGlyph(std::string(1, *g), 0, CFFBuilder::Box(600, 50, 0, 550, 100 + 20 * (*g - 'A')));
    return cff.Build();
}

// A simple Type 1 font with the CFF test program; descriptorEntries may hold /CharSet.
int Type1Font(PdfBuilder& b, const std::string& name, const std::string& fontEntries,
              const std::string& descriptorEntries = "") {
    // /FontFile3 can hold several formats, and the stream's /Subtype tells them apart: Type1C
    // stands for a CFF program with named glyphs, CIDFontType0C in CompositeFont for a CID-keyed
    // one.
    const int file = b.AddStream("/Subtype /Type1C", Type1Program());
    const int descriptor =
        b.AddObject("<< /Type /FontDescriptor /FontName /" + name +
                    " /Flags 4 /FontBBox [0 0 600 800] /ItalicAngle 0 /Ascent 800 /Descent 0 /CapHeight 700 "
                    "/StemV 80 /FontFile3 " +
                    Num(file) + " 0 R" + descriptorEntries + " >>");
    // The codes 65 to 69 are those of A to E, the letters the program draws. Text shown with this
    // font should stay within them, as any other code would have neither a width nor a glyph of
    // its own.
    return b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /" + name + " " + fontEntries + " " +
                       Widths(65, 69, 600) + " /FontDescriptor " + Num(descriptor) + " 0 R >>");
}

// A composite font. program "cff": a CID-keyed CFF program of CIDs 0 to 4; "truetype": the
// TrueType test program (glyphs 0 to 95, those of the drawn characters with outlines, all
// but the space when drawn is null) under CIDFontType2. cidEntries go into the CIDFont
// (its /CIDSystemInfo, /CIDToGIDMap), descriptorEntries into its descriptor.
int CompositeFont(PdfBuilder& b, const std::string& name, const std::string& program, const std::string& encoding,
                  const std::string& cidEntries, const std::string& descriptorEntries = "",
                  const char* drawn = nullptr) {
    // The branch below sets both strings together because they depend on each other: a CFF program
    // goes into /FontFile3 under CIDFontType0, a TrueType program into /FontFile2 under
    // CIDFontType2. Any program name other than "cff" takes the TrueType branch.
    std::string file, subtype;
    if (program == "cff") {
        CFFBuilder cff(name, true);
        // CIDs 0 to 4 get boxes 100 to 500 units high, CID 3 for example 100 + 100 * 3 = 400. The
        // glyph set cases rely on this exact range: a /CIDSet for CIDs 0 to 4 is complete, and one
        // reaching to 9 goes beyond the program.
        for (unsigned cid = 0; cid <= 4; ++cid)
            cff.AddGlyph("", cid, CFFBuilder::Box(1000, 100, 0, 900, 100 + 100 * int(cid)));
        file = " /FontFile3 " + Num(b.AddStream("/Subtype /CIDFontType0C", cff.Build())) + " 0 R";
        subtype = "CIDFontType0";
    } else {
        TrueTypeBuilder builder(name);
        // A null pointer asks for outlines throughout the program, whereas a string limits them to
        // its characters and leaves the other glyph slots empty. The loop below tests the pointer
        // before reading through it, so a null string passes it without a step.
        if (!drawn) builder.SetBarsForAll();
        for (const char* c = drawn; c && *c; ++c) builder.SetGlyph(*c, {{100, 0, 500, 700}});
        const std::string data = builder.Build();
        file = " /FontFile2 " + Num(b.AddStream("/Length1 " + Num(int(data.size())), data)) + " 0 R";
        subtype = "CIDFontType2";
    }
    const int descriptor = b.AddObject("<< /Type /FontDescriptor /FontName /" + name +
                                       " /Flags 4 /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 900 /Descent 0 "
                                       "/CapHeight 900 /StemV 80" +
                                       file + descriptorEntries + " >>");
    // With /DW 1000 and no /W array each CID is 1000 units wide, which equals the width given to
    // the boxes of the CFF program.
    const int cidFont = b.AddObject("<< /Type /Font /Subtype /" + subtype + " /BaseFont /" + name + " " + cidEntries +
                                    " /FontDescriptor " + Num(descriptor) + " 0 R /DW 1000 >>");
    // The encoding is inserted as it stands, so the caller may pass a name such as /Identity-H or
    // a reference such as 7 0 R to an embedded CMap stream.
    return b.AddObject("<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding " + encoding +
                       " /DescendantFonts [" + Num(cidFont) + " 0 R] >>");
}

// These two are plain character arrays, so one side of a concatenation has to be a std::string.
// That is why the cases wrap them in std::string before adding a literal such as " /CIDToGIDMap
// /Identity".
const char* const kIdentityInfo = "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";
const char* const kJapan1Info = "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >>";

// CIDSystemInfo of an Adobe collection.
std::string CIDInfo(const std::string& ordering, int supplement) {
    return "/CIDSystemInfo << /Registry (Adobe) /Ordering (" + ordering + ") /Supplement " +
           std::to_string(supplement) + " >>";
}

// An embedded CMap: two-byte codes to the same CIDs, with the given stream entries and the
// WMode and usecmap lines of its data.
int EmbeddedCMap(PdfBuilder& b, const std::string& entries, int dataWMode, const std::string& useCMap = "") {
    // The data has a writing mode and a collection of its own, beside those the caller puts into
    // the stream dictionary through entries. The collection in the data stays Identity whatever
    // the dictionary says. Codes 0000 to 00FF map to CIDs of the same value, so <0001> selects CID
    // 1, which the CFF program has.
    const std::string data = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n" +
                             (useCMap.empty() ? std::string() : "/" + useCMap + " usecmap\n") +
                             "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n"
                             "/CMapName /Test-Embedded def /CMapType 1 def /WMode " +
                             Num(dataWMode) +
                             " def\n1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                             "1 begincidrange <0000> <00FF> 0 endcidrange\nendcmap "
                             "CMapName currentdict /CMap defineresource pop end end\n";
    // A case makes the dictionary disagree with the data through entries, for example /WMode 1
    // here against a dataWMode of 0, or the Japan1 collection here against Identity in the
    // CIDFont.
    return b.AddStream("/Type /CMap /CMapName /Test-Embedded " + entries, data);
}

// A ToUnicode map of the one-byte codes given as "<41> <0041>" lines.
int ToUnicode(PdfBuilder& b, const std::string& mappings, int count) {
    // The count is written before beginbfchar and has to equal the number of lines in mappings.
    // Lines are separated by a newline with none after the last, since the text that follows
    // supplies it.
    return b.AddStream("",
                       "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                       "/CMapName /Test-UCS def /CMapType 2 def\n"
                       "1 begincodespacerange <00> <FF> endcodespacerange\n" +
                           Num(count) + " beginbfchar\n" + mappings +
                           "\nendbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n");
}

using Build = std::function<void(PdfBuilder&)>;

// A page of a simple TrueType font of the test program.
Build TrueTypeText(int flags, const std::string& fontEntries, const CharMaps& charMaps = {{3, 1}},
                   bool inForm = false) {
    // Everything is captured by value because the returned function runs later, inside the test
    // body, when the arguments it was made from no longer exist.
    return [=](PdfBuilder& b) { TextPage(b, TrueTypeFont(b, "TT", flags, fontEntries, charMaps), "(Hi)", inForm); };
}

// A page of a Type 1 font of the test program.
Build Type1Text(const std::string& name, const std::string& fontEntries, const std::string& descriptorEntries,
                const std::string& shown) {
    return [=](PdfBuilder& b) { TextPage(b, Type1Font(b, name, fontEntries, descriptorEntries), shown); };
}

// A page of a Type 1 font with the given ToUnicode mappings.
Build MappedType1Text(const std::string& mappings, int count, const std::string& shown) {
    return [=](PdfBuilder& b) {
        // The map stream is added while the font's entries are being evaluated, so its number is
        // known before the font object is written. No /Encoding is given, which leaves the glyph
        // names A to E of the font program as the other source of Unicode values.
        TextPage(b, Type1Font(b, "T1", "/ToUnicode " + Num(ToUnicode(b, mappings, count)) + " 0 R"), shown);
    };
}

// A page of a composite font; an embedded CMap replaces the encoding when cmapEntries is set.
Build CompositeText(const std::string& name, const std::string& program, const std::string& encoding,
                    const std::string& cidEntries, const std::string& shown, bool inForm = false) {
    return [=](PdfBuilder& b) { TextPage(b, CompositeFont(b, name, program, encoding, cidEntries), shown, inForm); };
}

// A page of <0041> in the CFF composite font CJK under the predefined CMap UniJIS-UCS2-H,
// with the given CIDFont entries.
Build JapaneseText(const std::string& cidEntries) {
    // UniJIS-UCS2-H belongs to the Adobe Japan1 collection. The cases vary just the CIDFont's
    // /CIDSystemInfo against it: the same collection, another one, or a lower supplement.
    return CompositeText("CJK", "cff", "/UniJIS-UCS2-H", cidEntries, "<0041>");
}

// A page of <0022> (in a form when asked) in the TrueType composite font CTT, Identity-H,
// with the given CIDFont entries.
Build TrueTypeCIDText(const std::string& cidEntries, bool inForm = false) {
    // Code 0022 is 34 in decimal, the glyph of A: glyph 0 is .notdef and the printable characters
    // follow from the space at glyph 1, so a character's glyph is its code less 31, and 65 - 31 =
    // 34.
    return CompositeText("CTT", "truetype", "/Identity-H", cidEntries, "<0022>", inForm);
}

// A page of a composite font with an embedded CMap.
Build EmbeddedCMapText(const std::string& cmapEntries, int dataWMode, const std::string& useCMap = "") {
    return [=](PdfBuilder& b) {
        // The CMap has to be added first because the font refers to it by object number. Its code
        // <0001> has two bytes, matching the codespace range of the CMap.
        const int cmap = EmbeddedCMap(b, cmapEntries, dataWMode, useCMap);
        TextPage(b, CompositeFont(b, "CID", "cff", Num(cmap) + " 0 R", kIdentityInfo), "<0001>");
    };
}

// One row of a table: how to build the file, which check to run on it and which message ids must
// come out. The check is stored as a factory, not as an object, so that a new one is made when the
// test runs. The ids are compared as a vector, so their order and any repeats count as well.
struct FontCase {
    const char* name;
    Build build;
    VisitorFactory visitor;
    std::vector<int32_t> expected;
};

class PDFAFontChecks : public FixRunTest, public ::testing::WithParamInterface<FontCase> {
protected:
    // Runs the check after a selection of everything; the message ids of its findings, and
    // whether it marked the shared status flag.
    std::vector<int32_t> Check(const std::string& path, GOVFontStandardCheck* check, bool* marked = nullptr) {
        // The flag is shared with the check, and this local pointer lets it be read once the run
        // is over. It starts as false, so a true value afterwards can come only from the run.
        GSmartPtr<bool> failed(new bool(false));
        const std::vector<int32_t> ids = IdsAfterSelectingAll(path, {SharingStatus(check, failed)});
        if (marked) *marked = *failed;
        return ids;
    }
};

// Builds the file, has qpdf confirm its structure, then compares the findings with the row in both
// directions: a missing finding fails the test just as an extra one does.
TEST_P(PDFAFontChecks, ReportExactlyTheFault) {
    const FontCase& c = GetParam();
    PdfBuilder b;
    c.build(b);
    // The case name tells the files of one table apart, and the process id keeps test processes
    // running at the same time from writing to the same path.
    const std::string path = ::testing::TempDir() + "afonts_" +
                             ParamCaseName()(::testing::TestParamInfo<FontCase>(c, 0)) + "_" +
                             std::to_string(::getpid()) + ".pdf";
    ASSERT_TRUE(b.WriteTo(path));
    // The fixture is a sound file apart from its font fault.
    const auto qpdf = RunTestCommand("qpdf --check " + ShellQuote(path));
    // A failure here is recorded without ending the test, so the findings of the check are still
    // compared and both results can be read together.
    EXPECT_EQ(qpdf.exitCode, 0) << qpdf.output;
    bool marked = false;
    EXPECT_EQ(Check(path, c.visitor(), &marked), c.expected);
    // The status flag is a second channel beside the logged ids. It must be set when at least one
    // finding is expected and must stay false for a clean file.
    EXPECT_EQ(marked, !c.expected.empty());
}

// The same check is made for several parts and levels because its rules depend on them. A suffix
// in these names gives the version passed in, and each call returns a new object that is handed on
// to a run.
const VisitorFactory kEncoding2b = [] { return new GOVCheckFontEncoding(GOPDFXSupport::kPDFA2b); };
const VisitorFactory kEncoding1b = [] { return new GOVCheckFontEncoding(GOPDFXSupport::kPDFA1b); };
const VisitorFactory kUnicode2u = [] { return new GOVCheckFontToUnicode(GOPDFXSupport::kPDFA2u); };
const VisitorFactory kUnicode2b = [] { return new GOVCheckFontToUnicode(GOPDFXSupport::kPDFA2b); };
const VisitorFactory kUnicode1a = [] { return new GOVCheckFontToUnicode(GOPDFXSupport::kPDFA1a); };
const VisitorFactory kCMap = [] { return new GOVCheckType0CMap(GOVCheckType0CMap::kPurposePDFA); };
// Given the part 1 version, the check asks for predefined CMaps other than the identity ones to be
// embedded. The same Japanese file passes under kCMap and yields kStrCMapNotEmbedded here, while
// Identity-H passes with this one too.
const VisitorFactory kCMapPart1 = [] {
    return new GOVCheckType0CMap(GOVCheckType0CMap::kPurposePDFA, GOPDFXSupport::kPDFA1b);
};
const VisitorFactory kCIDToGID = [] { return new GOVCheckType2CIDToGIDMap; };
// Without a version the check goes by what the file claims: a subset lacking /CharSet is reported
// when the metadata claims part 1 and passes when nothing is claimed. The two factories after it
// fix the version instead.
const VisitorFactory kGlyphSet = [] { return new GOVCheckGlyphSet; };
const VisitorFactory kGlyphSet1 = [] { return new GOVCheckGlyphSet(GOPDFXSupport::kPDFA1b); };
const VisitorFactory kGlyphSet2 = [] { return new GOVCheckGlyphSet(GOPDFXSupport::kPDFA2b); };

const char* const kWinAnsi = "/Encoding /WinAnsiEncoding";

// A page of "ABC" in the subset Type 1 font ABCDEF+Boxes with the given descriptor entries.
Build BoxesText(const std::string& descriptorEntries) {
    // Six capitals and a plus sign before the name mark a font as a subset in PDF. The rules on a
    // missing /CharSet are tested on subsets, so the prefix matters to the cases that use this.
    return Type1Text("ABCDEF+Boxes", kWinAnsi, descriptorEntries, "(ABC)");
}

// A check whose logging is off reports nothing and still marks the verdict, and so does a
// clone of it, which shares the original's flag.
TEST_F(PDFAFontChecks, SilentChecksAndClonesStillMarkTheVerdict) {
    // This test takes no parameter although its fixture can carry one, so it must not call
    // GetParam. The file has a known fault, flag 32 without /Encoding, which the table below
    // expects as kStrNonSymbolicTrueTypeEncoding when logging is on.
    PdfBuilder b;
    TrueTypeText(32, "")(b);
    const std::string path = ::testing::TempDir() + "afonts_silent_" + std::to_string(::getpid()) + ".pdf";
    ASSERT_TRUE(b.WriteTo(path));
    for (bool clone : {false, true}) {
        auto* original = new GOVCheckFontEncoding(GOPDFXSupport::kPDFA2b);
        GSmartPtr<bool> failed(new bool(false));
        // The flag and the logging state are set before the clone is made, since the clone has to
        // take both over from the original. Setting them afterwards would test nothing about
        // cloning.
        original->SetSharedPDFXCheckStatus(failed);
        original->SetLogging(false);
        std::unique_ptr<GOVisitorBase> owner;
        GOVisitorBase* run = original;
        if (clone) {
            // In the second pass the clone goes into the run and the original does not, so the
            // original needs an owner here to be freed at the end of the pass. In the first pass
            // owner stays empty because the original itself is handed over.
            owner.reset(original);
            run = original->CreateClone();
        }
        std::vector<int32_t> ids = IdsAfterSelectingAll(path, {run});
        EXPECT_TRUE(ids.empty()) << clone;
        // Both expectations are needed: without findings alone, a check that never ran would pass
        // too. The set flag shows that the fault was seen and just not logged.
        EXPECT_TRUE(*failed) << clone;
    }
}

// The text is (Hi), so a /Differences array starting at 72 renames the H that is shown. Several
// rows run one font under two versions to pin down where they differ: [72 /H] over a lone (1,0)
// cmap lacks a Unicode cmap under 2b but is a forbidden /Differences under 1b, and flags of 36 are
// a fault under 2b and none under 1b.
INSTANTIATE_TEST_SUITE_P(
    FontEncoding, PDFAFontChecks,
    ::testing::Values(
        FontCase{"clean non-symbolic", TrueTypeText(32, kWinAnsi), kEncoding2b, {}},
        FontCase{"non-symbolic without encoding", TrueTypeText(32, ""), kEncoding2b, {kStrNonSymbolicTrueTypeEncoding}},
        FontCase{"non-symbolic with the standard encoding",
                 TrueTypeText(32, "/Encoding /StandardEncoding"),
                 kEncoding1b,
                 {kStrNonSymbolicTrueTypeEncoding}},
        FontCase{"differences outside the glyph list",
                 TrueTypeText(32, "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [72 /glyph17] >>"),
                 kEncoding1b,
                 {kStrTrueTypeDifferences}},
        FontCase{"differences without a Unicode cmap",
                 TrueTypeText(32, "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [72 /H] >>", {{1, 0}}),
                 kEncoding2b,
                 {kStrNonSymbolicTrueTypeCMap}},
        // ISO 19005-1 allows no /Differences in a non-symbolic TrueType font's encoding.
        FontCase{"differences of standard names, part 1",
                 TrueTypeText(32, "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [72 /H] >>", {{1, 0}}),
                 kEncoding1b,
                 {kStrTrueTypeDifferences}},
        FontCase{"base encoding without differences, part 1",
                 TrueTypeText(32, "/Encoding << /BaseEncoding /WinAnsiEncoding >>", {{1, 0}}),
                 kEncoding1b,
                 {}},
        FontCase{"non-symbolic with a symbol cmap only",
                 TrueTypeText(32, kWinAnsi, {{3, 0}}),
                 kEncoding2b,
                 {kStrNonSymbolicTrueTypeCMap}},
        FontCase{"symbolic with an encoding",
                 TrueTypeText(4, kWinAnsi, {{3, 0}}),
                 kEncoding2b,
                 {kStrSymbolicTrueTypeEncoding}},
        FontCase{"clean symbolic with one cmap", TrueTypeText(4, "", {{3, 1}}), kEncoding2b, {}},
        FontCase{
            "clean symbolic with a symbol cmap among others", TrueTypeText(4, "", {{1, 0}, {3, 0}}), kEncoding2b, {}},
        // ISO 19005-1 asks for exactly one cmap encoding, (3,0) or not.
        FontCase{"symbolic with a symbol cmap among others, part 1",
                 TrueTypeText(4, "", {{1, 0}, {3, 0}}),
                 kEncoding1b,
                 {kStrSymbolicTrueTypeCMap}},
        FontCase{"clean symbolic with one symbol cmap, part 1", TrueTypeText(4, "", {{3, 0}}), kEncoding1b, {}},
        FontCase{"symbolic with two cmaps but no symbol one",
                 TrueTypeText(4, "", {{1, 0}, {3, 1}}),
                 kEncoding2b,
                 {kStrSymbolicTrueTypeCMap}},
        FontCase{"both symbolic flags", TrueTypeText(36, "", {{3, 0}}), kEncoding2b, {kStrTrueTypeSymbolicFlags}},
        FontCase{"neither symbolic flag reads as non-symbolic", TrueTypeText(0, kWinAnsi), kEncoding2b, {}},
        FontCase{"both symbolic flags, part 1", TrueTypeText(36, "", {{3, 0}}), kEncoding1b, {}},
        FontCase{
            "fault in a form", TrueTypeText(32, "", {{3, 1}}, true), kEncoding2b, {kStrNonSymbolicTrueTypeEncoding}},
        FontCase{"font not embedded",
                 [](PdfBuilder& b) { TextPage(b, TrueTypeFont(b, "Arial", 32, "", {}, false), "(Hi)"); },
                 kEncoding2b,
                 {}},
        FontCase{"one finding for a font shown twice",
                 [](PdfBuilder& b) {
                     // The font object is created once and used by both pages, so the check meets
                     // the same font twice. The expected list holds a single id, which means
                     // findings are counted per font and not per page or use.
                     const int font = TrueTypeFont(b, "TT", 32, "");
                     TextPage(b, font, "(Hi)");
                     TextPage(b, font, "(Ho)");
                 },
                 kEncoding2b,
                 {kStrNonSymbolicTrueTypeEncoding}}),
    ParamCaseName());

// The rows separate two questions. Whether a code has a Unicode value is asked for shown codes:
// [65 /A /g2] passes with (AAA) and fails with (AB), because code 66 is then used. Whether the map
// holds forbidden values is asked of the whole map: <42> <0000> is reported although just (A) is
// shown. Level b asks for no map, and the collection rows show that both registry and ordering
// matter.
INSTANTIATE_TEST_SUITE_P(
    FontToUnicode, PDFAFontChecks,
    ::testing::Values(
        FontCase{"standard encoding needs no map", Type1Text("T1", kWinAnsi, "", "(ABC)"), kUnicode2u, {}},
        FontCase{"differences of standard names need no map",
                 Type1Text("T1", "/Encoding << /Differences [65 /A /B /C] >>", "", "(ABC)"),
                 kUnicode1a,
                 {}},
        // A code maps to Unicode by its glyph's name where the name is one of the standard glyph
        // list or of the Symbol font: the encoding's names, the font's own where it gives none.
        FontCase{"built-in encoding of standard names needs no map", Type1Text("T1", "", "", "(ABC)"), kUnicode2u, {}},
        FontCase{"differences of other names without a map",
                 Type1Text("T1", "/Encoding << /Differences [65 /g1 /g2 /g3] >>", "", "(ABC)"),
                 kUnicode2u,
                 {kStrUnicodeMissing}},
        FontCase{"differences of other names, part 1 level a",
                 Type1Text("T1", "/Encoding << /Differences [65 /g1 /g2 /g3] >>", "", "(ABC)"),
                 kUnicode1a,
                 {kStrUnicodeMissing}},
        FontCase{"only the codes shown need a name",
                 Type1Text("T1", "/Encoding << /Differences [65 /A /g2] >>", "", "(AAA)"),
                 kUnicode2u,
                 {}},
        FontCase{"a shown code of another name",
                 Type1Text("T1", "/Encoding << /Differences [65 /A /g2] >>", "", "(AB)"),
                 kUnicode2u,
                 {kStrUnicodeMissing}},
        FontCase{"Symbol glyph names need no map",
                 Type1Text("T1", "/Encoding << /Differences [65 /arrowvertex /bracelefttp /theta1] >>", "", "(ABC)"),
                 kUnicode1a,
                 {}},
        FontCase{"the Symbol font's own encoding needs no map",
                 [](PdfBuilder& b) {
                     // The doubled backslashes leave octal escapes in the PDF string, so the codes
                     // shown are 97, 189, 190 and 229. The font has neither descriptor nor
                     // encoding, and the names can come only from the built-in encoding of the
                     // standard Symbol font.
                     TextPage(b, b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>"),
                              "(\\141\\275\\276\\345)");
                 },
                 kUnicode2u,
                 {}},
        FontCase{"a code the Symbol font's own encoding leaves out",
                 [](PdfBuilder& b) {
                     // Octal 201 is code 129, to which the Symbol encoding assigns no glyph. Code
                     // 97 beside it is assigned, so the finding is owed to the second code alone.
                     TextPage(b, b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>"), "(\\141\\201)");
                 },
                 kUnicode2u,
                 {kStrUnicodeMissing}},
        FontCase{"a map to nothing for a code of another name",
                 [](PdfBuilder& b) {
                     // Code 41 has no usable source at all: its map value is U+0000 and /g1 is not
                     // a standard name, hence two findings. Code 42 is also named outside the
                     // list, but its map entry gives it a value, so it adds none.
                     TextPage(b,
                              Type1Font(b, "T1",
                                        "/Encoding << /Differences [65 /g1 /g2] >> /ToUnicode " +
                                            Num(ToUnicode(b, "<41> <0000>\n<42> <0042>", 2)) + " 0 R"),
                              "(AB)");
                 },
                 kUnicode2u,
                 {kStrToUnicodeBadValue, kStrUnicodeMissing}},
        FontCase{"a map to U+FFFE for a code of a standard name",
                 [](PdfBuilder& b) {
                     // The forbidden value U+FFFE is reported, but the name /A still gives code 41
                     // its Unicode value. Nothing is therefore missing, and one finding remains
                     // where the case before has two.
                     TextPage(b,
                              Type1Font(b, "T1",
                                        "/Encoding << /Differences [65 /A /g2] >> /ToUnicode " +
                                            Num(ToUnicode(b, "<41> <FFFE>\n<42> <0042>", 2)) + " 0 R"),
                              "(AB)");
                 },
                 kUnicode2u,
                 {kStrToUnicodeBadValue}},
        FontCase{"level b asks for no map", Type1Text("T1", "", "", "(ABC)"), kUnicode2b, {}},
        FontCase{"map of every shown code", MappedType1Text("<41> <0041>\n<42> <0042>", 2, "(ABAB)"), kUnicode2u, {}},
        FontCase{"map without a shown code",
                 [](PdfBuilder& b) {
                     // The map covers 41 and leaves out 42, whose name /g2 offers no fallback.
                     // Code 42 is shown twice in (ABAB) and still gives one finding.
                     TextPage(b,
                              Type1Font(b, "T1",
                                        "/Encoding << /Differences [65 /g1 /g2] >> /ToUnicode " +
                                            Num(ToUnicode(b, "<41> <0041>", 1)) + " 0 R"),
                              "(ABAB)");
                 },
                 kUnicode2u,
                 {kStrUnicodeMissing}},
        FontCase{"map without a shown code of a standard name",
                 MappedType1Text("<41> <0041>", 1, "(ABAB)"),
                 kUnicode2u,
                 {}},
        FontCase{"map to U+0000",
                 MappedType1Text("<41> <0041>\n<42> <0000>", 2, "(A)"),
                 kUnicode2u,
                 {kStrToUnicodeBadValue}},
        FontCase{"map to U+FEFF",
                 MappedType1Text("<41> <FEFF>\n<42> <0042>", 2, "(B)"),
                 kUnicode1a,
                 {kStrToUnicodeBadValue}},
        FontCase{"map that is a name",
                 Type1Text("T1", kWinAnsi + std::string(" /ToUnicode /Identity-H"), "", "(A)"),
                 kUnicode2u,
                 {kStrToUnicodeInvalid}},
        FontCase{"Japanese collection needs no map",
                 CompositeText("CJK", "cff", "/Identity-H", kJapan1Info, "<0001>"),
                 kUnicode2u,
                 {}},
        FontCase{"Korea collection needs no map",
                 CompositeText("CJK", "cff", "/Identity-H", CIDInfo("Korea1", 2), "<0001>"),
                 kUnicode2u,
                 {}},
        FontCase{"a collection of another registry",
                 CompositeText("CJK", "cff", "/Identity-H",
                               "/CIDSystemInfo << /Registry (Other) /Ordering (Japan1) /Supplement 6 >>", "<0001>"),
                 kUnicode2u,
                 {kStrUnicodeMissing}},
        FontCase{"identity collection without a map",
                 CompositeText("CID", "cff", "/Identity-H", kIdentityInfo, "<00010002>"),
                 kUnicode2u,
                 {kStrUnicodeMissing}}),
    ParamCaseName());

// The rows set three places against each other: the CMap's collection against the CIDFont's, the
// /WMode of the stream dictionary against the one in the CMap data, and the CMap named by usecmap
// against the predefined ones. In the clean embedded row all of them agree, so each faulty row
// differs from it in one respect.
INSTANTIATE_TEST_SUITE_P(
    Type0CMap, PDFAFontChecks,
    ::testing::Values(
        FontCase{"identity CMap", CompositeText("CID", "cff", "/Identity-H", kIdentityInfo, "<0001>"), kCMapPart1, {}},
        FontCase{"unknown CMap name",
                 CompositeText("CID", "cff", "/No-Such-H", kIdentityInfo, "<0001>"),
                 kCMap,
                 {kStrCMapNotEmbedded}},
        FontCase{"predefined CMap", JapaneseText(kJapan1Info), kCMap, {}},
        FontCase{"predefined CMap not embedded, part 1", JapaneseText(kJapan1Info), kCMapPart1, {kStrCMapNotEmbedded}},
        FontCase{"predefined CMap of another collection", JapaneseText(CIDInfo("GB1", 5)), kCMap, {kStrCMapCollection}},
        FontCase{"CIDFont of a lower supplement", JapaneseText(CIDInfo("Japan1", 1)), kCMap, {kStrCMapCollection}},
        FontCase{"clean embedded CMap", EmbeddedCMapText(kIdentityInfo, 0), kCMapPart1, {}},
        FontCase{"embedded CMap of another writing mode",
                 EmbeddedCMapText(std::string(kIdentityInfo) + " /WMode 1", 0),
                 kCMap,
                 {kStrCMapWMode}},
        FontCase{"embedded CMap of another collection", EmbeddedCMapText(kJapan1Info, 0), kCMap, {kStrCMapCollection}},
        FontCase{"embedded CMap on a CMap not predefined",
                 EmbeddedCMapText(kIdentityInfo, 0, "Private-Base-H"),
                 kCMap,
                 {kStrCMapUseCMap}},
        FontCase{"embedded CMap on a predefined CMap", EmbeddedCMapText(kIdentityInfo, 0, "Identity-H"), kCMap, {}}),
    ParamCaseName());

// The check concerns TrueType-based CIDFonts, where something has to turn CIDs into glyph numbers.
// A stream or the name /Identity will do; another name such as /Identity-H counts as no map. A CFF
// program finds its glyphs by CID, so its row expects nothing.
INSTANTIATE_TEST_SUITE_P(
    CIDToGIDMap, PDFAFontChecks,
    ::testing::Values(
        FontCase{
            "identity map", TrueTypeCIDText(std::string(kIdentityInfo) + " /CIDToGIDMap /Identity"), kCIDToGID, {}},
        FontCase{"map stream",
                 [](PdfBuilder& b) {
                     // The map holds two bytes per CID, high byte first: CID 0 goes to glyph 0,
                     // CID 1 to 0x22 = 34 and CID 2 to 0x23 = 35, so <0001> shows the glyph of A.
                     // The length 6 must be given, because the data starts with a zero byte and
                     // would otherwise end up as an empty string.
                     const int map = b.AddStream("", std::string("\0\0\0\x22\0\x23", 6));
                     TextPage(b,
                              CompositeFont(b, "CTT", "truetype", "/Identity-H",
                                            std::string(kIdentityInfo) + " /CIDToGIDMap " + Num(map) + " 0 R"),
                              "<0001>");
                 },
                 kCIDToGID,
                 {}},
        FontCase{"no map", TrueTypeCIDText(kIdentityInfo), kCIDToGID, {kStrCIDToGIDMapMissing}},
        FontCase{"map of another name",
                 TrueTypeCIDText(std::string(kIdentityInfo) + " /CIDToGIDMap /Identity-H"),
                 kCIDToGID,
                 {kStrCIDToGIDMapMissing}},
        FontCase{"no map in a form", TrueTypeCIDText(kIdentityInfo, true), kCIDToGID, {kStrCIDToGIDMapMissing}},
        FontCase{"CFF-based CIDFont needs no map",
                 CompositeText("CID", "cff", "/Identity-H", kIdentityInfo, "<0001>"),
                 kCIDToGID,
                 {}}),
    ParamCaseName());

// The CIDSet bytes of the CIDs 0 to last, less one.
std::string CIDSet(unsigned last, int without = -1) {
    // Rounds up to whole bytes for last + 1 bits: last 4 gives 12 / 8 = 1 byte, last 9 gives 2 and
    // last 95 gives 12.
    std::string bits((last + 8) / 8, '\0');
    // Bits run from the high end of each byte, so CID 0 is 0x80 of the first one. CIDs 0 to 4 give
    // 0xF8, and leaving out CID 3, whose bit is 0x10, gives 0xE8. The default of -1 matches no
    // CID, so nothing is left out.
    for (unsigned cid = 0; cid <= last; ++cid)
        if (int(cid) != without) bits[cid / 8] = char(uint8_t(bits[cid / 8]) | (0x80u >> (cid % 8)));
    return bits;
}

// An empty cidSet means that the descriptor gets no /CIDSet entry, which differs from an entry
// with an empty stream. The TrueType program also gets an identity /CIDToGIDMap, so that a CID
// equals its glyph number and the bits of the set can be read as glyphs.
int CIDSubset(PdfBuilder& b, const std::string& program, const std::string& cidSet) {
    const std::string entry = cidSet.empty() ? "" : " /CIDSet " + Num(b.AddStream("", cidSet)) + " 0 R";
    const std::string map = program == "truetype" ? " /CIDToGIDMap /Identity" : "";
    return CompositeFont(b, "ABCDEF+Sub", program, "/Identity-H", kIdentityInfo + map, entry);
}

// A page of a composite subset of the program, with the CIDSet bytes (none when empty).
Build CIDSubsetText(const std::string& program, const std::string& cidSet) {
    // The shown code has to exist in the chosen program: CID 1 lies within the CFF program's 0 to
    // 4, and 0x22 is the A of the TrueType program.
    return [=](PdfBuilder& b) { TextPage(b, CIDSubset(b, program, cidSet), program == "cff" ? "<0001>" : "<0022>"); };
}

// Under part 1 a subset needs its glyph list, and the list must match the program, so a surplus
// entry such as /F or CIDs 5 to 9 is a fault. Under part 2 the list may be absent or name too
// much, but where it exists it must not leave out a glyph of the program. The rows come largely in
// pairs that run the same file under both parts.
INSTANTIATE_TEST_SUITE_P(
    GlyphSet, PDFAFontChecks,
    ::testing::Values(
        FontCase{"complete char set", BoxesText(" /CharSet (/A/B/C/D/E)"), kGlyphSet1, {}},
        FontCase{"char set without a glyph of the program",
                 BoxesText(" /CharSet (/A/B/C/E)"),
                 kGlyphSet2,
                 {kStrCharSetIncomplete}},
        FontCase{"char set with a glyph the program lacks, part 1",
                 BoxesText(" /CharSet (/A/B/C/D/E/F)"),
                 kGlyphSet1,
                 {kStrCharSetIncomplete}},
        FontCase{
            "char set with a glyph the program lacks, part 2", BoxesText(" /CharSet (/A/B/C/D/E/F)"), kGlyphSet2, {}},
        FontCase{"subset without char set, part 1", BoxesText(""), kGlyphSet1, {kStrCharSetMissing}},
        FontCase{"subset without char set, part 2", BoxesText(""), kGlyphSet2, {}},
        FontCase{"subset without char set, part 1 claimed",
                 [](PdfBuilder& b) {
                     ClaimPart1(b);
                     TextPage(b, Type1Font(b, "ABCDEF+Boxes", kWinAnsi), "(ABC)");
                 },
                 kGlyphSet,
                 {kStrCharSetMissing}},
        FontCase{"subset without char set, nothing claimed", BoxesText(""), kGlyphSet, {}},
        FontCase{"complete CID set", CIDSubsetText("cff", CIDSet(4)), kGlyphSet1, {}},
        FontCase{"CID set without a CID of the program",
                 CIDSubsetText("cff", CIDSet(4, 3)),
                 kGlyphSet2,
                 {kStrCIDSetIncomplete}},
        FontCase{
            "CID set beyond the program, part 1", CIDSubsetText("cff", CIDSet(9)), kGlyphSet1, {kStrCIDSetIncomplete}},
        FontCase{"CID set beyond the program, part 2", CIDSubsetText("cff", CIDSet(9)), kGlyphSet2, {}},
        FontCase{"complete CID set of a TrueType program", CIDSubsetText("truetype", CIDSet(95)), kGlyphSet1, {}},
        FontCase{"CID set of a TrueType program without a CID",
                 CIDSubsetText("truetype", CIDSet(95, 40)),
                 kGlyphSet2,
                 {kStrCIDSetIncomplete}},
        FontCase{"TrueType subset with its empty glyph slots unmarked",
                 [](PdfBuilder& b) {
                     // Five bytes hold the bits of CIDs 0 to 39, enough for the highest one
                     // marked. CID 0 sets 0x80 in the first byte; 34 and 35 set 0x20 and 0x10 in
                     // the fifth, which becomes 0x30.
                     std::string bits(5, '\0');
                     for (unsigned cid : {0u, 34u, 35u})
                         bits[cid / 8] = char(uint8_t(bits[cid / 8]) | (0x80u >> (cid % 8)));
                     // Drawing just "AB" gives outlines to glyphs 34 and 35 and leaves the other
                     // character slots empty. The set marks those two and .notdef, and part 1 must
                     // accept it: an empty slot does not count as a glyph the set has left out.
                     const int font = CompositeFont(b, "ABCDEF+Sub", "truetype", "/Identity-H",
                                                    std::string(kIdentityInfo) + " /CIDToGIDMap /Identity",
                                                    " /CIDSet " + Num(b.AddStream("", bits)) + " 0 R", "AB");
                     TextPage(b, font, "<00220023>");
                 },
                 kGlyphSet1,
                 {}},
        FontCase{"CID subset without CID set, part 1", CIDSubsetText("cff", ""), kGlyphSet1, {kStrCIDSetMissing}},
        FontCase{"CID subset without CID set, part 2", CIDSubsetText("cff", ""), kGlyphSet2, {}}),
    ParamCaseName());

// Files ghostscript writes as conforming give no finding, and pdffonts agrees with the
// fonts the checks looked at (embedded subsets).
struct GhostscriptCase {
    // Two of these fields describe one thing from different sides: pdfa is what ghostscript is
    // told, a part without a level, while version is what the checks are made for. That is why the
    // 2b and 2u rows both pass "2".
    const char* name;
    const char* pdfa;  // the -dPDFA value
    long version;      // the PDF/A version to check
    bool fromPdf;      // ghostscript rewrites a PDF of the test fonts (else it sets text of a PostScript program)
};

// The input PDF of ghostscript: text in a simple TrueType font, a TrueType-based CIDFont and a
// CFF-based CIDFont, none of them subsets, without glyph lists or Unicode maps.
std::string TestFontsPdf() {
    PdfBuilder b;
    const int simple = TrueTypeFont(b, "TT", 32, kWinAnsi);
    const int trueType =
        CompositeFont(b, "CTT", "truetype", "/Identity-H", std::string(kIdentityInfo) + " /CIDToGIDMap /Identity");
    const int cff = CompositeFont(b, "CID", "cff", "/Identity-H", kIdentityInfo);
    // The line offsets add up, so the three fonts are shown at heights 150, 110 and 70. All three
    // must be used in the text, and the codes stay within their programs: 0022 and 0023 are A and
    // B of the TrueType font, 0001 and 0002 are CIDs of the CFF font.
    b.AddPage("/MediaBox [0 0 400 200] /Resources << /Font << /F1 " + Num(simple) + " 0 R /F2 " + Num(trueType) +
                  " 0 R /F3 " + Num(cff) + " 0 R >> >>",
              "BT /F1 20 Tf 20 150 Td (Hi) Tj /F2 20 Tf 0 -40 Td <00220023> Tj /F3 20 Tf 0 -40 Td <00010002> Tj ET");
    return b.Build();
}

// A separate fixture is needed because a parameterized fixture is bound to one parameter type, and
// these cases are not FontCase rows.
class GhostscriptFiles : public FixRunTest, public ::testing::WithParamInterface<GhostscriptCase> {};

TEST_P(GhostscriptFiles, GiveNoFinding) {
    const GhostscriptCase& c = GetParam();
    if (!HasTestTool("gs")) GTEST_SKIP() << "ghostscript missing";
    const std::string base =
        ::testing::TempDir() + "afonts_gs_" + c.pdfa + (c.fromPdf ? "_pdf_" : "_") + std::to_string(::getpid());
    // The input is either a PDF or a PostScript program, with a name that differs from the
    // output's in both cases, so ghostscript does not write over the file it is reading.
    const std::string ps = base + (c.fromPdf ? "_in.pdf" : ".ps"), pdf = base + ".pdf";
    ASSERT_TRUE(PdfBuilder::WriteFile(
        ps, c.fromPdf ? TestFontsPdf()
                      : "%!PS\n/NimbusSans-Regular findfont 24 scalefont setfont 72 700 moveto "
                        "(Archived text, caf\\351.) show\n/NimbusRoman-Bold findfont 18 scalefont "
                        "setfont 72 650 moveto (Second font) show showpage\n"));
    const auto gs = RunTestCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -dPDFA=" + std::string(c.pdfa) +
                                   " -dPDFACompatibilityPolicy=1 -sColorConversionStrategy=RGB -sDEVICE=pdfwrite -o " +
                                   ShellQuote(pdf) + " " + ShellQuote(ps));
    ASSERT_EQ(gs.exitCode, 0) << gs.output;
    const auto fonts = RunTestCommand("pdffonts " + ShellQuote(pdf));
    ASSERT_EQ(fonts.exitCode, 0);
    // Confirms that the intended kind of font reached the output: the CID-keyed CFF font for the
    // rewritten PDF, NimbusSans-Regular for the PostScript text. Without this, a file that had
    // lost its fonts would give no findings and pass.
    EXPECT_NE(fonts.output.find(c.fromPdf ? "CID Type 0C" : "NimbusSans-Regular"), std::string::npos) << fonts.output;

    // The first two lambdas capture by reference, which holds because they are called within this
    // test body while c is alive. The CMap and glyph set checks are made without a version here.
    const std::vector<VisitorFactory> checks = {
        [&] { return new GOVCheckFontEncoding(c.version); },
        [&] { return new GOVCheckFontToUnicode(c.version); },
        [] { return new GOVCheckType0CMap(GOVCheckType0CMap::kPurposePDFA); },
        [] { return new GOVCheckType2CIDToGIDMap; },
        [] { return new GOVCheckGlyphSet; },
    };
    for (const auto& make : checks) {
        GOVFontStandardCheck* check = make();
        // The title is copied before the check goes into the table, so that the messages after the
        // run do not depend on the check object still being there.
        const std::string title = check->GetTitle().GetUTF8();
        GSmartPtr<bool> failed(new bool(false));
        check->SetSharedPDFXCheckStatus(failed);
        GOVTable table;
        // The selecting operator has to come before the check in the table, since the check works
        // on what is selected at that point.
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(check);
        std::vector<int32_t> ids;
        std::string details;
        // Besides the ids, the details of logged findings are gathered into one string. It has no
        // part in the verdict and serves to show, when the expectation below fails, which font and
        // value were meant.
        for (const GrLoggedValues* logged : Run(pdf, table, "", &ids))
            if (const auto* detail = logged->GetValue("Detail")) details += " " + detail->GetString().GetUTF8();
        EXPECT_TRUE(ids.empty()) << title << " " << ::testing::PrintToString(ids) << details;
        EXPECT_FALSE(*failed) << title;
    }
}

// Both sources run for parts 1 and 2. Level u is tried with the PostScript text alone, whose fonts
// have ordinary glyph names, while the test fonts go in without any Unicode maps.
INSTANTIATE_TEST_SUITE_P(PDFAFontChecks, GhostscriptFiles,
                         ::testing::Values(GhostscriptCase{"PDF/A-1b", "1", GOPDFXSupport::kPDFA1b, false},
                                           GhostscriptCase{"PDF/A-2b", "2", GOPDFXSupport::kPDFA2b, false},
                                           GhostscriptCase{"PDF/A-2u", "2", GOPDFXSupport::kPDFA2u, false},
                                           GhostscriptCase{"PDF/A-1b of test fonts", "1", GOPDFXSupport::kPDFA1b, true},
                                           GhostscriptCase{"PDF/A-2b of test fonts", "2", GOPDFXSupport::kPDFA2b,
                                                           true}),
                         ParamCaseName());

}  // namespace afonts
