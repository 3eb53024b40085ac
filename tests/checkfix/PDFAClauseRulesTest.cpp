// The PDF/A rules of ISO 19005-1 and -2 that judge content streams, page objects, annotations,
// actions, output intents and fonts, each clause as the standard words it: one conforming and
// one violating file per rule (a table row each), built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <zlib.h>

#include "FixRunSupport.h"
#include "GOPDFXSupport.h"
#include "GOVAnnotationVisitors.h"
#include "GOVCheckPS.h"
#include "GOVCodes.h"
#include "GOVContentStreamRules.h"
#include "GOVDocumentProperties.h"
#include "GOVExternalContentIDs.h"
#include "GOVExternalContentVisitors.h"
#include "GOVFieldAppearances.h"
#include "GOVFontStandardChecks.h"
#include "GOVFontStandards.h"
#include "GOVArchiveFontIDs.h"
#include "GOVFontStandardsIDs.h"
#include "GOVFontKindChecks.h"
#include "GOVCheckfixStrings.h"
#include "GOVInteractiveStandardChecks.h"
#include "GOVInteractiveStandardsIDs.h"
#include "GOVOptionalContent.h"
#include "GOVOtherObjectVisitors.h"
#include "GOVOutputIntentIDs.h"
#include "GOVOutputIntentVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSpotNameVisitors.h"
#include "GOVStandardsIDs.h"
#include "GOVTable.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "SRGBProfileBytes.h"
#include "TrueTypeBuilder.h"

namespace {
namespace TARVEX_UNITY_ID {

// Builds small PDF files from tables of cases, runs one rule visitor over everything selected in
// each file, and compares the message ids it logs, or how many there are, with the row's
// expectation for PDF/A-1, PDF/A-2 or a named version. Tests of fixes go one step further: they
// run the changing visitor, have it write a second file, and judge that file again. The last tests
// leave out the files and hand content streams straight to the judging function, once per parser.
// Objects are added to a builder before whatever refers to them, because a reference is written
// out as the number the builder returned.
const char* const kPage = "/MediaBox [0 0 200 200]";
// Both are level b of their part. A rule that depends on the level takes its version separately,
// as the Unicode test does with level u.
constexpr long kPDFA1 = GOPDFXSupport::kPDFA1b;
constexpr long kPDFA2 = GOPDFXSupport::kPDFA2b;

class PDFAClauseRules : public FolderFixRunTest {
protected:
    // The two programs are started as commands by tests below: gs writes PDF/A input files, and
    // qpdf lists the form fields of a fixed file.
    PDFAClauseRules() : FolderFixRunTest("pdfaclause", {"qpdf", "gs"}) {}
    // The message ids the visitor logs over the file, after a selection of everything.
    std::vector<int32_t> Findings(const std::string& path, GOVisitorBase* visitor) {
        // The callers build a visitor for one run and keep no pointer to it, so make a new one for
        // each call, also when the same file is judged for the other part.
        return IdsAfterSelectingAll(path, {visitor});
    }
};

// A page whose content is given, with a Helvetica font F1 in its resources.
std::function<void(PdfBuilder&)> PageWith(const std::string& content, const std::string& pageEntries = "") {
    // The strings are captured by value because the returned function runs later, inside a test's
    // loop, when the arguments it was made from are gone.
    return [content, pageEntries](PdfBuilder& pdf) {
        const int font = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        // pageEntries lands in the page dictionary after the resources, so it can add keys such as
        // /Group but should not repeat /MediaBox or /Resources.
        pdf.AddPage(std::string(kPage) + " /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>" +
                        pageEntries,
                    content);
    };
}

// Content streams and page objects -------------------------------------------------------------

TEST_F(PDFAClauseRules, ContentStreamRulesOfEachPart) {
    using R = GOVCheckPDFAContentRules;
    // Short names for the message ids keep the table readable. Where a row expects two ids, their
    // order counts, since whole lists are compared.
    const int32_t kOp = kStrUndefinedOperator, kLimit = kStrContentLimit, kRes = kStrResourcesNotAssociated,
                  kGroup = kStrPDFA1TransparencyGroup;
    // 40000 bytes lie between the string limits of the two parts: part 1 accepts them (up to
    // 65535) and part 2 does not (up to 32767). The 70000 bytes of the next string exceed both.
    const std::string longString = "(" + std::string(40000, 'a') + ")";
    const std::string longerString = "(" + std::string(70000, 'a') + ")";
    // Opens depth graphics states and closes them again, so the content is balanced and depth is
    // its deepest nesting: nested(2) gives "q q Q Q ". The limit is 28, hence the rows with 28 and
    // 29.
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "q ";
        for (int i = 0; i < depth; ++i) s += "Q ";
        return s + "\n";
    };
    // Makes a page that selects a DeviceN space of the given number of colourants with names that
    // differ, /Ink0, /Ink1 and so on. The rows use 8 and 9 around the limit of part 1, and 33, one
    // above the 32 of part 2.
    auto deviceN = [](int colourants) {
        return [colourants](PdfBuilder& pdf) {
            std::string names;
            for (int i = 0; i < colourants; ++i) names += "/Ink" + std::to_string(i) + " ";
            const int fn = pdf.AddObject("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>");
            pdf.AddPage(std::string(kPage) + " /Resources << /ColorSpace << /CS0 [ /DeviceN [ " + names +
                            "] /DeviceGray " + std::to_string(fn) + " 0 R ] >> >>",
                        "/CS0 cs 0 0 10 10 re f");
        };
    };
    // A page whose content (drawing the form /Fm or not) is given, with the form in its resources.
    auto formUnder = [](const std::string& pageContent, const std::string& formEntries, const std::string& formContent) {
        // The form is in the page's resources whether or not pageContent draws it, so a row can
        // tell what is judged by presence from what is judged by being drawn. Capturing by value
        // copies the strings behind the reference parameters, which are gone when the builder
        // runs.
        return [=](PdfBuilder& pdf) {
            const int form =
                pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] " + formEntries, formContent);
            pdf.AddPage(std::string(kPage) + " /Resources << /XObject << /Fm " + std::to_string(form) + " 0 R >> >>",
                        pageContent);
        };
    };
    // A page with a composite font whose embedded CMap maps the codes 0 to 255 to CIDs from
    // `first` on; with `shown`, the page's text uses it.
    auto cidFont = [](long long first, bool shown) {
        // The range covers 256 codes, so the highest CID is first + 255. With first = 65280 that
        // is 65535, the limit; with 65281 it is 65536. The code shown, <41>, maps to 65281 + 65 =
        // 65346, which is within the limit, so the row that expects a finding shows that the
        // CMap's whole range is judged and not just the codes in the text.
        return [=](PdfBuilder& pdf) {
            const int cmap = pdf.AddStream("/Type /CMap /CMapName /Test /CIDSystemInfo << /Registry (Adobe) "
                                           "/Ordering (Identity) /Supplement 0 >>",
                                           "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                           "1 begincodespacerange <00> <FF> endcodespacerange\n"
                                           "1 begincidrange <00> <FF> " + std::to_string(first) +
                                               " endcidrange\nendcmap end end\n");
            const int descendant = pdf.AddObject(
                "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Test /CIDSystemInfo << /Registry (Adobe) "
                "/Ordering (Identity) /Supplement 0 >> /FontDescriptor << /Type /FontDescriptor /FontName /Test "
                "/Flags 4 /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 "
                "/StemV 80 >> >>");
            const int font = pdf.AddObject("<< /Type /Font /Subtype /Type0 /BaseFont /Test /Encoding " +
                                           std::to_string(cmap) + " 0 R /DescendantFonts [ " +
                                           std::to_string(descendant) + " 0 R ] >>");
            // Without shown the font stays in the resources but the content paints a rectangle.
            // That row maps up to CID 70255 and still expects no finding, because an unused font
            // is not judged.
            pdf.AddPage(std::string(kPage) + " /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                        shown ? "BT /F1 9 Tf 10 10 Td <41> Tj ET" : "0 0 5 5 re f");
        };
    };
    // A page drawing a form; "FONT" in the form's entries names the page's font object.
    auto formOn = [](const std::string& formEntries, const std::string& formContent, bool pageGroup = false) {
        return [=](PdfBuilder& pdf) {
            const int font = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
            std::string entries = formEntries;
            // The search is case-sensitive, so the /Font key in the same entries is not taken for
            // the placeholder. Just the first FONT is replaced; entries without one, such as the
            // empty string, pass through unchanged.
            const size_t at = entries.find("FONT");
            if (at != std::string::npos) entries.replace(at, 4, std::to_string(font) + " 0 R");
            const int form =
                pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] " + entries, formContent);
            pdf.AddPage(std::string(kPage) + (pageGroup ? " /Group << /S /Transparency /CS /DeviceRGB >>" : "") +
                            " /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /Fm " +
                            std::to_string(form) + " 0 R >> >>",
                        "/Fm Do");
        };
    };
    // part1 and part2 are the exact id lists expected, empty for a conforming file. The rows with
    // a form under 20 open q add up across the call: 20 + 8 = 28 passes, 20 + 9 = 29 does not. The
    // form that draws itself has no resources, so it finds /Fm through the page's (a finding under
    // part 2), and each level leaves one more q open. The page size rows break part 2 by a side of
    // 2 units and by a /TrimBox of 15000, though the latter's /MediaBox is ordinary.
    struct Case {
        const char* name;
        std::function<void(PdfBuilder&)> build;
        std::vector<int32_t> part1, part2;
    } cases[] = {
        {"defined-operators", PageWith("q 1 0 0 1 0 0 cm BT /F1 12 Tf 10 10 Td (a) Tj ET Q 0 g 0 0 5 5 re f"), {}, {}},
        {"undefined-operator", PageWith("0 0 5 5 re f 1 2 zz"), {kOp}, {kOp}},
        {"undefined-operator-in-BX-EX", PageWith("BX 1 2 zz EX 0 0 5 5 re f"), {kOp}, {kOp}},
        {"integer-in-range", PageWith("2147483647 0 0 1 0 0 cm"), {}, {}},
        {"integer-beyond-range", PageWith("3000000000 0 0 1 0 0 cm"), {kLimit}, {kLimit}},
        {"real-of-part-2", PageWith("1 0 0 1 40000.5 0 cm"), {kLimit}, {}},
        {"string-of-part-1", PageWith("BT /F1 1 Tf " + longString + " Tj ET"), {}, {kLimit}},
        {"string-beyond-both", PageWith("BT /F1 1 Tf " + longerString + " Tj ET"), {kLimit}, {kLimit}},
        {"name-too-long", PageWith("/" + std::string(130, 'N') + " gs"), {kLimit}, {kLimit}},
        {"q-nested-28", PageWith(nested(28)), {}, {}},
        {"q-nested-29", PageWith(nested(29)), {kLimit}, {kLimit}},
        {"devicen-8", deviceN(8), {}, {}},
        {"devicen-9", deviceN(9), {kLimit}, {}},
        {"devicen-33", deviceN(33), {kLimit}, {kLimit}},
        {"page-of-2-units", [](PdfBuilder& pdf) { pdf.AddPage("/MediaBox [0 0 2 200]", "0 0 1 1 re f"); }, {}, {kLimit}},
        {"page-of-15000-units",
         [](PdfBuilder& pdf) { pdf.AddPage("/MediaBox [0 0 200 200] /TrimBox [0 0 15000 100]", "0 0 1 1 re f"); },
         {},
         {kLimit}},
        {"form-with-own-resources", formOn("/Resources << /Font << /F1 FONT >> >>", "BT /F1 9 Tf (a) Tj ET"), {}, {}},
        {"form-borrowing-page-resources", formOn("", "BT /F1 9 Tf (a) Tj ET"), {}, {kRes}},
        {"form-naming-no-resources", formOn("", "0 0 5 5 re f"), {}, {}},
        {"inherited-page-resources",
         [](PdfBuilder& pdf) {
             // The font is named on a node of the page tree and the page itself has just its media
             // box, so /F1 is found by inheritance through the parent. Neither part may report
             // that as a resource not associated with the content.
             const int font = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
             const int node = pdf.AddPagesNode(
                 PdfBuilder::kRootPages, "/Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>");
             pdf.AddPage(kPage, "BT /F1 9 Tf (a) Tj ET", node);
         },
         {},
         {}},
        // Content is judged where it is drawn: a form nothing draws is not read, and q nests
        // on from where a form is drawn. A form's own entries are judged drawn or not.
        {"undrawn-form-with-undefined-operator", formUnder("0 0 5 5 re f", "/Resources << >>", "1 2 zz"), {}, {}},
        {"drawn-form-with-undefined-operator", formUnder("/Fm Do", "/Resources << >>", "1 2 zz"), {kOp}, {kOp}},
        {"q-nested-28-through-a-form",
         formUnder("q q q q q q q q q q q q q q q q q q q q /Fm Do Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q",
                   "/Resources << >>", nested(8)),
         {},
         {}},
        {"q-nested-29-through-a-form",
         formUnder("q q q q q q q q q q q q q q q q q q q q /Fm Do Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q Q",
                   "/Resources << >>", nested(9)),
         {kLimit},
         {kLimit}},
        {"form-drawing-itself", formUnder("/Fm Do", "", "q /Fm Do Q"), {kLimit}, {kRes, kLimit}},
        {"undrawn-form-transparency-group",
         formUnder("0 0 5 5 re f", "/Group << /S /Transparency >> /Resources << >>", "0 0 5 5 re f"),
         {kGroup},
         {}},
        {"cids-up-to-65535", cidFont(65535 - 255, true), {}, {}},
        {"cid-above-65535", cidFont(65535 - 254, true), {kLimit}, {kLimit}},
        {"cid-above-65535-in-a-font-not-used", cidFont(70000, false), {}, {}},
        {"page-transparency-group", PageWith("0 0 5 5 re f", " /Group << /S /Transparency >>"), {kGroup}, {}},
        {"form-transparency-group", formOn("/Group << /S /Transparency >> /Resources << >>", "0 0 5 5 re f"),
         {kGroup},
         {}},
    };
    // Each row gets a builder and a file of its own, named after the row. The trace adds the row's
    // name to a failure message, as all rows share the same expectation lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        c.build(pdf);
        const std::string in = Write(pdf, std::string(c.name) + ".pdf");
        // The whole list is compared, so an unexpected second id, or the same id logged twice,
        // fails the row just as a missing one does.
        EXPECT_EQ(Findings(in, new R(kPDFA1)), c.part1) << "PDF/A-1";
        EXPECT_EQ(Findings(in, new R(kPDFA2)), c.part2) << "PDF/A-2";
    }
}

// Runs the PostScript check on a drawn form in three states: without PostScript keys, with a /PS
// entry, and with /Subtype2 /PS. The form has its own empty resources and harmless content, so the
// key is the one thing that differs.
TEST_F(PDFAClauseRules, PostScriptInFormXObjects) {
    // The /PS entry has to refer to a stream whose number is known when the file is built, hence a
    // flag for it; the other entries are constant text.
    const struct Case {
        const char* name;
        bool psKey;
        const char* formEntries;
        size_t expected;
    } cases[] = {
        {"plain-form", false, "", 0},
        {"ps-key", true, "", 1},
        {"subtype2-ps", false, "/Subtype2 /PS", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        // The stream is added in each row to keep the files alike, but it is referred to where
        // psKey is set and otherwise stays an unused object.
        const int ps = pdf.AddStream("", "% nothing");
        const std::string entries = c.psKey ? "/PS " + std::to_string(ps) + " 0 R" : std::string(c.formEntries);
        const int form =
            pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << >> " + entries, "0 0 5 5 re f");
        pdf.AddPage(std::string(kPage) + " /Resources << /XObject << /Fm " + std::to_string(form) + " 0 R >> >>",
                    "/Fm Do");
        EXPECT_EQ(Findings(Write(pdf, std::string(c.name) + ".pdf"), new GOVCheckPS).size(), c.expected);
    }
}

// Annotations ----------------------------------------------------------------------------------

TEST_F(PDFAClauseRules, AnnotationTypesEachPartAllows) {
    // The two flags say whether the part allows the subtype. The rows fall into types allowed by
    // both parts, types that part 2 adds (such as Polygon and Redact), and types refused by both.
    // Bogus is no subtype of the PDF standard and must be refused too, so a check that looks up
    // known bad names would not be enough.
    const struct Case {
        const char* subtype;
        bool part1, part2;  // allowed
    } cases[] = {
        {"Text", true, true},      {"Link", true, true},          {"FreeText", true, true},
        {"Stamp", true, true},     {"Ink", true, true},           {"Popup", true, true},
        {"Widget", true, true},    {"PrinterMark", true, true},   {"TrapNet", true, true},
        {"Polygon", false, true},  {"Caret", false, true},        {"FileAttachment", false, true},
        {"Redact", false, true},   {"Watermark", false, true},    {"Sound", false, false},
        {"Movie", false, false},   {"Screen", false, false},      {"3D", false, false},
        {"RichMedia", false, false}, {"Projection", false, false}, {"Bogus", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        PdfBuilder pdf;
        // The annotation has /F 4 (the print flag) but no appearance. That does not matter here,
        // because the visitor run below judges the type alone.
        const int annot = pdf.AddObject(std::string("<< /Type /Annot /Subtype /") + c.subtype + " /Rect [0 0 9 9] /F 4 >>");
        pdf.AddPage(std::string(kPage) + " /Annots [ " + std::to_string(annot) + " 0 R ]", "0 0 5 5 re f");
        const std::string in = Write(pdf, std::string(c.subtype) + ".pdf");
        // An empty result means the type is allowed, so the emptiness is compared with the flag
        // directly. The set of forbidden types passed to the visitor is what makes the check one
        // of part 1 or of part 2.
        EXPECT_EQ(Findings(in, new GOVCheckAnnotationType(kGOVAnnotForbiddenPDFA1)).empty(), c.part1) << "PDF/A-1";
        EXPECT_EQ(Findings(in, new GOVCheckAnnotationType(kGOVAnnotForbiddenPDFA2)).empty(), c.part2) << "PDF/A-2";
    }
}

// Runs the flag check and the appearance check over the same annotation for both parts, after
// narrowing the selection to the annotations PDF/A judges. The subtypes include ones a part
// forbids, such as Sound, since a forbidden type does not free an annotation from the other rules.
TEST_F(PDFAClauseRules, FlagsAndAppearancesReachEveryAnnotation) {
    // Annotations without /F and without an appearance; a popup needs /F under PDF/A-1 only
    // and an appearance under neither part.
    const struct Case {
        // The four numbers are finding counts. A popup without /F counts under part 1 alone, but a
        // popup with /F 0 counts under both: where flags are given they must be right. The column
        // for appearances under part 1 is zero throughout, as that part asks an appearance of form
        // field widgets and no row has one.
        const char* subtype;
        const char* flags;  // the /F entry
        size_t flags1, flags2, appearance1, appearance2;
    } cases[] = {
        {"Stamp", "", 1, 1, 0, 1}, {"FileAttachment", "", 1, 1, 0, 1}, {"Sound", "", 1, 1, 0, 1},
        {"Popup", "", 1, 0, 0, 0}, {"Popup", "/F 4", 0, 0, 0, 0},      {"Popup", "/F 0", 1, 1, 0, 0},
        {"Link", "", 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.subtype) + " " + c.flags);
        PdfBuilder pdf;
        const int annot = pdf.AddObject(std::string("<< /Type /Annot /Subtype /") + c.subtype + " /Rect [0 0 9 9] " +
                                        c.flags + " >>");
        pdf.AddPage(std::string(kPage) + " /Annots [ " + std::to_string(annot) + " 0 R ]", "0 0 5 5 re f");
        // The name leaves out the flags, so the rows for Popup write the same file one after
        // another. Each row reads its file before the next one replaces it.
        const std::string in = Write(pdf, std::string("flags-") + c.subtype + ".pdf");
        // Builds the list of steps by hand instead of using Findings, because the selection of
        // annotations has to come between the selection of everything and the check. The steps are
        // appended in the order they act in, so the check stays last.
        auto run = [&](GOVisitorBase* check) {
            GOVTable table;
            table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
            table.Append(new GOVSelectAnnotation(kGOVAnnotPDFAJudged));
            table.Append(check);
            return Run(in, table).size();
        };
        // The two calls differ in the last argument, which is what lets the popup without /F pass
        // for part 2. The 4 is the print flag, the same value the rows give in /F 4.
        EXPECT_EQ(run(new GOVCheckAnnotFlags(4, true, false)), c.flags1) << "PDF/A-1";
        EXPECT_EQ(run(new GOVCheckAnnotFlags(4, true, true)), c.flags2) << "PDF/A-2";
        EXPECT_EQ(run(new GOVCheckAppearances(kPDFA1)), c.appearance1);
        EXPECT_EQ(run(new GOVCheckAppearances(kPDFA2)), c.appearance2);
    }
}

// What an appearance dictionary holds is judged for every annotation that has one, links,
// popups and annotations without width and height among them; only the duty to have one
// knows exceptions.
TEST_F(PDFAClauseRules, AppearanceDictionaryHoldsOnlyTheNormalAppearance) {
    // One count serves both parts, as they agree on what an appearance dictionary may hold. /N
    // alone passes; a /D or /R beside it is one finding, also for a link, a popup or an annotation
    // of no size. For a button, /N must be a dictionary of states, and an empty one is a finding.
    const struct Case {
        const char* name;
        const char* annotation;  // entries; AP names the stream object as STREAM
        size_t findings;         // under either part
    } cases[] = {
        {"link-normal", "/Subtype /Link /Rect [0 0 9 9] /AP << /N STREAM >>", 0},
        {"link-down", "/Subtype /Link /Rect [0 0 9 9] /AP << /N STREAM /D STREAM >>", 1},
        {"popup-rollover", "/Subtype /Popup /Rect [0 0 9 9] /AP << /N STREAM /R STREAM >>", 1},
        {"point-down", "/Subtype /Square /Rect [5 5 5 5] /AP << /N STREAM /D STREAM >>", 1},
        {"point-normal", "/Subtype /Square /Rect [5 5 5 5] /AP << /N STREAM >>", 0},
        {"button-states", "/Subtype /Widget /FT /Btn /T (b) /Rect [0 0 9 9] /AP << /N << /On STREAM /Off STREAM >> >>",
         0},
        {"button-no-state", "/Subtype /Widget /FT /Btn /T (b) /Rect [0 0 9 9] /AP << /N << >> >>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const int stream = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 9 9]", "0 0 9 9 re S");
        std::string entries = c.annotation;
        // Replaces the word until none is left. Searching from the start again is fine because the
        // text put in does not contain the word, so the loop ends. With stream number 5, "/N
        // STREAM /D STREAM" becomes "/N 5 0 R /D 5 0 R": both keys share one form.
        for (size_t at = entries.find("STREAM"); at != std::string::npos; at = entries.find("STREAM"))
            entries.replace(at, 6, std::to_string(stream) + " 0 R");
        const int annot = pdf.AddObject("<< /Type /Annot /F 4 " + entries + " >>");
        pdf.AddPage(std::string(kPage) + " /Annots [ " + std::to_string(annot) + " 0 R ]", "0 0 5 5 re f");
        const std::string in = Write(pdf, std::string(c.name) + ".pdf");
        EXPECT_EQ(Findings(in, new GOVCheckAppearances(kPDFA1)).size(), c.findings) << "PDF/A-1";
        EXPECT_EQ(Findings(in, new GOVCheckAppearances(kPDFA2)).size(), c.findings) << "PDF/A-2";
    }
}

// ISO 19005-1 6.5.3: an annotation's constant opacity is 1.0 where given, and its colour
// arrays are used only with an RGB output intent; ISO 19005-2 asks neither.
TEST_F(PDFAClauseRules, AnnotationOpacityAndColoursOfPart1) {
    // rgbIntent says whether the file gets an RGB output intent. The half-opaque row has one so
    // that its single finding can come from the opacity alone. An empty /C has no components, so
    // it sets no colour and needs no intent.
    const struct Case {
        const char* name;
        const char* entries;
        bool rgbIntent;
        size_t part1, part2;
    } cases[] = {
        {"opaque", "/CA 1.0", false, 0, 0},
        {"half-opaque", "/CA 0.5", true, 1, 0},
        {"colour-with-rgb-intent", "/C [0 0 1] /IC [1 0 0]", true, 0, 0},
        {"colour-without-intent", "/C [0 0 1]", false, 1, 0},
        {"empty-colour-without-intent", "/C []", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        // The intent is added just for the rows that ask for it. Its profile is a real sRGB
        // profile of three components, so that the document counts as having an RGB destination.
        if (c.rgbIntent) {
            const int profile = pdf.AddStream("/N 3", SRGBProfileBytes());
            pdf.SetCatalogEntries(
                "/OutputIntents [ << /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier "
                "(sRGB) /DestOutputProfile " +
                std::to_string(profile) + " 0 R >> ]");
        }
        // The square gets a normal appearance so that part 2, which demands one, stays silent; its
        // expected count is zero in each row.
        const int stream = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 9 9]", "0 0 9 9 re S");
        const int annot = pdf.AddObject("<< /Type /Annot /Subtype /Square /F 4 /Rect [0 0 9 9] /AP << /N " +
                                        std::to_string(stream) + " 0 R >> " + c.entries + " >>");
        pdf.AddPage(std::string(kPage) + " /Annots [ " + std::to_string(annot) + " 0 R ]", "0 0 5 5 re f");
        const std::string in = Write(pdf, std::string(c.name) + ".pdf");
        EXPECT_EQ(Findings(in, new GOVCheckAppearances(kPDFA1)).size(), c.part1) << "PDF/A-1";
        EXPECT_EQ(Findings(in, new GOVCheckAppearances(kPDFA2)).size(), c.part2) << "PDF/A-2";
    }
}

// Checks where the exemption for annotations of no size ends: both width and height have to be
// zero. [5 5 5 15] has no width but a height of 10, and [5 5 15 5] the reverse, so both still need
// an appearance and give one finding.
TEST_F(PDFAClauseRules, OnlyARectangleWithoutWidthAndHeightExemptsFromAppearances) {
    const struct Case {
        const char* rect;
        size_t expected;
    } cases[] = {{"[5 5 5 5]", 0}, {"[5 5 5 15]", 1}, {"[5 5 15 5]", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect);
        PdfBuilder pdf;
        const int annot = pdf.AddObject(std::string("<< /Type /Annot /Subtype /Square /F 4 /Rect ") + c.rect + " >>");
        pdf.AddPage(std::string(kPage) + " /Annots [ " + std::to_string(annot) + " 0 R ]", "0 0 5 5 re f");
        // Just part 2 is run, because part 1 does not ask an appearance of a square. The one file
        // name is used again by each row after the previous file has been read.
        EXPECT_EQ(Findings(Write(pdf, "rect.pdf"), new GOVCheckAppearances(kPDFA2)).size(), c.expected);
    }
}

// ISO 19005-1 6.9 asks an appearance dictionary of every form field's widget and of no other
// annotation; ISO 19005-2 6.3.3 of every annotation but popups, links and annotations without
// width and height.
TEST_F(PDFAClauseRules, FormFieldWidgetsNeedAnAppearanceDictionary) {
    // The rows that separate the parts are the last two. A widget of no size still needs an
    // appearance under part 1 but is exempt under part 2, and a square without one is accepted by
    // part 1 but not by part 2.
    const struct Case {
        const char* name;
        const char* annotation;  // entries; STREAM names a form XObject
        size_t part1, part2;
    } cases[] = {
        {"text-field-with-appearance", "/Subtype /Widget /FT /Tx /T (a) /Rect [0 0 90 20] /AP << /N STREAM >>", 0, 0},
        {"text-field-without-appearance", "/Subtype /Widget /FT /Tx /T (a) /Rect [0 0 90 20]", 1, 1},
        {"check-box-without-appearance", "/Subtype /Widget /FT /Btn /T (b) /Rect [0 0 9 9] /AS /Off", 1, 1},
        {"check-box-with-states",
         "/Subtype /Widget /FT /Btn /T (b) /Rect [0 0 9 9] /AS /Off /AP << /N << /On STREAM /Off STREAM >> >>", 0, 0},
        {"widget-without-width-and-height", "/Subtype /Widget /FT /Tx /T (c) /Rect [5 5 5 5]", 1, 0},
        {"square-without-appearance", "/Subtype /Square /Rect [0 0 9 9]", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const int stream = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 9 9]", "0 0 9 9 re S");
        std::string entries = c.annotation;
        // Handles entries with no placeholder, one, or two (the check box states) alike; the same
        // stream then serves each reference.
        for (size_t at = entries.find("STREAM"); at != std::string::npos; at = entries.find("STREAM"))
            entries.replace(at, 6, std::to_string(stream) + " 0 R");
        const int annot = pdf.AddObject("<< /Type /Annot /F 4 " + entries + " >>");
        // A widget is also listed in the form's /Fields, which makes the one object both a form
        // field and its annotation, the case the part 1 rule is about. The square gets no form at
        // all.
        if (entries.find("/Widget") != std::string::npos)
            pdf.SetCatalogEntries("/AcroForm << /Fields [ " + std::to_string(annot) + " 0 R ] >>");
        pdf.AddPage(std::string(kPage) + " /Annots [ " + std::to_string(annot) + " 0 R ]", "0 0 5 5 re f");
        const std::string in = Write(pdf, std::string(c.name) + ".pdf");
        EXPECT_EQ(Findings(in, new GOVCheckAppearances(kPDFA1)).size(), c.part1) << "PDF/A-1";
        EXPECT_EQ(Findings(in, new GOVCheckAppearances(kPDFA2)).size(), c.part2) << "PDF/A-2";
    }
}

// A true NeedAppearances is reported by a message of its own, not as additional actions.
TEST_F(PDFAClauseRules, NeedAppearancesHasAMessageOfItsOwn) {
    // expected is an ordered list. In the row with both causes the message for additional actions
    // comes first and the one for NeedAppearances second, each once.
    const struct Case {
        const char* name;
        const char* acroform;  // entries besides /Fields
        const char* widget;    // entries of the widget besides the field's
        std::vector<int32_t> expected;
    } cases[] = {
        {"need-appearances", "/NeedAppearances true", "", {kStrNeedAppearancesSet}},
        {"widget-action", "", "/A << /S /GoTo /D [ 3 0 R /Fit ] >>", {kStrAdditionalActions}},
        {"both", "/NeedAppearances true", "/AA << /K << /S /GoTo /D [ 3 0 R /Fit ] >> >>",
         {kStrAdditionalActions, kStrNeedAppearancesSet}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        // The widget has /FT and /T itself, so it is a field and its annotation in one object. It
        // has no appearance, which the visitor run here does not report.
        const int widget = pdf.AddObject(
            std::string("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /F 4 /FT /Tx /T (w) ") + c.widget + " >>");
        pdf.SetCatalogEntries("/AcroForm << /Fields [ " + std::to_string(widget) + " 0 R ] " + c.acroform + " >>");
        pdf.AddPage(std::string(kPage) + " /Annots [ " + std::to_string(widget) + " 0 R ]", "0 0 m 9 9 l S");
        const std::string in = Write(pdf, std::string(c.name) + ".pdf");
        // Both parts must give the same ids: a widget's /A, a widget's /AA and a true
        // NeedAppearances are refused by either.
        for (long version : {kPDFA1, kPDFA2})
            EXPECT_EQ(Findings(in, new GOVCheckAdditionalActions(version)), c.expected) << "version " << version;
    }
}

// Puts one action at a time in a different place (catalog, page, widget, field, link) and counts
// the findings. The action is a plain GoTo, which both parts allow by type, so a finding here is
// due to the place and not to the type.
TEST_F(PDFAClauseRules, WidgetActionsAdditionalActionsAndNeedAppearances) {
    const std::string action = "<< /S /GoTo /D [ 3 0 R /Fit ] >>";
    // The strings are extra entries for the object of the same name, and at most one is filled per
    // row. Two rows show the limits of the rule: a page's /AA counts under part 2 alone, and a
    // link's /AA counts under neither.
    struct Case {
        const char* name;
        std::string catalog, page, widget, field, link;
        size_t part1, part2;
    } cases[] = {
        {"clean", "", "", "", "", "", 0, 0},
        {"catalog-aa", "/AA << /WC " + action + " >>", "", "", "", "", 1, 1},
        {"page-aa", "", "/AA << /O " + action + " >>", "", "", "", 0, 1},
        {"link-aa", "", "", "", "", "/AA << /E " + action + " >>", 0, 0},
        {"widget-aa", "", "", "/AA << /K " + action + " >>", "", "", 1, 1},
        {"widget-a", "", "", "/A " + action, "", "", 1, 1},
        {"field-aa", "", "", "", "/AA << /F " + action + " >>", "", 1, 1},
        {"need-appearances-false", "/NeedAppearances false", "", "", "", "", 0, 0},
        {"need-appearances-true", "/NeedAppearances true", "", "", "", "", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const int widget = pdf.AddObject("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /F 4 /FT /Tx /T (w) " +
                                         c.widget + " >>");
        // The field is a parent object with the widget as its kid, instead of one merged object.
        // That way /AA can sit on a field that is not itself an annotation, and the check has to
        // go through the form's fields to find it.
        const int field = pdf.AddObject("<< /T (group) /Kids [ " + std::to_string(widget) + " 0 R ] " + c.field + " >>");
        const int link = pdf.AddObject("<< /Type /Annot /Subtype /Link /Rect [20 20 30 30] /F 4 " + c.link + " >>");
        std::string acroform = "/AcroForm << /Fields [ " + std::to_string(field) + " 0 R ] ";
        std::string catalog = c.catalog;
        // rfind with position 0 tests whether the string starts with the key. NeedAppearances
        // belongs in the form dictionary, not in the catalog, so such an entry is moved there; a
        // catalog /AA stays where it is.
        if (catalog.rfind("/NeedAppearances", 0) == 0) {
            acroform += catalog;
            // Without this the entry would be written a second time, into the catalog itself.
            catalog.clear();
        }
        pdf.SetCatalogEntries(catalog + " " + acroform + " >>");
        pdf.AddPage(std::string(kPage) + " " + c.page + " /Annots [ " + std::to_string(widget) + " 0 R " +
                        std::to_string(link) + " 0 R ]",
                    "0 0 m 9 9 l S");
        const std::string in = Write(pdf, std::string(c.name) + ".pdf");
        EXPECT_EQ(Findings(in, new GOVCheckAdditionalActions(kPDFA1)).size(), c.part1) << "PDF/A-1";
        EXPECT_EQ(Findings(in, new GOVCheckAdditionalActions(kPDFA2)).size(), c.part2) << "PDF/A-2";
    }
}

// The fix removes what the rules of the part forbid whatever the action type: the catalog's and
// (part 2) the pages' additional actions, the actions and additional actions of widgets and
// fields; NeedAppearances becomes false once the appearance fix wrote the fields' appearances. Link
// annotations keep theirs, and so do pages under part 1.
TEST_F(PDFAClauseRules, FixRemovesAdditionalActionsAndWidgetActionsOfAnyType) {
    // A URI action is one that PDF/A allows by type. If the fix removes it, it does so because of
    // where it stands, which a removal by type would miss.
    const std::string uri = "<< /S /URI /URI (http://example.org/) >>";
    // What the appearance fix needs to draw the field's text: a default appearance naming /Helv
    // (size 0 lets the size be chosen to fit) and a resource dictionary that defines that font.
    const std::string helv =
        " /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    // before and after are findings of the check on the input and on the fixed file. fixed counts
    // messages for things removed or cleared, failures those for a NeedAppearances that had to
    // stay. The version decides about the page's actions: the same /AA on a page is removed under
    // part 2 and left under part 1, where it is no finding either.
    struct Case {
        const char* name;
        std::string catalog, page, widget, field, link, acroform;
        bool widgetAppearance;
        long version;
        size_t before, after, fixed, failures;
        bool linkKeepsAA, pageKeepsAA;
    } cases[] = {
        {"clean", "", "", "", "", "", "", true, kPDFA2, 0, 0, 0, 0, false, false},
        {"catalog-aa", "/AA << /WC " + uri + " >>", "", "", "", "", "", true, kPDFA1, 1, 0, 1, 0, false, false},
        {"page-aa-part2", "", "/AA << /O " + uri + " >>", "", "", "", "", true, kPDFA2, 1, 0, 1, 0, false, false},
        {"page-aa-part1", "", "/AA << /O " + uri + " >>", "", "", "", "", true, kPDFA1, 0, 0, 0, 0, false, true},
        {"widget-a-uri", "", "", "/A " + uri, "", "", "", true, kPDFA2, 1, 0, 1, 0, false, false},
        {"widget-aa-uri", "", "", "/AA << /K " + uri + " >>", "", "", "", true, kPDFA1, 1, 0, 1, 0, false, false},
        {"field-aa-uri", "", "", "", "/AA << /F " + uri + " >>", "", "", true, kPDFA2, 1, 0, 1, 0, false, false},
        {"link-aa-kept", "", "", "", "", "/AA << /E " + uri + " >>", "", true, kPDFA2, 0, 0, 0, 0, true, false},
        {"need-appearances", "", "", "", "", "", "/NeedAppearances true" + helv, true, kPDFA2, 1, 0, 1, 0, false, false},
        {"need-appearances-without-appearance", "", "", "", "", "", "/NeedAppearances true" + helv, false, kPDFA1, 1, 0,
         1, 0, false, false},
        // Without a font for the field's text its appearance cannot be written.
        {"need-appearances-without-font", "", "", "", "", "", "/NeedAppearances true", false, kPDFA1, 1, 1, 0, 1,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const int stream = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 10 10 re S");
        // Without an appearance of its own the widget depends on the appearance fix. With a font
        // it gets one and NeedAppearances can be cleared; without a font it stays bare and
        // NeedAppearances is kept.
        const std::string appearance =
            c.widgetAppearance ? " /AP << /N " + std::to_string(stream) + " 0 R >>" : std::string();
        const int widget = pdf.AddObject("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /F 4 /FT /Tx /T (w)" +
                                         appearance + " " + c.widget + " >>");
        const int field =
            pdf.AddObject("<< /T (group) /Kids [ " + std::to_string(widget) + " 0 R ] " + c.field + " >>");
        const int link = pdf.AddObject("<< /Type /Annot /Subtype /Link /Rect [20 20 30 30] /F 4 " + c.link + " >>");
        pdf.SetCatalogEntries(c.catalog + " /AcroForm << /Fields [ " + std::to_string(field) + " 0 R ] " + c.acroform +
                              " >>");
        pdf.AddPage(std::string(kPage) + " " + c.page + " /Annots [ " + std::to_string(widget) + " 0 R " +
                        std::to_string(link) + " 0 R ]",
                    "0 0 m 9 9 l S");
        const std::string in = Write(pdf, std::string(c.name) + ".pdf");
        EXPECT_EQ(Findings(in, new GOVCheckAdditionalActions(c.version)).size(), c.before);
        const std::string out = Path(std::string(c.name) + "-fixed.pdf");
        // The order of the two visitors matters. The appearances are written first, and the second
        // visitor then clears NeedAppearances, which it may do just when the fields have what a
        // reader needs to show them. In the reverse order the row without an appearance would meet
        // the second visitor while its field is still bare.
        const std::vector<int32_t> logged =
            IdsAfterSelectingAll(in,
                                 {Logging(new GOVChangeFieldAppearances), Logging(new GOVChangeAdditionalActions(c.version))},
                                 out);
        // std::count returns a signed number; the cast makes it the same type as the expected
        // counts, so the comparison does not mix signed and unsigned values.
        const auto count = [&](int32_t id) { return size_t(std::count(logged.begin(), logged.end(), id)); };
        // The two messages are added up because each row has at most one cause: an action removed
        // or a NeedAppearances cleared. A row that expects 1 therefore fails if the fix logs the
        // same removal twice.
        EXPECT_EQ(count(kStrArchiveActionRemoved) + count(kStrNeedAppearancesCleared), c.fixed);
        EXPECT_EQ(count(kStrNeedAppearancesKept), c.failures);
        // The lines below open the fixed file, so they are reached just by rows in which something
        // was changed.
        if (c.fixed == 0) continue;  // nothing changed: nothing written
        EXPECT_TRUE(QpdfCheck(out));
        EXPECT_EQ(Findings(out, new GOVCheckAdditionalActions(c.version)).size(), c.after);
        QPDF fixed;
        fixed.processFile(out.c_str());
        // The link is looked up by the number it had when the input was built, so this relies on
        // the fixed file keeping its object numbers.
        EXPECT_EQ(fixed.getObjectByID(link, 0).hasKey("/AA"), c.linkKeepsAA);
        QPDFObjectHandle firstPage = fixed.getAllPages().at(0);
        EXPECT_EQ(firstPage.hasKey("/AA"), c.pageKeepsAA);
    }
}

// ISO 19005-2 6.4.2: no /XFA in the interactive form, no /NeedsRendering in the catalog. The
// PDF/A-2 fix removes both where the document is drawn from its own pages; a document that
// asks to be drawn from its XFA data keeps them (a fix failure). PDF/A-1 has no such rule.
TEST_F(PDFAClauseRules, FixRemovesXFAWhereThePagesDrawTheForm) {
    // before and after count the findings of the XFA check, where /XFA and /NeedsRendering count
    // one each: a file with both gives 2, even if /NeedsRendering is false. removed and failures
    // count the messages of the fix. A true /NeedsRendering turns 2 removals into a single
    // failure, and both entries stay.
    struct Case {
        const char* name;
        std::string catalog, acroform;
        long version;
        size_t before, removed, failures, after;
    } cases[] = {
        {"no-xfa", "", "", kPDFA2, 0, 0, 0, 0},
        {"xfa", "", "/XFA (<xdp:xdp/>)", kPDFA2, 1, 1, 0, 0},
        {"xfa-needs-rendering-false", "/NeedsRendering false", "/XFA (<xdp:xdp/>)", kPDFA2, 2, 2, 0, 0},
        {"xfa-needs-rendering-true", "/NeedsRendering true", "/XFA (<xdp:xdp/>)", kPDFA2, 2, 0, 1, 2},
        {"xfa-part1", "", "/XFA (<xdp:xdp/>)", kPDFA1, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        // The widget has an appearance, so the page can show the field without the XFA data. That
        // is the condition for removing the data without losing what is seen.
        const int stream = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 10 10 re S");
        const int widget = pdf.AddObject("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /F 4 /FT /Tx /T (w) /AP << /N " +
                                         std::to_string(stream) + " 0 R >> >>");
        pdf.SetCatalogEntries(c.catalog + " /AcroForm << /Fields [ " + std::to_string(widget) + " 0 R ] " + c.acroform +
                              " >>");
        pdf.AddPage(std::string(kPage) + " /Annots [ " + std::to_string(widget) + " 0 R ]", "0 0 m 9 9 l S");
        const std::string in = Write(pdf, std::string(c.name) + ".pdf");
        // The check gets the same argument whatever the row's version is. That is why the part 1
        // row has 1 finding before, though the part 1 fix then removes nothing and logs no
        // failure.
        EXPECT_EQ(Findings(in, new GOVCheckXFAForm(true)).size(), c.before);
        const std::string out = Path(std::string(c.name) + "-fixed.pdf");
        // The XFA entries are handled by the same visitor that removes additional actions. The
        // files have no such actions, so what it changes here is the XFA data and /NeedsRendering.
        const std::vector<int32_t> logged =
            IdsAfterSelectingAll(in, {Logging(new GOVChangeAdditionalActions(c.version))}, out);
        EXPECT_EQ(size_t(std::count(logged.begin(), logged.end(), kStrXFARemoved)), c.removed);
        EXPECT_EQ(size_t(std::count(logged.begin(), logged.end(), kStrXFAKept)), c.failures);
        if (c.removed == 0) continue;  // nothing changed: nothing written
        EXPECT_TRUE(QpdfCheck(out));
        EXPECT_EQ(Findings(out, new GOVCheckXFAForm(true)).size(), c.after);
        // The form's field stays.
        const std::string json = RunTestCommand("qpdf --json=2 --json-key=acroform " + ShellQuote(out)).output;
        // Looks for the field's name in the text of qpdf's JSON, exactly as qpdf spaces it. It
        // guards against a fix that drops the whole form to be rid of the XFA entry.
        EXPECT_NE(json.find("\"fullname\": \"w\""), std::string::npos) << json;
    }
}

// Places one action on a link and asks, for each part, whether the check accepts it given that
// part's list of allowed types.
TEST_F(PDFAClauseRules, ActionTypesEachPartAllows) {
    // Each row holds the entries of an action dictionary. The two Named rows show that the type
    // alone does not decide: /NextPage passes and /Print does not. GoToE, which leads into an
    // embedded file, is allowed by part 2 alone.
    const struct Case {
        const char* action;
        bool part1, part2;  // allowed
    } cases[] = {
        {"/S /GoTo /D [ 3 0 R /Fit ]", true, true},
        {"/S /URI /URI (http://example.org/)", true, true},
        {"/S /Named /N /NextPage", true, true},
        {"/S /Named /N /Print", false, false},
        {"/S /Hide /T (a)", false, false},
        {"/S /GoToE /T << /R /C /N (a) >>", false, true},
        {"/S /SetState", false, false},
        {"/S /NOP", false, false},
        {"/S /Launch /F (a.exe)", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        PdfBuilder pdf;
        const int link =
            pdf.AddObject(std::string("<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /F 4 /A << ") + c.action + " >> >>");
        pdf.AddPage(std::string(kPage) + " /Annots [ " + std::to_string(link) + " 0 R ]", "0 0 5 5 re f");
        const std::string in = Write(pdf, "action.pdf");
        // Turns the part's list of allowed types into the table the visitor takes. It runs the
        // check anew on the same file, and no finding means the action is allowed.
        auto allowed = [&](bool part1) {
            GTable<GOActionTypes::Type> types;
            for (GOActionTypes::Type t : GOActionTypes::PDFAAllowed(part1)) types.Add(t);
            return Findings(in, new GOVCheckActions(types)).empty();
        };
        EXPECT_EQ(allowed(true), c.part1) << "PDF/A-1";
        EXPECT_EQ(allowed(false), c.part2) << "PDF/A-2";
    }
}

// Level u and a of a part need text that maps to Unicode (ISO 19005-1 6.3.8, ISO 19005-2
// 6.2.11.7.2). A level b check accepts a file claiming u or a (a file that conforms to a higher
// level conforms to the lower one) and so judges what the claim says: the Unicode rule holds
// for such a file, not for one that claims b.
// Separation arrays of one colorant name (also those in the /Colorants dictionaries of DeviceN
// spaces) have one alternate space and one tint transform (ISO 19005-2 6.2.4.4): the objects
// are compared, whether direct or indirect and however their streams are compressed, not
// what they compute; "All" and "None" are left out, and a DeviceN space's own tint transform
// is no Separation array.
TEST_F(PDFAClauseRules, SeparationsOfOneNameHaveOneAlternateAndTintTransform) {
    // The reference tint transform and the Separation array around it. Most rows pair this array
    // with a second one that changes a single thing, so a wrong result points at that thing.
    const std::string tint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.9 0] /N 1 >>";
    const std::string sep = "[/Separation /Gold /DeviceCMYK " + tint + "]";
    // A calculator function for the same mapping as the tint transform above. For the input 1 the
    // stack goes from 1 to "0 1", "0 0.2 1", "0 0.2 0.9 1" and ends as "0 0.2 0.9 0", the values
    // of /C1.
    const std::string postscript = "{ dup 0 mul exch dup 0.2 mul exch dup 0.9 mul exch 0 mul }";
    // compressBound gives the largest size the result can have, and the buffer is made that long.
    // compress2 then sets size to the length really written, and the string is cut to it; without
    // the cut the stream would carry zero bytes after its data.
    auto deflated = [](const std::string& data) {
        uLongf size = compressBound(uLong(data.size()));
        std::string out(size, '\0');
        compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()),
                  uLong(data.size()), 9);
        out.resize(size);
        return out;
    };
    // A page painting with the spaces /A and /B; "OBJ" in either names an indirect copy of
    // the tint transform, "PSPLAIN" and "PSFLATE" a PostScript tint transform stored plain or
    // deflated.
    auto page = [&](const std::string& a, const std::string& b) {
        // a and b are captured by value. The builder then works on copies of them, as captured
        // values are constant and the placeholders have to be replaced.
        return [=](PdfBuilder& pdf) {
            std::string spaces[2] = {a, b};
            for (std::string& space : spaces) {
                // Pairs a placeholder with a function that makes its object. The function runs
                // just when the word is found, so a file has no objects its spaces do not use. If
                // both spaces named the same word, each would get an object of its own.
                const std::pair<const char*, std::function<int()>> refs[] = {
                    {"OBJ", [&] { return pdf.AddObject(tint); }},
                    {"PSPLAIN",
                     [&] {
                         return pdf.AddStream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]", postscript);
                     }},
                    {"PSFLATE",
                     [&] {
                         return pdf.AddStream(
                             "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /Filter /FlateDecode",
                             deflated(postscript));
                     }},
                };
                // DNTINT is the tint transform of the DeviceN space. It takes two inputs, one per
                // colorant, which is why its /Domain has two pairs.
                const std::pair<const char*, std::function<int()>> more[] = {
                    {"DNTINT",
                     [&] {
                         // The function drops both inputs and returns black. It differs plainly
                         // from the Gold transform, so comparing it with a Separation array by
                         // mistake would show up as a finding.
                         return pdf.AddStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]",
                                              "{ pop pop 0 0 0 1 }");
                     }},
                };
                for (const auto& ref : more)
                    if (const size_t at = space.find(ref.first); at != std::string::npos)
                        space.replace(at, std::strlen(ref.first), std::to_string(ref.second()) + " 0 R");
                for (const auto& ref : refs)
                    if (const size_t at = space.find(ref.first); at != std::string::npos)
                        space.replace(at, std::strlen(ref.first), std::to_string(ref.second()) + " 0 R");
            }
            // Both spaces are selected and painted with, so both are in use. A DeviceN space of
            // two colorants needs two values for its colour and a Separation one, so the operands
            // follow the kind of space b is.
            pdf.AddPage(std::string(kPage) + " /Resources << /ColorSpace << /A " + spaces[0] + " /B " + spaces[1] +
                            " >> >>",
                        std::string("/A cs 1 sc 0 0 10 10 re f /B cs ") +
                            (b.find("DeviceN") != std::string::npos ? "1 1" : "1") + " sc 20 0 10 10 re f");
        };
    };
    // Builds a DeviceN space of Gold and Cyan whose /Colorants dictionary describes Gold by the
    // given Separation array. That array is compared with the page's own Gold space.
    auto deviceN = [&](const std::string& colorant) {
        return "[/DeviceN [/Gold /Cyan] /DeviceCMYK DNTINT << /Colorants << /Gold " + colorant + " >> >>]";
    };
    // found says whether the two descriptions of a name differ. Key order, 1 against 1.0, indirect
    // objects and stream compression must not count. An added /Range does count although the
    // colours stay the same, and so does 0.21 in place of 0.2.
    const struct {
        const char* name;
        std::function<void(PdfBuilder&)> build;
        bool found;
    } cases[] = {
        {"one array twice", page(sep, sep), false},
        {"direct and indirect tint transform", page(sep, "[/Separation /Gold /DeviceCMYK OBJ]"), false},
        {"1 and 1.0", page(sep, "[/Separation /Gold /DeviceCMYK << /N 1.0 /C1 [0 0.2 0.9 0.0] /FunctionType 2 "
                                 "/Domain [0 1.0] /C0 [0 0 0 0] >>]"),
         false},
        {"a stream plain and deflated", page("[/Separation /Gold /DeviceCMYK PSPLAIN]",
                                             "[/Separation /Gold /DeviceCMYK PSFLATE]"),
         false},
        {"the same colour by another tint transform",
         page(sep, "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /C0 "
                   "[0 0 0 0] /C1 [0 0.2 0.9 0] /N 1 >>]"),
         true},
        {"a slightly other colour", page(sep, "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 "
                                               "[0 0 0 0] /C1 [0 0.21 0.9 0] /N 1 >>]"),
         true},
        {"another alternate space", page(sep, "[/Separation /Gold /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 "
                                               "[1 1 1] /C1 [1 0.8 0.1] /N 1 >>]"),
         true},
        {"other names", page(sep, "[/Separation /Silver /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] "
                                   "/C1 [0.7 0.7 0.7] /N 1 >>]"),
         false},
        {"All left out", page("[/Separation /All /DeviceCMYK " + tint + "]",
                              "[/Separation /All /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>]"),
         false},
        {"a Colorants entry that agrees", page(sep, deviceN(sep)), false},
        {"a Colorants entry that differs",
         page(sep, deviceN("[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 "
                           "[0.5 0.2 0.9 0] /N 1 >>]")),
         true},
        {"a DeviceN space's own tint transform", page(sep, "[/DeviceN [/Gold /Cyan] /DeviceCMYK DNTINT]"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        c.build(pdf);
        const std::vector<int32_t> ids =
            Findings(Write(pdf, std::string("separations-") + c.name + ".pdf"), GOVCheckSpotAmbiguity::GetSpotEquivalenceCheck());
        // The message is expected once for the file, although two arrays are involved in each
        // difference.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), int32_t(kStrSpotSeparationsDiffer)), c.found ? 1 : 0)
            << ::testing::PrintToString(ids);
    }
}

// Shows text in a font that gives no way to Unicode, under different claims in the metadata, and
// looks for the message about missing Unicode. The version the check is run for and the claim in
// the file together decide whether the rule applies.
TEST_F(PDFAClauseRules, ClaimedUnicodeLevelIsJudgedByTheLevelBCheck) {
    // The claim counts if it is for the part being checked: 2U is ignored by the part 1 check. The
    // letter's case counts too, so "u" is no claim of level u. In the last row the check itself is
    // for level u, and then the rule holds although the file claims b.
    const struct Case {
        const char* name;
        const char* part;
        const char* conformance;  // empty: no XMP
        bool toUnicode;
        long version;
        bool reported;
    } cases[] = {
        {"2b-claims-b", "2", "B", false, kPDFA2, false},
        {"2b-claims-u", "2", "U", false, kPDFA2, true},
        {"2b-claims-a", "2", "A", false, kPDFA2, true},
        {"2b-claims-u-mapped", "2", "U", true, kPDFA2, false},
        {"2b-no-claim", "", "", false, kPDFA2, false},
        {"2b-claims-lower-case-u", "2", "u", false, kPDFA2, false},
        {"1b-claims-a", "1", "A", false, kPDFA1, true},
        {"1b-claims-b", "1", "B", false, kPDFA1, false},
        {"1b-claims-2u", "2", "U", false, kPDFA1, false},
        {"2u-claims-b", "2", "B", false, GOPDFXSupport::kPDFA2u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const int proc = pdf.AddStream("", "600 0 0 0 600 600 d1 0 0 600 600 re f");
        std::string unicode;
        // The map gives the one code used, <41>, the character U+0041. It is the difference
        // between the row that is reported for a claim of u and the one that is not.
        if (c.toUnicode)
            unicode = " /ToUnicode " +
                      std::to_string(pdf.AddStream(
                          "",
                          "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /U def "
                          "1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar <41> <0041> endbfchar "
                          "endcmap CMapName currentdict /CMap defineresource pop end end")) +
                      " 0 R";
        // The glyph is called g1, which is no standard glyph name, and the font is a Type 3 font
        // with its own encoding. So the name does not lead to a character either, and without a
        // /ToUnicode map the text has no Unicode value.
        const int font = pdf.AddObject(
            "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 600 600] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << "
            "/g1 " +
            std::to_string(proc) +
            " 0 R >> /Encoding << /Type /Encoding /Differences [65 /g1] >> /FirstChar 65 /LastChar 65 /Widths [600]" +
            unicode + " >>");
        // An empty part leaves out the metadata stream altogether, so the file makes no claim at
        // all.
        if (*c.part) {
            const std::string xmp =
                "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
                "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" pdfaid:part=\"" +
                std::string(c.part) + "\" pdfaid:conformance=\"" + c.conformance +
                "\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
            pdf.SetCatalogEntries("/Metadata " + std::to_string(pdf.AddStream("/Type /Metadata /Subtype /XML", xmp)) +
                                  " 0 R");
        }
        pdf.AddPage(std::string(kPage) + " /Resources << /Font << /T3 " + std::to_string(font) + " 0 R >> >>",
                    "BT /T3 20 Tf 10 10 Td (AA) Tj ET");
        const std::vector<int32_t> ids =
            Findings(Write(pdf, std::string(c.name) + ".pdf"), new GOVCheckFontToUnicode(c.version));
        // Asks whether the message appears, not how often; the text shows the same code twice.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), int32_t(kStrUnicodeMissing)) > 0, c.reported)
            << ::testing::PrintToString(ids);
    }
}

// Actions are judged in what the document uses: a link object that no page refers to (left
// behind by an editor, or by a fix that took the annotation off its page) performs nothing.
TEST_F(PDFAClauseRules, ActionsOfObjectsNothingRefersToAreNotJudged) {
    // In both rows the file contains the same link object with a JavaScript action, which both
    // parts forbid. Just the page's /Annots entry differs, so a finding in the second row would
    // mean that unused objects are judged.
    const struct Case {
        const char* name;
        bool onPage;
        size_t findings;
    } cases[] = {{"link-on-page", true, 1}, {"link-nothing-refers-to", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const int link = pdf.AddObject(
            "<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /F 4 /A << /S /JavaScript /JS (app.alert(1)) >> >>");
        // Without the /Annots entry nothing in the file refers to the link, but the object is
        // still written.
        pdf.AddPage(std::string(kPage) + (c.onPage ? " /Annots [ " + std::to_string(link) + " 0 R ]" : std::string()),
                    "0 0 5 5 re f");
        const std::string in = Write(pdf, std::string(c.name) + ".pdf");
        for (bool part1 : {true, false}) {
            GTable<GOActionTypes::Type> allowed;
            for (GOActionTypes::Type t : GOActionTypes::PDFAAllowed(part1)) allowed.Add(t);
            EXPECT_EQ(Findings(in, new GOVCheckActions(allowed)).size(), c.findings) << part1;
        }
        // The JavaScript check has to agree with the check of action types on what is in use, or
        // the same file would pass one and fail the other.
        EXPECT_EQ(Findings(in, new GOVCheckJavascript).size(), c.findings);
        // The removals log only what the saved file loses.
        GSet<GOActionTypes::Type> forbidden(GDictUtil::GetAllocation(5));
        for (GOActionTypes::Type t : GOActionTypes::PDFAForbidden(false)) forbidden.AddItem(t);
        // No output path is given, so the log is what is compared. It has to match the finding
        // count: a message about an object nothing refers to would report a removal nobody can see
        // in the saved file.
        EXPECT_EQ(IdsAfterSelectingAll(in, {Logging(new GOVChangeRemoveActions(forbidden))}).size(), c.findings);
        EXPECT_EQ(IdsAfterSelectingAll(in, {Logging(new GOVChangeRemoveJavascript)}).size(), c.findings);
    }
}

// Optional content and embedded files -------------------------------------------------------------

// ISO 19005-2 6.9: every configuration, the default and those of /Configs, has a name that no
// other configuration of the file has; the fix renames the later ones.
TEST_F(PDFAClauseRules, OptionalContentConfigurationsHaveNamesOfTheirOwn) {
    // others are the names in /Configs, in file order. findings counts repeated names: one for a
    // configuration named like the default, and one for two others that share a name, where the
    // first use of a name is not counted.
    const struct Case {
        const char* name;
        const char* defaultName;
        std::vector<const char*> others;
        size_t findings;
    } cases[] = {
        {"names-apart", "Default", {"Print", "Screen"}, 0},
        {"other-named-as-default", "Default", {"Default"}, 1},
        {"others-named-alike", "Default", {"Print", "Print"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const int group = pdf.AddObject("<< /Type /OCG /Name (Layer) >>");
        const std::string ref = std::to_string(group) + " 0 R";
        std::string configs;
        // Appends one configuration per name. The names are written as they are, also where they
        // repeat, as that is what the rows test.
        for (const char* other : c.others)
            configs += std::string("<< /Name (") + other + ") /Order [ " + ref + " ] >> ";
        pdf.SetCatalogEntries("/OCProperties << /OCGs [ " + ref + " ] /D << /Name (" + c.defaultName + ") /Order [ " +
                              ref + " ] >> /Configs [ " + configs + "] >>");
        // The page's content is marked as belonging to the layer, so the optional content group is
        // in use and not just declared in the catalog.
        pdf.AddPage(std::string(kPage) + " /Resources << /Properties << /L " + ref + " >> >>",
                    "/OC /L BDC 0 0 5 5 re f EMC");
        const std::string in = Write(pdf, std::string(c.name) + ".pdf");
        // Counts the one message about configuration names, so other findings the visitor may log
        // about the optional content do not disturb the numbers.
        auto named = [&](const std::string& path) {
            const auto ids = Findings(path, new GOVCheckOptionalContent(120L));
            return size_t(std::count(ids.begin(), ids.end(), int32_t(kStrOCConfigName)));
        };
        EXPECT_EQ(named(in), c.findings);
        const std::string out = Path(std::string(c.name) + "-fixed.pdf");
        // The fix also runs on the row whose names are already apart, and the lines below read its
        // output in that row too. The fixed file must be valid and free of repeated names whatever
        // the input was.
        IdsAfterSelectingAll(in, {Logging(new GOVChangeOptionalContent(15))}, out);
        EXPECT_TRUE(QpdfCheck(out));
        EXPECT_EQ(named(out), 0u);
    }
}

// ISO 19005-2 6.8: an embedded file is itself a PDF/A-1 or PDF/A-2 file; its file
// specification dictionary holds /F and /UF.
TEST_F(PDFAClauseRules, EmbeddedFilesArePDFAFilesOfPart1Or2) {
    // Builds the file to embed and returns its bytes. The part number is the one thing that
    // changes between the claims, so a different result for 1, 2 and 3 can come from the claim
    // alone. An empty part gives a PDF without metadata, hence without a claim.
    auto pdfWithXmp = [](const std::string& part) {
        PdfBuilder inner;
        if (!part.empty()) {
            const std::string xmp =
                "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
                "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" pdfaid:part=\"" +
                part + "\" pdfaid:conformance=\"B\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
            const int metadata = inner.AddStream("/Type /Metadata /Subtype /XML", xmp);
            inner.SetCatalogEntries("/Metadata " + std::to_string(metadata) + " 0 R");
        }
        inner.AddPage(kPage, "0 0 5 5 re f");
        return inner.Build();
    };
    // The first five rows vary the embedded bytes with both name keys present. The last one takes
    // bytes that pass and leaves out /UF, so each row has one cause for its finding at most.
    const struct Case {
        const char* name;
        std::string bytes;
        const char* keys;
        std::vector<int32_t> expected;
    } cases[] = {
        {"embedded-pdfa1", pdfWithXmp("1"), "/F (a.pdf) /UF (a.pdf)", {}},
        {"embedded-pdfa2", pdfWithXmp("2"), "/F (a.pdf) /UF (a.pdf)", {}},
        {"embedded-pdfa3", pdfWithXmp("3"), "/F (a.pdf) /UF (a.pdf)", {kStrEmbeddedFileNotPDFA}},
        {"embedded-plain-pdf", pdfWithXmp(""), "/F (a.pdf) /UF (a.pdf)", {kStrEmbeddedFileNotPDFA}},
        {"embedded-text", "plain text\n", "/F (a.txt) /UF (a.txt)", {kStrEmbeddedFileNotPDFA}},
        {"embedded-pdfa1-without-uf", pdfWithXmp("1"), "/F (a.pdf)", {kStrFileSpecKeysMissing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        // The bytes are stored as a stream, which the file specification refers to through /EF;
        // the name tree in the catalog then leads to the specification. Each link of that chain is
        // needed for the file to count as embedded.
        const int data = pdf.AddStream("/Type /EmbeddedFile", c.bytes);
        const int spec = pdf.AddObject(std::string("<< /Type /Filespec ") + c.keys + " /EF << /F " +
                                       std::to_string(data) + " 0 R >> >>");
        pdf.SetCatalogEntries("/Names << /EmbeddedFiles << /Names [ (a) " + std::to_string(spec) + " 0 R ] >> >>");
        pdf.AddPage(kPage, "0 0 5 5 re f");
        EXPECT_EQ(Findings(Write(pdf, std::string(c.name) + ".pdf"), new GOVCheckFileSpecKeys), c.expected);
    }
}

// Output intent --------------------------------------------------------------------------------

TEST_F(PDFAClauseRules, AnEmptyOutputConditionIdentifierIsOneUnderPDFA) {
    // An empty string and a missing entry are told apart for PDF/A: the first passes and the
    // second is reported. For PDF/X the empty string is reported as well.
    const struct Case {
        const char* name;
        const char* identifier;  // the entry
        long version;            // the parent rules (PDF/A-2) or a PDF/X version
        bool reported;
    } cases[] = {
        {"pdfa-empty", "/OutputConditionIdentifier ()", GOPDFXSupport::kPDFAPart2Rules, false},
        {"pdfa-missing", "", GOPDFXSupport::kPDFAPart2Rules, true},
        {"pdfx-empty", "/OutputConditionIdentifier ()", GOPDFXSupport::kPDFX4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        // The kind of version decides the subtype of the output intent, as the two standards each
        // look for their own: /GTS_PDFA1 or /GTS_PDFX.
        const bool pdfa = GOPDFXSupport::IsPDFA(c.version);
        pdf.SetCatalogEntries(std::string("/OutputIntents [ << /Type /OutputIntent /S ") +
                              (pdfa ? "/GTS_PDFA1" : "/GTS_PDFX") + " " + c.identifier + " >> ]");
        pdf.AddPage(kPage, "0 0 5 5 re f");
        const auto ids = Findings(Write(pdf, std::string(c.name) + ".pdf"),
                                  new GOVCheckPDFXOutputIntent(c.version, false, false, GString(), GString(),
                                                               GString(), nullptr));
        // The intent has neither a profile nor a registry name, so other messages may come with
        // it. Just the presence of this one is compared.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), int32_t(kStrNoConditionIdentifier)) > 0, c.reported);
    }
}

// Fonts ----------------------------------------------------------------------------------------

// A Type 3 font whose glyph "a" (code 97) is 500 units wide by its d0; /Widths says width.
std::function<void(PdfBuilder&)> Type3Text(int width, int renderMode) {
    // The /a procedure sets its own width with d0, so a width of 500 agrees with it and 600 does
    // not. The text uses the glyph twice, and renderMode 3 makes it invisible.
    return [width, renderMode](PdfBuilder& pdf) {
        const int proc = pdf.AddStream("", "500 0 d0 0 0 400 400 re f");
        const int font = pdf.AddObject(
            "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 500] /FontMatrix [0.001 0 0 0.001 0 0] "
            "/CharProcs << /a " +
            std::to_string(proc) + " 0 R >> /Encoding << /Type /Encoding /Differences [ 97 /a ] >> /FirstChar 97 "
            "/LastChar 97 /Widths [ " +
            std::to_string(width) + " ] /Resources << >> >>");
        pdf.AddPage(std::string(kPage) + " /Resources << /Font << /T3 " + std::to_string(font) + " 0 R >> >>",
                    "BT /T3 12 Tf " + std::to_string(renderMode) + " Tr 10 10 Td (aa) Tj ET");
    };
}

// Embedded fonts define every glyph the content draws (ISO 19005-1 6.3.5, ISO 19005-2
// 6.2.11.4.1): a code of a non-symbolic TrueType font reaches its glyph through the name its
// encoding gives it (ISO 32000-1 9.6.6.4). A code that reaches no glyph of the program (é,
// which the program has not), or whose name is neither a standard name nor one of the
// program's, is a missing glyph, not a wrong width, even where a reader would take a glyph
// by the code's byte; text that is not drawn (rendering mode 3) needs no glyph.
TEST_F(PDFAClauseRules, AGlyphMissingFromAnEmbeddedTrueTypeProgram) {
    // missing is how often the message is expected. \351 is octal for 233, which is é in
    // WinAnsiEncoding. In the row with /Differences [65 /B] the code 65 must lead to the glyph B
    // by its name, and a check that looked for the byte 65 instead would find A. With /nosuchglyph
    // the same code has a name that leads nowhere, which is one missing glyph even though the
    // program has an A.
    const struct Case {
        const char* name;
        const char* encoding;
        const char* content;
        size_t missing;
    } cases[] = {
        {"truetype-glyphs-present", "/WinAnsiEncoding", "BT /F1 20 Tf 10 10 Td (Hi) Tj ET", 0},
        {"truetype-glyph-missing", "/WinAnsiEncoding", "BT /F1 20 Tf 10 10 Td (Hi\\351) Tj ET", 1},
        {"truetype-glyph-missing-not-drawn", "/WinAnsiEncoding", "BT /F1 20 Tf 10 10 Td (Hi) Tj 3 Tr (\\351) Tj ET",
         0},
        {"truetype-standard-name-of-another-glyph",
         "<< /BaseEncoding /WinAnsiEncoding /Differences [65 /B] >>", "BT /F1 20 Tf 10 10 Td (A) Tj ET", 0},
        {"truetype-name-the-program-lacks",
         "<< /BaseEncoding /WinAnsiEncoding /Differences [65 /nosuchglyph] >>", "BT /F1 20 Tf 10 10 Td (A) Tj ET",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const std::string program = TrueTypeBuilder("Test").Build();
        // /Length1 is the length of the font program before any compression; the program is stored
        // as it is, so it is simply the size of the data.
        const int file = pdf.AddStream("/Length1 " + std::to_string(program.size()), program);
        std::string widths;
        // Writes one width for each code from 32 to 255, matching /FirstChar and /LastChar below.
        // The width agrees with the glyphs the builder makes, so the width check has nothing to
        // report for glyphs that exist.
        for (int code = 32; code <= 255; ++code) widths += " 600";
        // /Flags 32 marks the font as non-symbolic. That makes the encoding's glyph names the way
        // from a code to its glyph, which is the path these rows test.
        const int font = pdf.AddObject(
            "<< /Type /Font /Subtype /TrueType /BaseFont /Test /Encoding " + std::string(c.encoding) +
            " /FirstChar 32 /LastChar 255 /Widths [" + widths +
            "] /FontDescriptor << /Type /FontDescriptor /FontName /Test /Flags 32 /FontBBox [0 -200 1000 800] "
            "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 " +
            std::to_string(file) + " 0 R >> >>");
        pdf.AddPage(std::string(kPage) + " /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                    c.content);
        const std::string in = Write(pdf, std::string(c.name) + ".pdf");
        const std::vector<int32_t> missing = Findings(in, new GOVCheckMissingCharacters(false, true));
        EXPECT_EQ(std::count(missing.begin(), missing.end(), int32_t(kStrFontMissingCharacters)), long(c.missing))
            << ::testing::PrintToString(missing);
        // Must hold in each row, also in those with a missing glyph: a code without a glyph has no
        // width to compare, and reporting it here too would name one defect twice.
        EXPECT_EQ(Findings(in, new GOVCheckFontWidths), std::vector<int32_t>{});
    }
}

// Compares the width a glyph procedure sets with the one in /Widths. 600 against 500 is reported
// once, although the text shows the glyph twice, and is not reported when the text is drawn with
// rendering mode 3.
TEST_F(PDFAClauseRules, Type3GlyphWidthsAndTextNotRendered) {
    const struct Case {
        const char* name;
        int width, renderMode;
        std::vector<int32_t> expected;
    } cases[] = {
        {"type3-consistent", 500, 0, {}},
        {"type3-inconsistent", 600, 0, {kStrFontWidthsDiffer}},
        {"type3-inconsistent-not-rendered", 600, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        Type3Text(c.width, c.renderMode)(pdf);
        EXPECT_EQ(Findings(Write(pdf, std::string(c.name) + ".pdf"), new GOVCheckFontWidths), c.expected);
    }
}

// The widths are corrected towards the glyph procedure: /Widths changes from 600 to 500 and the
// drawing stays as it is. A font that already agrees gives no message.
TEST_F(PDFAClauseRules, Type3GlyphWidthsAreWrittenFromTheGlyphProcedures) {
    const struct Case {
        const char* name;
        int width;
        size_t written;
    } cases[] = {{"type3-fix-consistent", 500, 0}, {"type3-fix-inconsistent", 600, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        Type3Text(c.width, 0)(pdf);
        const std::string in = Write(pdf, std::string(c.name) + ".pdf");
        const std::string out = Path(std::string(c.name) + "-fixed.pdf");
        // Each message logged stands for a change, so the count also tells whether there is an
        // output file to read afterwards.
        EXPECT_EQ(IdsAfterSelectingAll(in, {Logging(new GOVChangeFontWidths)}, out).size(), c.written);
        if (c.written == 0) continue;
        EXPECT_TRUE(QpdfCheck(out));
        EXPECT_EQ(Findings(out, new GOVCheckFontWidths), std::vector<int32_t>{});
    }
}

// A font's glyph list is judged where the font is used for rendering: a /CharSet that leaves
// out a glyph of the program is reported for filled text, not for text drawn with rendering
// mode 3 only.
TEST_F(PDFAClauseRules, CharSetOfAFontNotUsedForRenderingIsNotJudged) {
    const std::string ps = Path("charset.ps");
    ASSERT_TRUE(PdfBuilder::WriteFile(
        ps, "%!PS\n/Helvetica findfont 24 scalefont setfont 72 500 moveto (Hello) show showpage\n"));
    const std::string gs = Path("charset-gs.pdf");
    // Ghostscript embeds a subset of the font and writes its /CharSet, which gives the test a real
    // Type 1 program and glyph list to alter. The run has to succeed, because each row starts from
    // its file.
    ASSERT_EQ(RunTestCommand("gs -q -dPDFA=1 -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -dPDFACompatibilityPolicy=1 -o " +
                             ShellQuote(gs) + " " + ShellQuote(ps) + " 2>&1")
                  .exitCode,
              0);
    // A row can spoil the list of glyphs and make the text invisible independently. The last two
    // rows have the same incomplete list and differ just in whether the text is rendered.
    const struct Case {
        const char* name;
        bool dropGlyph;  // the /CharSet leaves out /H
        bool invisible;  // the text is drawn with rendering mode 3
        size_t expected;
    } cases[] = {
        {"charset-complete", false, false, 0},
        {"charset-incomplete", true, false, 1},
        {"charset-incomplete-not-rendered", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is opened anew for each row because the changes below are made to the loaded
        // document and must not reach the next row.
        QPDF q;
        q.processFile(gs.c_str());
        for (QPDFObjectHandle object : q.getAllObjects()) {
            // The font descriptor is found by its /CharSet entry among all objects. The test for a
            // dictionary comes first, since asking another kind of object for a key is not valid.
            if (c.dropGlyph && object.isDictionary() && object.getKey("/CharSet").isString()) {
                std::string names = object.getKey("/CharSet").getStringValue();
                // The list is one string of names each starting with a slash, so erasing two
                // characters drops one name: "/H/e/l/o" becomes "/e/l/o". The H is in the font
                // program because the text begins with it.
                const size_t at = names.find("/H");
                ASSERT_NE(at, std::string::npos) << names;
                names.erase(at, 2);
                object.replaceKey("/CharSet", QPDFObjectHandle::newString(names));
            }
        }
        if (c.invisible) {
            QPDFObjectHandle page = q.getAllPages().front();
            QPDFObjectHandle contents = page.getKey("/Contents");
            // A page's content may be one stream or an array of them; in the second case the first
            // stream is changed.
            if (contents.isArray()) contents = contents.getArrayItem(0);
            std::shared_ptr<Buffer> data = contents.getStreamData();
            std::string text(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            // Puts "3 Tr" after each BT, so the text of each text object becomes invisible. The
            // inserted text is 5 characters long and BT is 2, so continuing at at + 8 passes both
            // and the same BT is not found again.
            for (size_t at = text.find("BT"); at != std::string::npos; at = text.find("BT", at + 8))
                text.insert(at + 2, "\n3 Tr");
            // The data read above is decoded, so the stream is replaced with null for filter and
            // parameters. Keeping the old filter would make readers try to decompress plain text.
            contents.replaceStreamData(text, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        }
        const std::string out = Path(std::string(c.name) + ".pdf");
        QPDFWriter w(q, out.c_str());
        w.write();
        const auto ids = Findings(out, new GOVCheckGlyphSet(kPDFA1));
        EXPECT_EQ(size_t(std::count(ids.begin(), ids.end(), int32_t(kStrCharSetIncomplete))), c.expected);
    }
}

// Pairs one embedded CMap with CIDFonts whose character collection agrees with it, has a lower
// supplement, or is a different one. Part 1 compares registry and ordering; part 2 also asks that
// the font's supplement is not below the CMap's.
TEST_F(PDFAClauseRules, CIDFontSupplementIsComparedUnderPart2Only) {
    // An embedded CMap of Adobe-Japan1 supplement 6 over a CIDFont of supplement 2 (same
    // registry and ordering); and one of another ordering, which no part allows.
    const struct Case {
        const char* name;
        const char* fontOrdering;
        int fontSupplement;
        size_t part1, part2;
    } cases[] = {
        {"same-supplement", "Japan1", 6, 0, 0},
        {"lower-supplement", "Japan1", 2, 0, 1},
        {"other-ordering", "GB1", 6, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        // The collection is stated twice, inside the CMap program and in the stream's dictionary
        // below. The two have to be kept the same, or the file would have a second defect. The
        // range maps each code to itself, so <0041> is CID 65.
        const std::string cmapData =
            "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> def\n"
            "/CMapName /Test-H def /CMapType 1 def /WMode 0 def\n"
            "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
            "1 begincidrange <0000> <FFFF> 0 endcidrange\n"
            "endcmap CMapName currentdict /CMap defineresource pop end end\n";
        const int cmap = pdf.AddStream(
            "/Type /CMap /CMapName /Test-H /WMode 0 /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) "
            "/Supplement 6 >>",
            cmapData);
        const int descriptor = pdf.AddObject(
            "<< /Type /FontDescriptor /FontName /KozMinPro-Regular /Flags 4 /FontBBox [0 0 1000 1000] "
            "/ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>");
        // Just the ordering and the supplement come from the row. The registry is the same in
        // each, so a finding is due to one of those two values.
        const int cidFont = pdf.AddObject(
            std::string("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /KozMinPro-Regular /CIDSystemInfo << "
                        "/Registry (Adobe) /Ordering (") +
            c.fontOrdering + ") /Supplement " + std::to_string(c.fontSupplement) + " >> /FontDescriptor " +
            std::to_string(descriptor) + " 0 R /DW 1000 >>");
        const int font = pdf.AddObject("<< /Type /Font /Subtype /Type0 /BaseFont /KozMinPro-Regular /Encoding " +
                                       std::to_string(cmap) + " 0 R /DescendantFonts [ " + std::to_string(cidFont) +
                                       " 0 R ] >>");
        pdf.AddPage(std::string(kPage) + " /Resources << /Font << /J " + std::to_string(font) + " 0 R >> >>",
                    "BT /J 12 Tf 10 10 Td <0041> Tj ET");
        const std::string in = Write(pdf, std::string(c.name) + ".pdf");
        auto collection = [&](long version) {
            // Counts the one message about collections. The font descriptor has no font file, and
            // whatever else the visitor may say about the font is left out.
            const auto ids = Findings(in, new GOVCheckType0CMap(GOVCheckType0CMap::kPurposePDFA, version));
            return size_t(std::count(ids.begin(), ids.end(), int32_t(kStrCMapCollection)));
        };
        EXPECT_EQ(collection(kPDFA1), c.part1) << "PDF/A-1";
        EXPECT_EQ(collection(kPDFA2), c.part2) << "PDF/A-2";
    }
}

// Files ghostscript writes as PDF/A-1b and PDF/A-2b (text in Type 1 and Type 3 fonts, an
// image, a nested graphic state, a link, two pages) break none of these rules.
TEST_F(PDFAClauseRules, GhostscriptArchiveFilesPassTheseRules) {
    // The program draws something for each kind of rule run below. Its Type 3 font sets the width
    // 600 for the one glyph it has, the square at code 65, so "AAA" shows three of them. The link
    // is given /F 4, as both parts want the print flag.
    const std::string ps = Path("varied.ps");
    ASSERT_TRUE(PdfBuilder::WriteFile(
        ps,
        "%!PS\n"
        "/T3 10 dict def T3 begin /FontType 3 def /FontMatrix [0.001 0 0 0.001 0 0] def\n"
        "/FontBBox [0 0 600 600] def /Encoding 256 array def 0 1 255 {Encoding exch /.notdef put} for\n"
        "Encoding 65 /sq put /BuildChar { pop 600 0 0 0 600 600 setcachedevice 0 0 600 600 rectfill } def end\n"
        "/Boxy T3 definefont pop\n"
        "gsave 0.2 0.4 0.6 setrgbcolor 72 600 200 100 rectfill grestore\n"
        "/Helvetica findfont 24 scalefont setfont 72 500 moveto (Hello PDF/A) show\n"
        "/Times-Roman findfont 18 scalefont setfont 72 450 moveto (Times text, 123) show\n"
        "/Boxy findfont 20 scalefont setfont 72 400 moveto (AAA) show\n"
        "gsave 72 200 translate 100 100 scale 8 8 8 [8 0 0 8 0 0] {<00ff00ff00ff00ff>} false 3 colorimage grestore\n"
        "[ /Rect [72 72 200 100] /F 4 /Action << /Subtype /URI /URI (http://example.org/) >> /Subtype /Link "
        "/ANN pdfmark\n"
        "showpage\n"
        "/Courier findfont 12 scalefont setfont 72 700 moveto (second page) show\n"
        "0 0 1 setrgbcolor 3 setlinewidth 50 50 moveto 500 500 lineto stroke showpage\n"));
    // One PostScript file is converted once per part, and each output is judged by the rules of
    // the part it was made for.
    for (long version : {kPDFA1, kPDFA2}) {
        const bool part1 = version == kPDFA1;
        SCOPED_TRACE(part1 ? "PDF/A-1b" : "PDF/A-2b");
        const std::string out = Path(part1 ? "gs-pdfa1.pdf" : "gs-pdfa2.pdf");
        // The colours are converted to RGB so that the whole file uses one kind of device colour.
        // A failed conversion ends the test, as there would be no file to judge.
        ASSERT_EQ(RunTestCommand(std::string("gs -q -dPDFA=") + (part1 ? "1" : "2") +
                                 " -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sColorConversionStrategy=RGB "
                                 "-dPDFACompatibilityPolicy=1 -o " +
                                 ShellQuote(out) + " " + ShellQuote(ps) + " 2>&1")
                      .exitCode,
                  0);
        GTable<GOActionTypes::Type> allowed;
        for (GOActionTypes::Type t : GOActionTypes::PDFAAllowed(part1)) allowed.Add(t);
        // These are checks against false findings. Comparing with an empty list instead of testing
        // for emptiness makes a failure print the ids that were logged.
        EXPECT_EQ(Findings(out, new GOVCheckPDFAContentRules(version)), std::vector<int32_t>{});
        EXPECT_EQ(Findings(out, new GOVCheckFontWidths), std::vector<int32_t>{});
        EXPECT_EQ(Findings(out, new GOVCheckGlyphSet(version)), std::vector<int32_t>{});
        EXPECT_EQ(Findings(out, new GOVCheckType0CMap(GOVCheckType0CMap::kPurposePDFA, version)),
                  std::vector<int32_t>{});
        EXPECT_EQ(Findings(out, new GOVCheckPS), std::vector<int32_t>{});
        EXPECT_EQ(Findings(out, new GOVCheckActions(allowed)), std::vector<int32_t>{});
        EXPECT_EQ(Findings(out, new GOVCheckAdditionalActions(version)), std::vector<int32_t>{});
        EXPECT_EQ(Findings(out, new GOVCheckAppearances(version)), std::vector<int32_t>{});
        EXPECT_EQ(Findings(out, new GOVCheckAnnotationType(part1 ? kGOVAnnotForbiddenPDFA1 : kGOVAnnotForbiddenPDFA2)),
                  std::vector<int32_t>{});
    }
}

// The content-stream rules read content with the object model's tokeniser; what they find in a
// stream must be what the PDF library's own parser finds in it (operators not defined, limits
// exceeded, named resources), also for content the tokeniser finds damaged.
namespace content_judgement {

// What one content stream must be judged as. undefined and limits are compared as ordered lists of
// texts, and namesResources says whether the content uses a resource by name. Left at its defaults
// it describes content with nothing to report.
struct Expected {
    std::vector<std::string> undefined;
    std::vector<std::string> limits;
    bool namesResources = false;
};

std::string Repeat(const std::string& piece, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += piece;
    return s;
}

// Judges the same content twice, once with each parser, against one expectation. So the two are
// held equal to each other as well as to the expected result, and the trace tells which of them
// went wrong.
void ExpectJudged(QPDFObjectHandle contents, long version, const Expected& expected) {
    for (const bool library : {false, true}) {
        SCOPED_TRACE(library ? "library parser" : "tokeniser");
        const GOVContentStreamJudgement j = GOVJudgeContentStream(contents, version, library);
        EXPECT_EQ(j.undefined, expected.undefined);
        EXPECT_EQ(j.limits, expected.limits);
        EXPECT_EQ(j.namesResources, expected.namesResources);
    }
}

}  // namespace content_judgement

// Covers what is reported as well as how it is worded, since limits are compared as text, such as
// "integer 3000000000". The version matters just for the limits that differ between the parts.
TEST(ContentStreamJudgement, TokeniserFindsWhatTheLibraryParserFinds) {
    using content_judgement::Repeat;
    constexpr long k1 = GOPDFXSupport::kPDFA1b, k2 = GOPDFXSupport::kPDFA2b;
    // A number of 401 digits before the point, beyond the largest double of about 1.8e308. It must
    // be reported with its own digits, so the text of the number has to survive where its value
    // does not.
    const std::string hugeReal = "1" + std::string(400, '0') + ".0";
    struct Case {
        const char* name;
        std::string content;
        long version;
        content_judgement::Expected expected;
    };
    // Repeats are dropped: "1 zz 2 yy 3 zz BX 4 xx EX" gives zz, yy, xx, and of two integers out
    // of range the first is listed. Lengths are counted after decoding: 65536 hex digits are a
    // string of 32768 bytes, one above the limit of part 2, and "#41" 128 times is a name of 128
    // bytes, one above 127. An open dictionary takes in the rest of the content, so the zz behind
    // it is not seen as an operator.
    const Case cases[] = {
        {"defined operators", "q 1 0 0 1 0 0 cm BT /F1 12 Tf 10 10 Td (a) Tj ET Q 0 g 0 0 5 5 re f", k2, {{}, {}, true}},
        {"no named resource", "q 0.5 g 0 0 5 5 re f Q /DeviceRGB cs 1 0 0 sc", k2, {{}, {}, false}},
        {"undefined operators once each, in order", "1 zz 2 yy 3 zz BX 4 xx EX", k1, {{"zz", "yy", "xx"}, {}, false}},
        {"every operator of ISO 32000-1 is defined",
         "b B b* B* /P BMC EMC /P << >> BDC EMC BI /W 1 /H 1 /CS /G /BPC 8 ID \x01 EI BT ET BX EX 1 2 3 4 5 6 c "
         "1 0 0 1 0 0 cm /DeviceGray CS /DeviceGray cs [] 0 d 0 0 d0 0 0 0 0 0 0 d1 /Fm Do /P << >> DP f F f* "
         "0 G 0 g /Gs gs h 0 i 0 j 0 J 0 0 0 0 K 0 0 0 0 k 1 1 l 0 0 m 10 M /P MP n q Q 0 0 1 1 re 0 0 0 RG 0 0 0 rg "
         "/Perceptual ri s S 0 SC 0 sc 0 SCN 0 scn /Sh sh T* 0 Tc 0 0 Td 0 0 TD /F1 1 Tf (a) Tj [(a)] TJ 0 TL "
         "1 0 0 1 0 0 Tm 0 Tr 0 Ts 0 Tw 100 Tz 1 1 1 1 v 1 w W W* 1 1 1 1 y (a) ' 0 0 (a) \" /Pr PS",
         k2, {{}, {}, true}},
        {"operators that differ from defined ones by a letter or its case",
         "TJJ Bt qq d2 Scn EM Td* gS do Q*", k2,
         {{"TJJ", "Bt", "qq", "d2", "Scn", "EM", "Td*", "gS", "do", "Q*"}, {}, false}},
        {"operator inside an array is no operator", "[1 foo 2] 0 d", k1, {{}, {}, false}},
        {"integer beyond range, each kind once", "3000000000 0 0 1 0 0 cm -3000000001 0 0 1 0 0 cm", k1,
         {{}, {"integer 3000000000"}, false}},
        {"operands left at the end are judged", "0 0 5 5 re f 3000000000", k2, {{}, {"integer 3000000000"}, false}},
        {"real beyond part 1", "1 0 0 1 40000.5 0 cm", k1, {{}, {"real 40000.5"}, false}},
        {"real within part 2", "1 0 0 1 40000.5 0 cm", k2, {{}, {}, false}},
        {"real beyond what a double holds", hugeReal + " 0 0 1 0 0 cm", k2, {{}, {"real " + hugeReal}, false}},
        {"hex string counted decoded", "BT <" + std::string(2 * 32768, '4') + "> Tj ET", k2,
         {{}, {"string of 32768 bytes"}, false}},
        {"literal string with escapes counted decoded", "BT (" + Repeat("\\101", 32768) + ") Tj ET", k2,
         {{}, {"string of 32768 bytes"}, false}},
        {"name counted decoded", "/" + Repeat("#41", 128) + " gs", k2, {{}, {"name of 128 bytes"}, true}},
        {"name of 127 bytes", "/" + Repeat("#41", 127) + " gs", k2, {{}, {}, true}},
        {"long key of a property dictionary", "/Span << /" + std::string(130, 'K') + " 1 >> BDC EMC", k2,
         {{}, {"name of 130 bytes"}, false}},
        {"long name inside an array", "[/" + std::string(128, 'N') + "] 0 d", k2, {{}, {"name of 128 bytes"}, false}},
        {"marked content naming a property resource", "/Span /P0 BDC EMC", k2, {{}, {}, true}},
        {"inline image of a colour space resource", "BI /W 1 /H 1 /CS /Cs0 /BPC 8 ID \x01 EI", k2, {{}, {}, true}},
        {"inline image of a device colour space", "BI /W 1 /H 1 /CS /G /BPC 8 ID \x01 EI 1 zz", k2,
         {{"zz"}, {}, false}},
        {"q nested 29 deep", Repeat("q ", 29) + Repeat("Q ", 29), k1, {{}, {"q nested 29 deep"}, false}},
        {"damaged: stray closing bracket and brace", "0 0 5 5 re f ] 1 zz { 2 yy", k1, {{"zz", "yy"}, {}, false}},
        {"damaged: dictionary left open", "/Span << /A 1 BDC 1 zz", k1, {{}, {}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPDF pdf;
        // A stream object has to belong to a document, so an empty one is made to hold it. It
        // lives until the end of the row, as long as the handle to the stream is used.
        pdf.emptyPDF();
        content_judgement::ExpectJudged(QPDFObjectHandle::newStream(&pdf, c.content), c.version, c.expected);
    }
}

// The streams of a page's /Contents array are joined as one content: an operator may take
// operands from the stream before it.
TEST(ContentStreamJudgement, StreamsOfAnArrayAreReadAsOne) {
    QPDF pdf;
    pdf.emptyPDF();
    // The first stream ends with five of the six operands of cm, and the second starts with the
    // last one. The undefined zz and its operand that is too large then show that the second
    // stream is judged as well.
    QPDFObjectHandle contents = QPDFObjectHandle::newArray(
        {QPDFObjectHandle::newStream(&pdf, "1 0 0 1 0"), QPDFObjectHandle::newStream(&pdf, "0 cm 3000000000 zz")});
    content_judgement::ExpectJudged(contents, GOPDFXSupport::kPDFA2b, {{"zz"}, {"integer 3000000000"}, false});
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
