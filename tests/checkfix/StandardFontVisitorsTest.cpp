// The font checks and fixes of the print and archive standards (glyph widths, codes without
// a glyph, TrueType encodings, OpenType programs), run over PDFs built here with small font
// programs; outside tools judge what the fixes wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <regex>

#include "FixRunSupport.h"
#include "GFSystemFonts.h"
#include "GOPDFXSupport.h"
#include "GOVCheckfixStrings.h"
#include "GOVFontKindChecks.h"
#include "GOVFontStandards.h"
#include "GOVFontStandardsIDs.h"
#include "GOVFontVisitors.h"
#include "GOVInformInventory.h"
#include "GOVRealNumber.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GrLoggedValues.h"
#include "InstalledFontFile.h"
#include "PdfFontObjects.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "TrueTypeBuilder.h"

namespace fs = std::filesystem;

namespace standard_font_test {

// A TrueType program whose printable characters are solid boxes, 600 units wide; glyph of
// character c is c - 0x1F (glyph 0 is an empty .notdef). 97 glyphs.
std::string BoxFont() {
    // Space (0x20) gets no box because the loop starts at 0x21. H is 0x48, so its glyph is 0x48 -
    // 0x1F = 41, the CID that the composite fonts below use for it.
    TrueTypeBuilder builder("BoxSans", 600);
    for (char c = 0x21; c <= 0x7E; ++c) builder.SetGlyph(c, {{50, 0, 500, 700}});
    return builder.Build();
}

// The program with its one character map given another platform and encoding id.
std::string WithCharMap(std::string program, int platform, int encoding) {
    // Reads a big-endian number of the given length. The cast matters where char is signed: a byte
    // such as 0x80 would otherwise spread its sign over the higher bits.
    const auto be = [&](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<unsigned char>(program[at + size_t(i)]);
        return v;
    };
    // The table count stands at offset 4 and the table records begin at offset 12, with 16 bytes
    // each: tag, checksum, offset, length. The second record therefore starts at 28, and the
    // position of a table is read 8 bytes into its record.
    const size_t tables = be(4, 2);
    for (size_t i = 0; i < tables; ++i) {
        const size_t record = 12 + i * 16;
        if (program.compare(record, 4, "cmap") != 0) continue;
        const size_t cmap = be(record + 8, 4);
        // The first character map record follows the 4-byte table header and starts with the
        // platform id and the encoding id, two bytes each. For (3,0) the bytes become 00 03 00 00.
        // Just the ids change, so a code such as 0x41 still leads to the same glyph, and the
        // length of the program and its offsets stay as they were.
        program[cmap + 4] = char(platform >> 8);
        program[cmap + 5] = char(platform);
        program[cmap + 6] = char(encoding >> 8);
        program[cmap + 7] = char(encoding);
    }
    return program;
}

std::string Widths(int first, int last, int width) {
    std::string out = "/FirstChar " + std::to_string(first) + " /LastChar " + std::to_string(last) + " /Widths [";
    // The array needs one entry for each code from first to last: Widths(32, 127, 600) writes 96
    // of them.
    for (int c = first; c <= last; ++c) out += " " + std::to_string(width);
    return out + " ]";
}

// A one-page PDF with a simple font F1.
struct SimpleFont {
    // With the defaults the font passes the checks of CheckAll, so a test changes just the fields
    // its fault needs. The subtype and the file key are PDF names without the slash, which
    // WriteSimple adds.
    std::string subtype = "TrueType";
    std::string program = BoxFont();
    std::string fileKey = "FontFile2";
    // Further entries for the dictionary of the font file stream, such as /Subtype /OpenType or
    // the three lengths of a Type 1 program.
    std::string fileEntries;
    // Descriptor flags: 32 marks the font as non-symbolic, 4 as symbolic. The cases about TrueType
    // encodings turn on this value.
    int flags = 32;
    std::string entries = "/Encoding /WinAnsiEncoding " + Widths(32, 127, 600);
    std::string content = "BT /F1 24 Tf 20 100 Td (Hello) Tj ET";
};

bool WriteSimple(const std::string& path, const SimpleFont& f) {
    PdfBuilder pdf;
    std::string fileEntry;
    // With an empty program the descriptor gets no font file entry at all, which is how a test
    // makes a font that is not embedded.
    if (!f.program.empty()) {
        // Just FontFile2 has its /Length1 worked out here. A Type 1 program needs three lengths
        // that depend on where its parts end, so its caller passes them in fileEntries.
        const std::string length =
            f.fileKey == "FontFile2" ? "/Length1 " + std::to_string(f.program.size()) + " " : std::string();
        fileEntry = " /" + f.fileKey + " " + std::to_string(pdf.AddStream(length + f.fileEntries, f.program)) + " 0 R";
    }
    const int descriptor =
        pdf.AddObject("<< /Type /FontDescriptor /FontName /BoxSans /Flags " + std::to_string(f.flags) +
                      " /FontBBox [0 -200 1000 800] /ItalicAngle 0 /Ascent 800 /Descent -200 "
                      "/CapHeight 700 /StemV 80" +
                      fileEntry + " >>");
    const int font = pdf.AddObject("<< /Type /Font /Subtype /" + f.subtype + " /BaseFont /BoxSans " + f.entries +
                                   " /FontDescriptor " + std::to_string(descriptor) + " 0 R >>");
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>", f.content);
    return pdf.WriteTo(path);
}

// A one-page PDF with a composite font F1 over a CIDFontType2 font of the box program
// (CIDs are glyph indices). Codes are two bytes; "Hello" is <0029004600 4D004D0050>.
struct CompositeFont {
    // The four CIDs shown are 41, 70, 77 and 80, in hexadecimal 29, 46, 4D and 50. An empty string
    // leaves the array out, and the CIDs then take the default width of the font.
    std::string w = "/W [41 [600] 70 [600] 77 [600] 80 [600]]";
    // Either the name of a predefined CMap, with its slash, or the body of a CMap that begins with
    // the word begincmap, which WriteComposite then embeds.
    std::string encoding = "/Identity-H";
    std::string content = "BT /F1 24 Tf 20 100 Td <00290046004D004D0050> Tj ET";
    // The glyph of each CID from 0 on, as a CIDToGIDMap stream; none: /Identity.
    std::vector<uint16_t> cidToGid;
};

bool WriteComposite(const std::string& path, const CompositeFont& f) {
    PdfBuilder pdf;
    const std::string program = BoxFont();
    const int file = pdf.AddStream("/Length1 " + std::to_string(program.size()), program);
    std::string encoding = f.encoding;
    // A CMap body is told from a name by its first word, so it must start with begincmap without a
    // leading space. The body is wrapped in the PostScript that opens and closes a CMap resource
    // and added as a stream; from then on the variable holds a reference to that stream in place
    // of the text.
    if (encoding.rfind("begincmap", 0) == 0)
        encoding = std::to_string(pdf.AddStream("/Type /CMap /CMapName /Test /CIDSystemInfo << /Registry (Adobe) "
                                                "/Ordering (Identity) /Supplement 0 >>",
                                                "/CIDInit /ProcSet findresource begin 12 dict begin " + encoding +
                                                    " endcmap CMapName currentdict /CMap defineresource pop end "
                                                    "end")) +
                   " 0 R";
    std::string map = "/CIDToGIDMap /Identity ";
    if (!f.cidToGid.empty()) {
        std::string bytes;
        // A map entry is two bytes, high byte first, and its position is the CID: glyph 41 at
        // index 1 becomes 00 29 in bytes 2 and 3 of the stream.
        for (uint16_t glyph : f.cidToGid) bytes += {char(glyph >> 8), char(glyph & 0xFF)};
        map = ObjectEntry("CIDToGIDMap", pdf.AddStream("", bytes)) + " ";
    }
    const int font =
        AddCompositeFont(pdf, "BoxSans", "CIDFontType2",
                         DescriptorMetrics(32, "0 -200 1000 800", 800, -200, 700) + ObjectEntry("FontFile2", file),
                         map + f.w, "", encoding);
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>", f.content);
    return pdf.WriteTo(path);
}

// An installed OpenType program with CFF outlines (the test fails without it).
std::string InstalledOpenType(const std::string& postScriptName) {
    const std::string data = InstalledFontData(postScriptName, ".otf");
    // ADD_FAILURE records the failure but does not leave the function or the test, so the caller
    // gets an empty string and has to stop by itself.
    if (data.empty()) ADD_FAILURE() << postScriptName << ".otf is not installed";
    return data;
}

class StandardFontVisitors : public FolderFixRunTest {
protected:
    StandardFontVisitors() : FolderFixRunTest("stdfonts", {"qpdf", "pdffonts", "pdftoppm", "pdftotext"}) {}

    // The message ids that the visitors log after selecting everything (the table owns them).
    std::vector<int32_t> Ids(const std::string& path, std::vector<GOVisitorBase*> visitors,
                             const std::string& saveTo = "") {
        // Everything is selected first so that the visitors have objects to act on. As the table
        // owns them, a visitor may be passed in just once; a test that runs the same checks again
        // builds new ones, which is why several case tables below hold functions that make
        // visitors.
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        for (GOVisitorBase* v : visitors) table.Append(Logging(v));
        std::vector<int32_t> ids;
        Run(path, table, saveTo, &ids);
        return ids;
    }
    // The findings of every check of this family.
    std::vector<int32_t> CheckAll(const std::string& path) {
        auto ids = Ids(path, {new GOVCheckFontWidths, new GOVCheckInvalidCharacters(true, true, true, true),
                              new GOVCheckPDFX4TrueTypeFont});
        // Sorted so that the result does not depend on the order in which the checks reported. An
        // expected list with several ids would have to be in ascending order too.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

SimpleFont With(std::function<void(SimpleFont&)> edit) {
    // Starts from the clean defaults and applies the edit before returning, so a lambda passed in
    // may capture local variables by reference.
    SimpleFont f;
    edit(f);
    return f;
}
CompositeFont WithComposite(std::function<void(CompositeFont&)> edit) {
    CompositeFont f;
    edit(f);
    return f;
}

// A CMap that maps only the codes <0041>..<007A> (to CIDs 34..), as an embedded stream.
const char* const kPartialCMap =
    "begincmap /CMapName /Test def /CMapType 1 def 1 begincodespacerange <0000> <FFFF> endcodespacerange "
    "1 begincidrange <0041> <007A> 34 endcidrange";

// A case writes one file, clean or with a fault, and all checks of the family run over it.
// Comparing the whole id list proves two things at once: the expected finding is there, and the
// other checks stay quiet about that fault.
TEST_F(StandardFontVisitors, EachFaultGivesItsFindingAndCleanFontsNone) {
    // The backslash is doubled so that the escape reaches the PDF, where octal 177 is the code
    // 0x7F. The box program has no glyph for it, while the letters around it have one.
    const std::string notdef = "BT /F1 24 Tf 20 100 Td (He\\177llo) Tj ET";
    const struct {
        const char* name;
        std::function<bool(const std::string&)> write;
        std::vector<int32_t> expected;
    } cases[] = {
        {"clean TrueType", [](const std::string& p) { return WriteSimple(p, SimpleFont()); }, {}},
        {"widths too narrow",
         [](const std::string& p) {
             return WriteSimple(
                 p, With([](SimpleFont& f) { f.entries = "/Encoding /WinAnsiEncoding " + Widths(32, 127, 500); }));
         },
         {kStrFontWidthsDiffer}},
        {"widths within the tolerance",
         [](const std::string& p) {
             // The program says 600, so 601 is off by one thousandth of the font size, which the
             // check has to accept. Together with the case of 500 above this brackets the
             // tolerance.
             return WriteSimple(
                 p, With([](SimpleFont& f) { f.entries = "/Encoding /WinAnsiEncoding " + Widths(32, 127, 601); }));
         },
         {}},
        {"no widths",
         [](const std::string& p) {
             // The encoding is kept, so the missing widths are the one thing wrong. The finding
             // has an id of its own, apart from that of widths that differ.
             return WriteSimple(p, With([](SimpleFont& f) { f.entries = "/Encoding /WinAnsiEncoding"; }));
         },
         {kStrFontWidthsMissing}},
        {"a code without glyph",
         [&](const std::string& p) { return WriteSimple(p, With([&](SimpleFont& f) { f.content = notdef; })); },
         {kStrInvalidCharacters}},
        {"clean composite", [](const std::string& p) { return WriteComposite(p, CompositeFont()); }, {}},
        {"composite widths wrong",
         [](const std::string& p) {
             // This is the range form of the array: all CIDs from 41 to 77 get 450. CID 80 is
             // outside it and falls back to the default width.
             return WriteComposite(p, WithComposite([](CompositeFont& f) { f.w = "/W [41 77 450]"; }));
         },
         {kStrFontWidthsDiffer}},
        {"composite default width wrong",
         [](const std::string& p) { return WriteComposite(p, WithComposite([](CompositeFont& f) { f.w = ""; })); },
         {kStrFontWidthsDiffer}},
        {"CID beyond the program's glyphs",
         [](const std::string& p) {
             // The second CID is 0x0200 = 512, far beyond the 97 glyphs of the program; the first,
             // 0x0029 = 41, is the H.
             return WriteComposite(
                 p, WithComposite([](CompositeFont& f) { f.content = "BT /F1 24 Tf 20 100 Td <00290200> Tj ET"; }));
         },
         {kStrInvalidCharacters}},
        {"code the CMap does not map",
         [](const std::string& p) {
             return WriteComposite(p, WithComposite([](CompositeFont& f) {
                                       // The CMap sends 0x41 to CID 34 and 0x42 to CID 35, the
                                       // glyphs of A and B, and the array from 34 on gives both
                                       // the right width. Code 0x0020 lies in the code space but
                                       // in no CID range, so it alone causes the finding.
                                       f.encoding = kPartialCMap;
                                       f.w = "/W [34 [600 600 600]]";
                                       f.content = "BT /F1 24 Tf 20 100 Td <004100420020> Tj ET";
                                   }));
         },
         {kStrInvalidCharacters}},
        {"non-symbolic TrueType without encoding",
         [](const std::string& p) {
             // The entries are replaced as a whole, so the /Encoding of the defaults goes away
             // while the flags still say non-symbolic.
             return WriteSimple(p, With([](SimpleFont& f) { f.entries = Widths(32, 127, 600); }));
         },
         {kStrPDFX4TrueTypeFont}},
        {"non-symbolic TrueType with another encoding",
         [](const std::string& p) {
             return WriteSimple(
                 p, With([](SimpleFont& f) { f.entries = "/Encoding /MacExpertEncoding " + Widths(32, 127, 600); }));
         },
         {kStrPDFX4TrueTypeFont}},
        {"differences naming a glyph of the program",
         [](const std::string& p) {
             // Code 72 is H in the base encoding already, so the differences change nothing about
             // the text. The case shows that a differences array is accepted as long as the
             // program has the glyph it names.
             return WriteSimple(p, With([](SimpleFont& f) {
                                    f.entries = "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [72 /H] >> " +
                                                Widths(32, 127, 600);
                                }));
         },
         {}},
        {"differences naming a glyph the program lacks",
         [](const std::string& p) {
             // Code 33 does not occur in the text shown, so the finding comes from the encoding
             // entry itself and not from a character on the page.
             return WriteSimple(p, With([](SimpleFont& f) {
                                    f.entries =
                                        "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [33 /Euro] >> " +
                                        Widths(32, 127, 600);
                                }));
         },
         {kStrPDFX4TrueTypeFont}},
        {"non-symbolic TrueType with a (1,0) map",
         [](const std::string& p) {
             return WriteSimple(p, With([](SimpleFont& f) { f.program = WithCharMap(BoxFont(), 1, 0); }));
         },
         {}},
        {"non-symbolic TrueType with a (3,0) map only",
         [](const std::string& p) {
             // The program and the widths are the same as in the clean case; just the ids of its
             // character map differ. This separates the rule about the map from rules about glyphs
             // and widths.
             return WriteSimple(p, With([](SimpleFont& f) { f.program = WithCharMap(BoxFont(), 3, 0); }));
         },
         {kStrPDFX4TrueTypeFont}},
        {"symbolic TrueType without encoding, (3,0) map",
         [](const std::string& p) {
             // Three changes belong together here: the symbolic flag, no /Encoding, and the (3,0)
             // map. The next case leaves out the change of the map and is reported.
             return WriteSimple(p, With([](SimpleFont& f) {
                                    f.flags = 4;
                                    f.entries = Widths(32, 127, 600);
                                    f.program = WithCharMap(BoxFont(), 3, 0);
                                }));
         },
         {}},
        {"symbolic TrueType without encoding, (3,1) map",
         [](const std::string& p) {
             return WriteSimple(p, With([](SimpleFont& f) {
                                    f.flags = 4;
                                    f.entries = Widths(32, 127, 600);
                                }));
         },
         {kStrPDFX4TrueTypeFont}},
        {"font not embedded",
         [](const std::string& p) {
             // The widths of 100 would be wrong for the box program, but without an embedded
             // program there is nothing to compare them with, and none of the three checks reports
             // anything.
             return WriteSimple(p, With([](SimpleFont& f) {
                                    f.program.clear();
                                    f.entries = Widths(32, 127, 100);
                                }));
         },
         {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("case" + std::to_string(n++) + ".pdf");
        ASSERT_TRUE(c.write(path));
        // A file that qpdf finds faulty would make the findings hard to trust, so the structure is
        // verified before the checks run.
        ASSERT_TRUE(QpdfCheck(path));
        EXPECT_EQ(CheckAll(path), c.expected);
    }
}

// The files come in pairs of rows: once with just the flag that concerns the fault, which must
// find it, and once with the other flags, which must not. A flag that also switched on a
// neighbouring kind of finding would fail the second row.
TEST_F(StandardFontVisitors, InvalidCharacterFlagsChooseWhatIsReported) {
    const std::string notdef = Path("notdef.pdf"), beyond = Path("beyond.pdf"), unmapped = Path("unmapped.pdf"),
                      invisible = Path("invisible.pdf");
    ASSERT_TRUE(
        WriteSimple(notdef, With([](SimpleFont& f) { f.content = "BT /F1 24 Tf 20 100 Td (He\\177llo) Tj ET"; })));
    ASSERT_TRUE(WriteComposite(
        beyond, WithComposite([](CompositeFont& f) { f.content = "BT /F1 24 Tf 20 100 Td <00290200> Tj ET"; })));
    ASSERT_TRUE(WriteComposite(unmapped, WithComposite([](CompositeFont& f) {
                                   // Code 0x0041 is mapped and 0x0020 is not, so the file holds
                                   // one unmapped code next to one with a glyph.
                                   f.encoding = kPartialCMap;
                                   f.content = "BT /F1 24 Tf 20 100 Td <00410020> Tj ET";
                               })));
    // Text render mode 3 draws nothing. The text has the same code 0x7F as the first file, so its
    // two rows have the first three flags set and the fourth alone decides between 0 and 1.
    ASSERT_TRUE(WriteSimple(invisible,
                            With([](SimpleFont& f) { f.content = "BT 3 Tr /F1 24 Tf 20 100 Td (He\\177llo) Tj ET"; })));
    const struct {
        // A reference to one of the path strings above, which have to outlive the table.
        const std::string& path;
        bool notDef, noGlyph, unmapped, invisible;
        size_t found;
    } cases[] = {
        {notdef, true, false, false, false, 1},   {notdef, false, true, true, true, 0},
        {beyond, false, true, false, false, 1},   {beyond, true, false, true, true, 0},
        {unmapped, false, false, true, false, 1}, {unmapped, true, true, false, true, 0},
        {invisible, true, true, true, false, 0},  {invisible, true, true, true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.notDef) + std::to_string(c.noGlyph) + std::to_string(c.unmapped) +
                     std::to_string(c.invisible));
        EXPECT_EQ(Ids(c.path, {new GOVCheckInvalidCharacters(c.notDef, c.noGlyph, c.unmapped, c.invisible)}).size(),
                  c.found);
    }
}

// Several checks can share one flag that tells whether a file failed. The test ties that flag to
// the findings in both directions: it is set when something is logged, and stays false when
// nothing is.
TEST_F(StandardFontVisitors, FindingsMarkTheSharedStatusOfTheStandard) {
    const std::string clean = Path("clean.pdf"), broken = Path("broken.pdf");
    ASSERT_TRUE(WriteSimple(clean, SimpleFont()));
    // Three faults in one file: no encoding for a non-symbolic font, widths of 500 against 600,
    // and the code 0x7F. More than one of the sharing checks therefore has a reason to set the
    // flag.
    ASSERT_TRUE(WriteSimple(broken, With([](SimpleFont& f) {
                                f.entries = Widths(32, 127, 500);
                                f.content = "BT /F1 24 Tf 20 100 Td (He\\177llo) Tj ET";
                            })));
    for (const std::string& path : {clean, broken}) {
        // A new flag for each file, false at the start. With one flag for both files, a failure in
        // one could be taken for a failure in the other.
        GSmartPtr<bool> failed(new bool(false));
        std::vector<GOVisitorBase*> checks;
        // A generic lambda, because the status is set through the concrete class of the check; the
        // pointer is converted to the common base only when it is stored.
        auto share = [&](auto* check) {
            check->SetSharedPDFXCheckStatus(failed);
            checks.push_back(check);
        };
        share(new GOVCheckFontWidths);
        share(new GOVCheckInvalidCharacters);
        share(new GOVCheckPDFX4TrueTypeFont);
        share(new GOVCheckMissingCharacters);
        share(new GOVCheckFontEmbedded(true, false));
        const size_t found = Ids(path, checks).size();
        // The flag is compared with the findings, and the findings then with the file. The second
        // comparison is needed: the first would also hold if no check reported anything in either
        // file.
        EXPECT_EQ(*failed, found > 0) << path;
        EXPECT_EQ(found > 0, path == broken);
    }
}

// Each file goes through the fix once, and the saved copy is judged four ways: by the family's
// checks, by the widths in its object text, by its picture, and by a second run of the fix that
// must find nothing to do.
TEST_F(StandardFontVisitors, WidthsFixWritesTheProgramsWidths) {
    const std::string reference = Path("reference.pdf");
    ASSERT_TRUE(WriteSimple(reference, SimpleFont()));
    const struct {
        const char* name;
        std::function<bool(const std::string&)> write;
        const char* expectedWidths;  // in the saved font (qpdf's object text)
    } cases[] = {
        {"simple, too narrow",
         [](const std::string& p) {
             return WriteSimple(
                 p, With([](SimpleFont& f) { f.entries = "/Encoding /WinAnsiEncoding " + Widths(32, 127, 500); }));
         },
         "/Widths \\[\\s+600\\s+600"},
        {"simple, none",
         [](const std::string& p) {
             // Without a range of its own the font gets the span of the codes shown in Hello: the
             // lowest is H = 72 and the highest o = 111.
             return WriteSimple(p, With([](SimpleFont& f) { f.entries = "/Encoding /WinAnsiEncoding"; }));
         },
         "/FirstChar 72[\\s\\S]*/LastChar 111"},
        {"composite",
         [](const std::string& p) {
             // The old range gave 450 to CIDs 41 to 77. H is shown, so CID 41 becomes 600, while
             // CID 42 is not shown and keeps its 450; the pattern expects exactly this pair.
             return WriteComposite(p, WithComposite([](CompositeFont& f) { f.w = "/W [41 77 450]"; }));
         },
         "/W \\[\\s+41\\s+\\[\\s+600\\s+450"},
        {"composite, default width",
         [](const std::string& p) { return WriteComposite(p, WithComposite([](CompositeFont& f) { f.w = ""; })); },
         "/W \\[\\s+41\\s+\\[\\s+600"},
        // CIDs 1 to 4 reach the glyphs of H, e, l and o through a CIDToGIDMap stream.
        {"composite, CIDToGIDMap stream",
         [](const std::string& p) {
             return WriteComposite(p, WithComposite([](CompositeFont& f) {
                                       // The index is the CID, so CID 1 leads to glyph 41 and CID
                                       // 4 to glyph 80. The widths stay keyed by CID: of the four
                                       // entries, those of CIDs 2 and 3 are wrong. A fix that took
                                       // the CID for the glyph would look up the wrong glyphs.
                                       f.cidToGid = {0, 41, 70, 77, 80};
                                       f.w = "/W [1 [600 450 450 600]]";
                                       f.content = "BT /F1 24 Tf 20 100 Td <00010002000300030004> Tj ET";
                                   }));
         },
         "/W \\[\\s+1\\s+\\[\\s+600\\s+600\\s+600\\s+600"},
        // Codes <0041>.. reach CIDs 34..: H e l o are <0048> <0065> <006C> <006F> (CIDs 41, 70,
        // 77, 80), and the CMap is no identity map.
        {"composite, embedded CMap",
         [](const std::string& p) {
             return WriteComposite(p, WithComposite([](CompositeFont& f) {
                                       f.encoding = kPartialCMap;
                                       // For e the code is 0x65 = 101, so its CID is 101 - 65 + 34
                                       // = 70. That is the one wrong width, and taking the code
                                       // itself for the CID would miss it.
                                       f.w = "/W [41 [600] 70 [450] 77 [600] 80 [600]]";
                                       f.content = "BT /F1 24 Tf 20 100 Td <00480065006C006C006F> Tj ET";
                                   }));
         },
         "/W \\[\\s+41\\s+\\[\\s+600\\s+\\]\\s+70\\s+\\[\\s+600"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both names use the same number: n is raised only after the second name has been built
        // from it.
        const std::string in = Path("w" + std::to_string(n) + ".pdf"),
                          out = Path("w" + std::to_string(n++) + "-fixed.pdf");
        ASSERT_TRUE(c.write(in));
        std::vector<int32_t> ids = Ids(in, {new GOVChangeFontWidths}, out);
        // One message for the font, although the text shows several codes.
        EXPECT_EQ(ids, std::vector<int32_t>{kStrFontWidthsWritten});
        EXPECT_TRUE(QpdfCheck(out));
        EXPECT_TRUE(CheckAll(out).empty());
        // The qdf form writes dictionaries uncompressed, and with object streams disabled the
        // fonts stand there as plain objects, so a text pattern can find them. The order and
        // spacing the patterns rely on are those of qpdf.
        const std::string qdf = RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(out) + " -").output;
        EXPECT_TRUE(std::regex_search(qdf, std::regex(c.expectedWidths))) << qdf.substr(0, 3000);
        // The text now stands where a font with the right widths puts it.
        EXPECT_LT(RenderDifference(out, reference, 72), 0.01);
        // The control for the line above: the faulty file must look clearly different from the
        // reference. If it did not, a small difference after the fix would prove nothing.
        EXPECT_GT(RenderDifference(in, reference, 72), 0.5);
        // A second run finds nothing left to change.
        EXPECT_TRUE(Ids(out, {new GOVChangeFontWidths}).empty());
    }
}

// The widths fix writes the codes of the font's own range, widened to the codes the document
// shows that reach a glyph, wherever they stand: codes that reach a glyph but are not shown,
// and shown codes without a glyph, leave the range as it is. The font's widths (500 for
// H..d) are all wrong against the program's 600.
TEST_F(StandardFontVisitors, WidthsFixWidensTheRangeToTheShownCodesThatReachAGlyph) {
    // Covers H (72) to d (100), 29 codes, so that there is room to widen the range on both sides.
    const std::string narrow = Widths(72, 100, 500);
    const struct {
        const char* name;
        std::string entries;
        std::string shown;
        int first, last;
    } cases[] = {
        {"only codes of the range shown", "/Encoding /WinAnsiEncoding " + narrow, "(HdH)", 72, 100},
        {"a code above the range", "/Encoding /WinAnsiEncoding " + narrow, "(Ho)", 72, 111},
        {"a code below the range", "/Encoding /WinAnsiEncoding " + narrow, "(!H)", 33, 100},
        {"codes below and above", "/Encoding /WinAnsiEncoding " + narrow, "(o!H)", 33, 111},
        {"a shown code without a glyph", "/Encoding /WinAnsiEncoding " + narrow, "(\\001H\\201)", 72, 100},
        {"a control code the differences give a glyph",
         "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [5 /H] >> " + narrow, "(\\005H)", 5, 100},
        {"a control code with a glyph that is not shown",
         "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [5 /H] >> " + narrow, "(H)", 72, 100},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = Path("range" + std::to_string(n) + ".pdf"),
                          out = Path("range" + std::to_string(n++) + "-fixed.pdf");
        // The string is put in with its parentheses, as a PDF literal. The doubled backslashes in
        // the table leave escapes such as \005 for the PDF reader to decode.
        ASSERT_TRUE(WriteSimple(in, With([&](SimpleFont& f) {
                                    f.entries = c.entries;
                                    f.content = "BT /F1 24 Tf 20 100 Td " + c.shown + " Tj ET";
                                })));
        EXPECT_EQ(Ids(in, {new GOVChangeFontWidths}, out), std::vector<int32_t>{kStrFontWidthsWritten});
        ASSERT_TRUE(QpdfCheck(out));
        const std::string qdf = RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(out) + " -").output;
        std::smatch m;
        // The match refers into the string it searched, so the qdf text needs a named variable
        // that lives as long as the match is used. The lazy middle part takes the nearest
        // /LastChar after the /FirstChar.
        ASSERT_TRUE(std::regex_search(qdf, m, std::regex("/FirstChar (\\d+)[\\s\\S]*?/LastChar (\\d+)")));
        EXPECT_EQ(std::stoi(m[1]), c.first);
        EXPECT_EQ(std::stoi(m[2]), c.last);
        // Every code of the range that reaches a glyph now has the program's width.
        EXPECT_TRUE(Ids(out, {new GOVChangeFontWidths}).empty());
        EXPECT_TRUE(Ids(out, {new GOVCheckFontWidths}).empty());
    }
}

// The font fixes write their real numbers (widths, metrics) through GOVNewReal: the text must be
// what qpdf's own formatter writes for the same value and decimal places, or saved files change.
TEST(GOVNewReal, WritesWhatQpdfWritesForTheSameValueAndPlaces) {
    // Some values are ties in decimal at three places: 0.0005, 0.0015 and 0.0025 sit between two
    // thousandths, but their binary forms lie slightly to one side, so the digits depend on the
    // exact value. Others round to zero from both signs (1e-7 and -1e-7), or have hundreds of
    // digits before the point.
    const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, 0.0005, 0.0015, 0.0025, 1e-7, -1e-7, 2.675, 1.0005, 999.9995,
                             0.1, 100.0, 1000.0, 967.5, -299.0, 278.0, 537.4995, 123456789.0, 1e20, -1e300, 5e-324,
                             std::numeric_limits<double>::max(),
                             // Whole numbers about the largest written without a point.
                             999999999999999.0, -999999999999999.0, 1e15, -1e15, 4294967296.0, 9007199254740993.0};
    for (const int places : {0, 1, 3, 6}) {
        for (const double value : values) {
            SCOPED_TRACE(std::to_string(value) + " with " + std::to_string(places) + " places");
            // The texts are compared, not the numbers, because two spellings of the same number
            // would still change the bytes of a saved file.
            EXPECT_EQ(GOVNewReal(value, places).unparse(), QPDFObjectHandle::newReal(value, places).unparse());
            EXPECT_TRUE(GOVNewReal(value, places).isReal());
        }
    }
    // Widths and metrics as the fixes meet them (thousandths, halves, any double of the range),
    // and arbitrary bit patterns.
    std::mt19937_64 random(20261215);
    // Widths and metrics in thousandths of the font size fall well inside this range, negative
    // ones such as a descent included.
    std::uniform_real_distribution<double> range(-3000, 3000);
    long differ = 0;
    for (int i = 0; i < 20000; ++i) {
        const double v = range(random);
        uint64_t bits = random();
        double any = 0;
        // Copying 64 random bits into a double gives an arbitrary sign, exponent and fraction, so
        // very large and very small numbers come up too. memcpy does this without breaking the
        // aliasing rules. Patterns that are infinite or not a number are passed over below; the
        // next test has those values.
        std::memcpy(&any, &bits, sizeof any);
        // One draw gives five values: as drawn, whole, in thousandths, in steps of 0.0005 (whose
        // odd multiples are ties at three places), and the random bits. With two numbers of places
        // that is up to 200,000 comparisons in 20,000 rounds.
        for (const double value : {v, std::round(v), std::round(v * 1000) / 1000, std::round(v * 2000) / 2000, any})
            for (const int places : {0, 3})
                if (std::isfinite(value) &&
                    GOVNewReal(value, places).unparse() != QPDFObjectHandle::newReal(value, places).unparse())
                    ++differ;
    }
    // Mismatches are counted and checked once, so a wrong rounding rule gives one failure with its
    // extent instead of thousands of messages.
    EXPECT_EQ(differ, 0);
}

TEST(GOVNewReal, ValuesThatAreNotFiniteAreLeftToQpdf) {
    // Comparing the unparsed text also works for the value that is not a number, which would
    // compare unequal even to itself.
    for (const double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(GOVNewReal(value, 3).unparse(), QPDFObjectHandle::newReal(value, 3).unparse());
}

// Taking a code out of a string would pull the rest of the line to the left. The fix has to put an
// adjustment in its place that is as wide as the code was, so the test looks for that number in
// the rewritten content and compares the pictures before and after.
TEST_F(StandardFontVisitors, InvalidCharactersFixDropsTheCodesAndKeepsTheLayout) {
    const struct {
        const char* name;
        std::function<bool(const std::string&)> write;
        const char* content;  // expected in the rewritten page content
    } cases[] = {
        {"simple font, .notdef code",
         [](const std::string& p) {
             // The dropped code moved the text by 600 / 1000 * 24 = 14.4 points for its width plus
             // 2 for the character spacing, 16.4 in all. A TJ number counts thousandths of the
             // font size to the left, so the gap is -16.4 / 24 * 1000 = -683.33.
             return WriteSimple(
                 p, With([](SimpleFont& f) { f.content = "BT /F1 24 Tf 2 Tc 20 100 Td (He\\177llo) Tj ET"; }));
         },
         "\\[ ?\\(He\\) ?-683(\\.3+)? ?\\(llo\\) ?\\] ?TJ"},
        {"composite font, CID beyond the glyphs",
         [](const std::string& p) {
             return WriteComposite(p, WithComposite([](CompositeFont& f) {
                                       // CID 512 has no glyph but a width of its own, 300.
                                       // Dropping it leaves a gap of -300, which joins the -100
                                       // already in the array, so one number, -400, stands between
                                       // the two codes that remain.
                                       f.w = "/W [41 [600] 70 [600] 77 [600] 80 [600] 512 [300]]";
                                       f.content = "BT /F1 24 Tf 20 100 Td [<00290200> -100 <0046>] TJ ET";
                                   }));
         },
         "\\[ ?<0029> ?-400 ?<0046> ?\\] ?TJ"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = Path("i" + std::to_string(n) + ".pdf"),
                          out = Path("i" + std::to_string(n++) + "-fixed.pdf");
        ASSERT_TRUE(c.write(in));
        EXPECT_EQ(Ids(in, {new GOVChangeInvalidCharacters}, out), std::vector<int32_t>{kStrInvalidCharactersRemoved});
        EXPECT_TRUE(QpdfCheck(out));
        EXPECT_TRUE(CheckAll(out).empty());
        const std::string qdf = RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(out) + " -").output;
        EXPECT_TRUE(std::regex_search(qdf, std::regex(c.content))) << qdf.substr(0, 3000);
        // The removed code drew the empty .notdef glyph: the page looks as it did (up to the
        // smoothing of glyph edges that the adjustment's rounding moves by a fraction of a
        // pixel; one glyph out of place would differ by more than 1).
        EXPECT_LT(RenderDifference(in, out, 72), 0.2);
    }
    // Text of size 0 cannot keep its layout: a failure, and the text stays.
    const std::string zero = Path("zero.pdf"), zeroOut = Path("zero-fixed.pdf");
    // A TJ adjustment is scaled by the font size, so at size 0 no number can stand for the width
    // of the dropped code.
    ASSERT_TRUE(WriteSimple(zero, With([](SimpleFont& f) { f.content = "BT /F1 0 Tf 20 100 Td (He\\177llo) Tj ET"; })));
    EXPECT_EQ(Ids(zero, {new GOVChangeInvalidCharacters}, zeroOut),
              std::vector<int32_t>{kStrInvalidCharactersNotRemoved});
    // Read from the saved file: the code without a glyph is still there and is still reported.
    EXPECT_EQ(Ids(zeroOut, {new GOVCheckInvalidCharacters}).size(), 1u);
}

// The character checks answer a text by its distinct codes, kept for the checks of one page
// visit until a step may change the document: the checks after the fix that takes the code
// without a glyph out judge the text as the fix left it, and a clean text next to the broken
// one in the same font is not reported.
TEST_F(StandardFontVisitors, CharacterChecksAfterAFixOnTheSamePageJudgeTheFixedText) {
    const std::string path = Path("clean-and-broken.pdf");
    // Both texts use the same font and differ by the code 0x7F alone, so an answer kept for the
    // font instead of for the codes of the text would show up as a wrong count.
    ASSERT_TRUE(WriteSimple(path, With([](SimpleFont& f) {
                                f.content = "BT /F1 24 Tf 20 100 Td (Hello) Tj 0 -30 Td (He\\177llo) Tj ET";
                            })));
    const int32_t invalid = kStrInvalidCharacters, missing = kStrFontMissingCharacters,
                  removed = kStrInvalidCharactersRemoved;
    const struct {
        const char* name;
        // Makes new visitors for the run. No file name for saving is passed on, so all three cases
        // start from the same unchanged file.
        std::function<std::vector<GOVisitorBase*>()> visitors;
        std::vector<int32_t> expected;
    } cases[] = {
        {"checks alone",
         [] {
             return std::vector<GOVisitorBase*>{new GOVCheckInvalidCharacters(true, true, true, true),
                                                new GOVCheckMissingCharacters, new GOVCheckFontWidths};
         },
         {invalid, missing}},
        {"checks before and after the fix",
         [] {
             return std::vector<GOVisitorBase*>{new GOVCheckInvalidCharacters(true, true, true, true),
                                                new GOVCheckMissingCharacters, new GOVChangeInvalidCharacters,
                                                new GOVCheckInvalidCharacters(true, true, true, true),
                                                new GOVCheckMissingCharacters};
         },
         {invalid, missing, removed}},
        {"checks after the fix only",
         [] {
             // The checks stand behind the fix in the table and must see the page without the
             // code. A result kept from before the change would add findings to the single message
             // expected here.
             return std::vector<GOVisitorBase*>{new GOVChangeInvalidCharacters,
                                                new GOVCheckInvalidCharacters(true, true, true, true),
                                                new GOVCheckMissingCharacters};
         },
         {removed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> ids = Ids(path, c.visitors());
        // Both lists are sorted because the table above is written in reading order, not by the
        // numbers of the messages.
        std::sort(ids.begin(), ids.end());
        std::vector<int32_t> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ids, expected);
    }
}

// Ghostscript's file of /Symbol text (the font embedded as Type 1C) with the font's /Encoding
// taken out (qpdf --qdf, edit, fix-qdf): the codes then reach their glyphs through the
// program's built-in encoding. False when a tool fails.
bool WriteBuiltInSymbolType1C(const std::string& dir, const std::string& path, const std::string& text) {
    const std::string ps = dir + "/symbol.ps", gsOut = dir + "/symbol-gs.pdf", qdf = dir + "/symbol.qdf";
    // The text goes into a PostScript string, so it may hold octal escapes such as \245. The
    // second line in Helvetica puts a font into the file whose encoding must survive the edit
    // below.
    if (!PdfBuilder::WriteFile(ps, "%!PS\n/Symbol findfont 24 scalefont setfont 20 100 moveto (" + text +
                                       ") show\n/Helvetica findfont 24 scalefont setfont 20 40 moveto (Other) show\n"
                                       "showpage\n"))
        return false;
    // Symbol is one of the standard fonts, which the distiller settings may exempt from embedding.
    // The empty NeverEmbed list lifts that, so the program ends up in the file, where its built-in
    // encoding can be read.
    if (RunTestCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dPDFSETTINGS=/prepress -g2000x2000 -o " +
                       ShellQuote(gsOut) + " -c '<</NeverEmbed []>> setdistillerparams' -f " + ShellQuote(ps))
            .exitCode != 0)
        return false;
    std::string plain = RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(gsOut) + " -").output;
    // Matches the font by its name with the six-letter subset prefix and an /Encoding reference
    // right behind it. The name is captured and put back as $1, so only the encoding entry goes
    // away, and the Helvetica font is not touched.
    const std::regex encoding("(/BaseFont /[A-Z]{6}\\+Symbol\\s*)/Encoding \\d+ 0 R");
    // Without this test a file that still had its /Encoding, or had it in another form, would pass
    // for one that uses the built-in encoding.
    if (!std::regex_search(plain, encoding)) return false;
    plain = std::regex_replace(plain, encoding, "$1");
    // Cutting text out shifts the objects behind it, so the cross-reference offsets no longer fit;
    // fix-qdf works them out again and writes the final file.
    return PdfBuilder::WriteFile(qdf, plain) &&
           RunTestCommand("fix-qdf " + ShellQuote(qdf) + " > " + ShellQuote(path)).exitCode == 0;
}

// The installed Type 1 program (PFA, as installed) of a PostScript name, for a FontFile stream.
std::string InstalledType1(const std::string& postScriptName) {
    for (const char* extension : {".t1", ".pfa"}) {
        const std::string data = InstalledFontData(postScriptName, extension);
        if (!data.empty()) return data;
    }
    // Reached when neither extension gives a program. The failure is recorded and an empty string
    // returned, so the caller has to test for it before searching in the program.
    ADD_FAILURE() << postScriptName << " is not installed as a Type 1 program";
    return std::string();
}

// Codes reach their glyphs through the encoding the font really uses, also the built-in
// encoding of a Type 1 or Type 1C program without /Encoding and the (3,0) map of a symbolic
// TrueType program: those glyphs are no codes without a glyph, and the fix keeps them (the
// page renders as before, pdftotext reads the same text). A code that no such encoding
// reaches is still removed.
TEST_F(StandardFontVisitors, InvalidCharactersFixKeepsGlyphsOfBuiltInEncodings) {
    const std::string dir = fDir.string();
    const std::string symbolProgram = InstalledType1("StandardSymbolsPS");
    ASSERT_FALSE(symbolProgram.empty());
    // The Type 1 program in a FontFile stream, its clear-text part ending after "eexec".
    const auto type1 = [&](const std::string& content) {
        // The content is copied into the inner function, which is called long after the outer one
        // has returned. The program is captured by reference and must live until the cases have
        // run.
        return [&, content](const std::string& p) {
            // A Type 1 stream states the lengths of its three parts. The first ends behind the
            // word eexec and its line break, the third starts with the last line of zeros before
            // cleartomark, and the second is what lies between, so the three add up to the size of
            // the program.
            const size_t eexec = symbolProgram.find("eexec");
            const size_t clear = symbolProgram.find_first_not_of("\r\n", eexec + 5);
            const size_t zeros = symbolProgram.rfind("cleartomark");
            const size_t trailer = symbolProgram.rfind("\n", symbolProgram.rfind("0000000000", zeros)) + 1;
            if (eexec == std::string::npos || zeros == std::string::npos) return false;
            return WriteSimple(p, With([&](SimpleFont& f) {
                                   f.subtype = "Type1";
                                   f.program = symbolProgram;
                                   f.fileKey = "FontFile";
                                   f.fileEntries = "/Length1 " + std::to_string(clear) + " /Length2 " +
                                                   std::to_string(trailer - clear) + " /Length3 " +
                                                   std::to_string(symbolProgram.size() - trailer);
                                   f.flags = 4;
                                   // There is no /Encoding here, and the flag says symbolic, so
                                   // the codes can reach their glyphs only through the encoding
                                   // inside the program. The widths are no concern of the test,
                                   // which runs the character fix alone.
                                   f.entries = Widths(32, 255, 600);
                                   f.content = content;
                               }));
        };
    };
    const struct {
        const char* name;
        std::function<bool(const std::string&)> write;
        bool symbols;  // pdftotext reads the infinity and integral signs
        bool removes;  // a code no encoding reaches is removed
    } cases[] = {
        {"Type 1C, built-in encoding",
         [&](const std::string& p) { return WriteBuiltInSymbolType1C(dir, p, "\\245 \\362 \\245"); }, true, false},
        {"Type 1, built-in encoding", type1("BT /F1 24 Tf 20 100 Td (\\245 \\362 \\245) Tj ET"), true, false},
        {"Type 1, a code the built-in encoding does not reach", type1("BT /F1 24 Tf 20 100 Td (\\245\\001\\362) Tj ET"),
         true, true},
        {"symbolic TrueType, (3,0) map",
         [](const std::string& p) {
             return WriteSimple(p, With([](SimpleFont& f) {
                                    f.flags = 4;
                                    f.entries = Widths(32, 127, 600);
                                    // The map keeps its plain codes, with A at 0x41, under the ids
                                    // (3,0). The codes of the text are found there directly, so
                                    // both letters must stay.
                                    f.program = WithCharMap(BoxFont(), 3, 0);
                                    f.content = "BT /F1 24 Tf 20 100 Td (AB) Tj ET";
                                }));
         },
         false, false},
        {"symbolic TrueType, a code the (3,0) map does not reach",
         [](const std::string& p) {
             return WriteSimple(p, With([](SimpleFont& f) {
                                    f.flags = 4;
                                    // The range starts at 1 so that the code 0x01 has a stated
                                    // width of 600. The fix then has a width to put in its place,
                                    // and B stays where it was.
                                    f.entries = Widths(1, 127, 600);
                                    f.program = WithCharMap(BoxFont(), 3, 0);
                                    f.content = "BT /F1 24 Tf 20 100 Td (A\\001B) Tj ET";
                                }));
         },
         false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = Path("b" + std::to_string(n) + ".pdf"),
                          out = Path("b" + std::to_string(n++) + "-fixed.pdf");
        ASSERT_TRUE(c.write(in));
        ASSERT_TRUE(QpdfCheck(in));
        // Where nothing is to be removed, the fix must not log anything either.
        const std::vector<int32_t> expected =
            c.removes ? std::vector<int32_t>{kStrInvalidCharactersRemoved} : std::vector<int32_t>{};
        EXPECT_EQ(Ids(in, {new GOVChangeInvalidCharacters}, out), expected);
        EXPECT_TRUE(QpdfCheck(out));
        // What was drawn is drawn still (a removed code drew nothing).
        EXPECT_LT(RenderDifference(in, out, 72), 0.2);
        // pdftotext reads what it read before (less the removed codes).
        const std::string text = RunTestCommand("pdftotext " + ShellQuote(out) + " -").output;
        // Compared only where nothing was removed, since dropping a code may change the extracted
        // text.
        if (!c.removes) EXPECT_EQ(text, RunTestCommand("pdftotext " + ShellQuote(in) + " -").output);
        if (c.symbols) {
            EXPECT_NE(text.find("\u221E"), std::string::npos) << text;
            EXPECT_NE(text.find("\u222B"), std::string::npos) << text;
        }
    }
}

// An OpenType file can wrap either kind of outlines. The test covers both kinds in a font of the
// fitting subtype, where the fix replaces the wrapper by the plain program, and one mismatch, CFF
// outlines in a TrueType font, where it logs a failure and leaves the file alone.
TEST_F(StandardFontVisitors, StripOpenTypeLeavesTheProgramItWraps) {
    const std::string otf = InstalledOpenType("NimbusSans-Regular");
    ASSERT_FALSE(otf.empty());
    const std::string truetype = BoxFont();
    const struct {
        const char* name;
        SimpleFont font;
        int32_t expected;
        // As pdffonts names it; a null pointer marks the case that must stay as it was.
        const char* pdffontsType;  // after the fix
    } cases[] = {
        {"CFF outlines in a Type 1 font", With([&](SimpleFont& f) {
             f.subtype = "Type1";
             f.program = otf;
             f.fileKey = "FontFile3";
             f.fileEntries = "/Subtype /OpenType";
             // The program's widths of H, e, l and o; 0 for the codes not shown.
             std::string widths;
             // Writes the 40 entries from H (72) to o (111). The four codes shown need the real
             // widths of the program, because the width check after the fix must find nothing.
             for (int code = 72; code <= 111; ++code)
                 widths += code == 72 ? " 722" : code == 101 || code == 111 ? " 556" : code == 108 ? " 222" : " 0";
             f.entries = "/Encoding /WinAnsiEncoding /FirstChar 72 /LastChar 111 /Widths [" + widths + " ]";
         }),
         kStrOpenTypeStripped, "Type 1C"},
        {"TrueType outlines in a TrueType font", With([&](SimpleFont& f) {
             // The program is still the box font and the subtype still TrueType; only the key and
             // the stream's subtype declare it as OpenType. As the key is not FontFile2, no
             // /Length1 is written.
             f.fileKey = "FontFile3";
             f.fileEntries = "/Subtype /OpenType";
         }),
         kStrOpenTypeStripped, "TrueType"},
        {"CFF outlines in a TrueType font", With([&](SimpleFont& f) {
             f.program = otf;
             f.fileKey = "FontFile3";
             f.fileEntries = "/Subtype /OpenType";
         }),
         kStrOpenTypeNotStripped, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = Path("o" + std::to_string(n) + ".pdf"),
                          out = Path("o" + std::to_string(n++) + "-fixed.pdf");
        ASSERT_TRUE(WriteSimple(in, c.font));
        // The check has to see the OpenType program before the fix runs, or an empty result
        // afterwards would mean nothing.
        ASSERT_EQ(Ids(in, {new GOVCheckOpenTypeEmbedded(false)}).size(), 1u);
        EXPECT_EQ(Ids(in, {new GOVChangeStripOpenType}, out), std::vector<int32_t>{c.expected});
        EXPECT_TRUE(QpdfCheck(out));
        const auto fonts = PdfFontsList(out);
        ASSERT_EQ(fonts.size(), 1u);
        EXPECT_TRUE(fonts[0].embedded);
        if (!c.pdffontsType) {
            // Left as it was.
            EXPECT_EQ(Ids(out, {new GOVCheckOpenTypeEmbedded(false)}).size(), 1u);
            continue;
        }
        EXPECT_EQ(fonts[0].type, c.pdffontsType);
        EXPECT_TRUE(Ids(out, {new GOVCheckOpenTypeEmbedded(false)}).empty());
        // The program was replaced, so it is judged again: the shown characters must still have
        // glyphs, and the widths must still agree.
        EXPECT_TRUE(Ids(out, {new GOVCheckMissingCharacters, new GOVCheckFontWidths}).empty());
        EXPECT_LT(RenderDifference(in, out, 72), 0.01);
    }
}

// One page that shows the same codes in fonts that judge them differently, each font in
// several text objects: RightSans (the program's widths, no glyph for 7F), NarrowSans (every
// width 500), DiffSans (/Differences give 7F the glyph H), RangeSans (right widths, but only
// for H..d: l and o fall back to the missing width 0), the composite BoxCID (CID 70 has width
// 450) and a Type 3 font whose /Widths entry (400) disagrees with its glyph procedure (500).
bool WriteSharedCodes(const std::string& path) {
    PdfBuilder pdf;
    const std::string program = BoxFont();
    // One font file serves the descriptors of all the TrueType based fonts, so what differs
    // between their findings comes from the font dictionaries and not from the program.
    const int file = pdf.AddStream("/Length1 " + std::to_string(program.size()), program);
    const auto simple = [&](const std::string& name, const std::string& entries) {
        const int descriptor = AddFontDescriptor(
            pdf, name, DescriptorMetrics(32, "0 -200 1000 800", 800, -200, 700) + ObjectEntry("FontFile2", file));
        return pdf.AddObject("<< /Type /Font /Subtype /TrueType /BaseFont /" + name + " " + entries +
                             ObjectEntry("FontDescriptor", descriptor) + " >>");
    };
    const int right = simple("RightSans", "/Encoding /WinAnsiEncoding " + Widths(32, 127, 600));
    const int narrow = simple("NarrowSans", "/Encoding /WinAnsiEncoding " + Widths(32, 127, 500));
    const int diff = simple(
        "DiffSans", "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [127 /H] >> " + Widths(32, 127, 600));
    // The range ends at d (100), so e (101), l (108) and o (111) have no width in it. All three
    // are reported for Hello, while the text dH stays inside the range and is clean.
    const int range = simple("RangeSans", "/Encoding /WinAnsiEncoding " + Widths(72, 100, 600));
    const int composite =
        AddCompositeFont(pdf, "BoxCID", "CIDFontType2",
                         DescriptorMetrics(32, "0 -200 1000 800", 800, -200, 700) + ObjectEntry("FontFile2", file),
                         "/CIDToGIDMap /Identity /W [41 [600] 70 [450] 77 [600] 80 [600]]");
    // The procedure's first operand declares a width of 500, while the /Widths entry of the font
    // says 400.
    const int proc = pdf.AddStream("", "500 0 0 0 500 500 d1 0 0 500 500 re f");
    // A Type 3 font has no /BaseFont here, so its findings come with an empty name. That is why
    // the expected lines below have two spaces after the message number.
    const int type3 = pdf.AddObject(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 500] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /sq " +
        std::to_string(proc) +
        " 0 R >> /Encoding << /Type /Encoding /Differences [72 /sq] >> /FirstChar 72 /LastChar 72 /Widths [400] "
        "/Resources << >> >>");
    std::string fonts;
    for (const auto& [key, number] : {std::pair<const char*, int>{"FA", right},
                                      {"FB", narrow},
                                      {"FD", diff},
                                      {"FE", range},
                                      {"FC", composite},
                                      {"FT", type3}})
        fonts += std::string(" /") + key + " " + std::to_string(number) + " 0 R";
    // The fonts take turns and come back later with other codes, or with the same codes in another
    // order. A check that kept its answer for the codes without regard to the font, or for the
    // font without regard to the codes, would report the wrong texts.
    pdf.AddPage("/MediaBox [0 0 300 300] /Resources << /Font <<" + fonts + " >> >>",
                "BT /FA 10 Tf 10 280 Td (Hello) Tj /FB 10 Tf 0 -12 Td (Hello) Tj /FD 10 Tf 0 -12 Td (He\\177llo) Tj "
                "/FA 10 Tf 0 -12 Td (He\\177llo) Tj /FE 10 Tf 0 -12 Td (Hello) Tj /FB 10 Tf 0 -12 Td (olleH) Tj "
                "/FC 10 Tf 0 -12 Td <00290046004D004D0050> Tj /FT 10 Tf 0 -12 Td (HH) Tj "
                "/FD 10 Tf 0 -12 Td (\\177H) Tj /FA 10 Tf 0 -12 Td (\\177\\177o) Tj /FC 10 Tf 0 -12 Td <0046> Tj "
                "/FE 10 Tf 0 -12 Td (dH) Tj /FT 10 Tf 0 -12 Td (H) Tj ET");
    return pdf.WriteTo(path);
}

// Each finding as "message font codes count", sorted.
std::vector<std::string> FindingTexts(const std::vector<const GrLoggedValues*>& logged,
                                      const std::vector<int32_t>& ids) {
    std::vector<std::string> out;
    // Values and ids belong together by position; the shorter list ends the loop, so a difference
    // in length cannot read past the end.
    for (size_t i = 0; i < logged.size() && i < ids.size(); ++i) {
        std::string line = std::to_string(ids[i]);
        // Values that a message does not carry are skipped, so the number of words in a line
        // depends on the message: a widths finding has codes and a count, the message of the
        // widths fix just a count.
        for (const char* name : {"FontName", "Codes", "MissingCodes", "Count"}) {
            const GrValue* value = logged[i]->GetValue(name);
            if (!value) continue;
            line += " " + (value->GetType() == GrValue::eInt ? std::to_string(value->GetInt())
                                                             : std::string(value->GetString().GetUTF8()));
        }
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(StandardFontVisitors, EachFontJudgesItsOwnCodesAlsoWhenTheyRepeat) {
    const std::string path = Path("shared-codes.pdf"), fixed = Path("shared-codes-fixed.pdf");
    ASSERT_TRUE(WriteSharedCodes(path));
    ASSERT_TRUE(QpdfCheck(path));
    const auto id = [](int32_t message) { return std::to_string(message); };
    const std::string differ = id(kStrFontWidthsDiffer), invalid = id(kStrInvalidCharacters),
                      missing = id(kStrFontMissingCharacters), written = id(kStrFontWidthsWritten);
    // Works as Ids does, but keeps the logged values too, so that a finding can be matched by font
    // and codes and not by its number alone.
    const auto run = [&](std::vector<GOVisitorBase*> visitors, const std::string& in, const std::string& saveTo) {
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        for (GOVisitorBase* v : visitors) table.Append(Logging(v));
        std::vector<int32_t> ids;
        const auto logged = Run(in, table, saveTo, &ids);
        return FindingTexts(logged, ids);
    };
    const struct {
        const char* name;
        std::function<std::vector<GOVisitorBase*>()> visitors;
        std::vector<std::string> expected;
        std::string saveTo;
    } cases[] = {
        {"widths",
         [] { return std::vector<GOVisitorBase*>{new GOVCheckFontWidths}; },
         {differ + " NarrowSans 48 65 6C 6F 4", differ + " NarrowSans 6F 6C 65 48 4", differ + " RangeSans 65 6C 6F 3",
          differ + " BoxCID 0046 1", differ + " BoxCID 0046 1", differ + "  48 1", differ + "  48 1"},
         ""},
        {"codes without a glyph",
         [] { return std::vector<GOVisitorBase*>{new GOVCheckInvalidCharacters(true, true, true, true)}; },
         {invalid + " RightSans 7F 1", invalid + " RightSans 7F 2"},
         ""},
        {"missing characters",
         [] { return std::vector<GOVisitorBase*>{new GOVCheckMissingCharacters}; },
         {missing + " RightSans 7F 1", missing + " RightSans 7F 2"},
         ""},
        {"widths written, then judged again in the same run",
         [] {
             return std::vector<GOVisitorBase*>{new GOVChangeFontWidths, new GOVCheckFontWidths};
         },
         {written + " BoxCID 1", written + " NarrowSans 95", written + " RangeSans 11", written + "  1"},
         fixed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(run(c.visitors(), path, c.saveTo), expected);
    }
    // The fixed fonts keep their findings of codes without a glyph, and no width is wrong.
    ASSERT_TRUE(QpdfCheck(fixed));
    // Reads the file that the last case saved, so that case has to run first.
    EXPECT_EQ(run({new GOVCheckFontWidths, new GOVCheckInvalidCharacters(true, true, true, true)}, fixed, ""),
              (std::vector<std::string>{invalid + " RightSans 7F 1", invalid + " RightSans 7F 2"}));
}

// The font inventory names each font once, at the first text that shows with it, however the
// texts take turns between fonts; a font written directly into the resources is told by its
// entries (the same entries on another page are the same font).
TEST_F(StandardFontVisitors, FontInventoryNamesEachFontOnceAtItsFirstUse) {
    PdfBuilder pdf;
    const int helvetica = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int times = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    // F1 and F2 refer to font objects, while F3 is a dictionary written in place. Both pages
    // contain the same F3 entries, and this must count as one font although there is no object
    // number to know it by.
    const std::string shared = ObjectEntry("F1", helvetica) + ObjectEntry("F2", times) +
                               " /F3 << /Type /Font /Subtype /Type1 /BaseFont /Courier >>";
    pdf.AddPage("/MediaBox [0 0 300 300] /Resources << /Font << " + shared + " >> >>",
                "BT /F1 12 Tf 10 10 Td (a) Tj /F2 12 Tf (b) Tj /F1 12 Tf (c) Tj /F2 12 Tf (d) Tj "
                "/F3 12 Tf (e) Tj (f) Tj /F1 12 Tf (g) Tj ET");
    // Page 2 opens with F3, F2 and F1 again and has one new font, F4, which it uses twice. Symbol
    // is therefore the only name this page may add.
    pdf.AddPage("/MediaBox [0 0 300 300] /Resources << /Font << " + shared +
                    " /F4 << /Type /Font /Subtype /Type1 /BaseFont /Symbol >> >> >>",
                "BT /F3 12 Tf 10 10 Td (a) Tj /F2 12 Tf (b) Tj /F4 12 Tf (c) Tj /F1 12 Tf (d) Tj /F4 12 Tf (e) Tj ET");
    const std::string path = Write(pdf, "font-inventory.pdf");
    std::vector<std::string> named;
    for (const GrLoggedValues* found : LoggedAfterSelectingAll(path, {Logging(new GOVInformFonts)}))
        if (const GrValue* name = found ? found->GetValue("FontName") : nullptr)
            named.push_back(name->GetString().GetUTF8());
    // Compared in the order found, without sorting, because the order of first use is part of what
    // is tested.
    EXPECT_EQ(named, (std::vector<std::string>{"Helvetica", "Times-Roman", "Courier", "Symbol"}));
}

// Checks judge a font's codes once per font and the font as it is: after a fix on one page
// rewrote the font's widths (and reloaded it), the same check judges the next page's text by
// the new widths. Two pages show "Hello" in NarrowSans (every width 500, the program's 600).
TEST_F(StandardFontVisitors, ChecksJudgeAFontAnewAfterAFixRewroteIt) {
    const std::string path = Path("two-pages.pdf");
    {
        PdfBuilder pdf;
        const std::string program = BoxFont();
        const int file = pdf.AddStream("/Length1 " + std::to_string(program.size()), program);
        const int descriptor = AddFontDescriptor(
            pdf, "NarrowSans",
            DescriptorMetrics(32, "0 -200 1000 800", 800, -200, 700) + ObjectEntry("FontFile2", file));
        const int font =
            pdf.AddObject("<< /Type /Font /Subtype /TrueType /BaseFont /NarrowSans /Encoding /WinAnsiEncoding " +
                          Widths(32, 127, 500) + ObjectEntry("FontDescriptor", descriptor) + " >>");
        // Both pages cite the same font object, so a fix made while the first page is visited also
        // changes what the second page uses.
        for (int p = 0; p < 2; ++p)
            pdf.AddPage("/MediaBox [0 0 300 300] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                        "BT /F1 10 Tf 10 280 Td (Hello) Tj 0 -12 Td (Hello) Tj ET");
        ASSERT_TRUE(pdf.WriteTo(path));
    }
    const std::string differ = std::to_string(kStrFontWidthsDiffer) + " NarrowSans 48 65 6C 6F 4",
                      written = std::to_string(kStrFontWidthsWritten) + " NarrowSans 95";
    const struct {
        const char* name;
        std::function<std::vector<GOVisitorBase*>()> visitors;
        std::vector<std::string> expected;
    } cases[] = {
        // Page 1: both texts judged, then the widths written; page 2: nothing left to report.
        {"judged, then written",
         [] {
             // The two findings come from the two texts of page 1. That page 2 adds none shows
             // that a page passes through the whole table before the next page starts: the fix has
             // run by then.
             return std::vector<GOVisitorBase*>{new GOVCheckFontWidths, new GOVChangeFontWidths};
         },
         {differ, differ, written}},
        {"written, then judged",
         [] {
             // With the fix in front, the check never meets the old widths. The font is also
             // written just once, since on page 2 the fix finds nothing left to change.
             return std::vector<GOVisitorBase*>{new GOVChangeFontWidths, new GOVCheckFontWidths};
         },
         {written}},
        {"judged only",
         [] { return std::vector<GOVisitorBase*>{new GOVCheckFontWidths}; },
         {differ, differ, differ, differ}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        for (GOVisitorBase* v : c.visitors()) table.Append(Logging(v));
        std::vector<int32_t> ids;
        // Each case saves to a file of its own and leaves the input alone, so the next case starts
        // from the wrong widths again.
        const auto logged = Run(path, table, Path("two-pages-" + std::to_string(n++) + ".pdf"), &ids);
        std::vector<std::string> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FindingTexts(logged, ids), expected);
    }
}

}  // namespace standard_font_test
