// Form fields whose form asks the viewer to make their appearances (NeedAppearances true)
// carry appearances that show nothing of their values. The appearance fix writes them from
// the fields (text, multiline, comb, quadding, combo box, list box, check box, radio button)
// and clears the flag; the move of annotations out of the printing area flattens what a
// printing annotation shows into the page before it goes. pdftotext and pdftoppm judge what
// was written, with poppler's own appearance making off (NeedAppearances false).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "ContentBuilder.h"
#include "FixRunSupport.h"
#include "GOVAnnotationVisitors.h"
#include "GOVCheckfixStrings.h"
#include "GOVFieldAppearances.h"
#include "GOVInteractiveStandardsIDs.h"
#include "GOVSelectInRegion.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "ProcessSupport.h"

namespace {
namespace TARVEX_UNITY_ID {

constexpr double kPageHeight = 200;

// A rectangle in page space.
struct Box {
    double left, bottom, right, top;
    std::string Array() const {
        return "[" + std::to_string(left) + " " + std::to_string(bottom) + " " + std::to_string(right) + " " +
               std::to_string(top) + "]";
    }
};

// One widget of a case: its own entries (its field's too when it has no parent) and its box.
struct Widget {
    std::string entries;
    Box rect;
    // The appearance it has: "" the empty text appearance a form made for its viewer to fill,
    // "states" an on state (a filled square) named by onState and /Off.
    std::string appearance;
    std::string onState;
};

struct FieldCase {
    const char* name;
    std::string parent;  // entries of the widgets' common field ("" when each widget is its own field)
    std::vector<Widget> widgets;
    std::vector<std::string> words;   // pdftotext reads them
    std::vector<std::string> absent;  // pdftotext does not read them
    std::vector<Box> inked;           // regions that show marks
    std::vector<Box> blank;           // regions that show none
    // Where the first word lies: 0 anywhere, 1 centred in the first widget, 2 at its right end.
    int placement = 0;
};

const char* const kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

// The page with the case's widgets, NeedAppearances true and /Helv in the default resources.
std::string BuildForm(PdfBuilder& pdf, const FieldCase& c, const std::string& daFont = "/Helv",
                      const std::string& value = "") {
    const int font = pdf.AddObject(kFont);
    const int parent = c.parent.empty() ? 0 : pdf.ReserveObject();
    std::string annots, kids;
    for (const Widget& w : c.widgets) {
        const double width = w.rect.right - w.rect.left, height = w.rect.top - w.rect.bottom;
        const std::string box = "/BBox [0 0 " + std::to_string(width) + " " + std::to_string(height) + "]";
        std::string ap;
        if (w.appearance == "states") {
            const int on = pdf.AddStream("/Type /XObject /Subtype /Form " + box,
                                         "0 g 0 0 " + std::to_string(width) + " " + std::to_string(height) + " re f");
            const int off = pdf.AddStream("/Type /XObject /Subtype /Form " + box, "");
            ap = "/AP << /N << " + w.onState + " " + std::to_string(on) + " 0 R /Off " + std::to_string(off) +
                 " 0 R >> >>";
        } else {
            const int empty = pdf.AddStream("/Type /XObject /Subtype /Form " + box, "/Tx BMC EMC");
            ap = "/AP << /N " + std::to_string(empty) + " 0 R >>";
        }
        const int widget = pdf.AddObject("<< /Type /Annot /Subtype /Widget /F 4 /Rect " + w.rect.Array() + " " + ap +
                                         " " + w.entries + (parent ? " /Parent " + std::to_string(parent) + " 0 R" : "") +
                                         (value.empty() ? "" : " /V " + value) + " >>");
        annots += std::to_string(widget) + " 0 R ";
    }
    if (parent) {
        pdf.SetObject(parent, "<< " + c.parent + " /Kids [ " + annots + "] >>");
        kids = std::to_string(parent) + " 0 R";
    } else {
        kids = annots;
    }
    pdf.SetCatalogEntries("/AcroForm << /Fields [ " + kids + " ] /NeedAppearances true /DA (" + daFont +
                          " 0 Tf 0 g) /DR << /Font << /Helv " + std::to_string(font) + " 0 R >> >> >>");
    pdf.AddPage("/MediaBox [0 0 300 200] /Resources << >> /Annots [ " + annots + "]", "0.5 w 5 5 m 15 5 l S");
    return std::string(c.name) + ".pdf";
}

const std::vector<FieldCase>& Cases() {
    static const std::vector<FieldCase> cases = {
        {"text", "", {{"/FT /Tx /T (name) /V (Hello World) /DA (/Helv 12 Tf 0 g)", {80, 140, 280, 165}, "", ""}},
         {"Hello", "World"}, {}, {{80, 140, 280, 165}}, {}, 0},
        {"escaped", "", {{"/FT /Tx /T (odd) /V (a\\(b\\)c\\\\d) /DA (/Helv 12 Tf 0 g)", {80, 140, 280, 165}, "", ""}},
         {"a(b)c\\d"}, {}, {{80, 140, 280, 165}}, {}, 0},
        {"utf16", "", {{"/FT /Tx /T (u) /V <FEFF00C4006E0064> /DA (/Helv 12 Tf 0 g)", {80, 140, 280, 165}, "", ""}},
         {"\xC3\x84nd"}, {}, {{80, 140, 280, 165}}, {}, 0},
        {"auto-size", "", {{"/FT /Tx /T (auto) /V (Sized)", {80, 140, 280, 165}, "", ""}}, {"Sized"}, {},
         {{80, 140, 280, 165}}, {}, 0},
        {"centred", "", {{"/FT /Tx /T (c) /V (Middle) /Q 1 /DA (/Helv 12 Tf 0 g)", {80, 140, 280, 165}, "", ""}},
         {"Middle"}, {}, {{150, 140, 210, 165}}, {{82, 142, 130, 163}, {230, 142, 278, 163}}, 1},
        {"right", "", {{"/FT /Tx /T (r) /V (Edge) /Q 2 /DA (/Helv 12 Tf 0 g)", {80, 140, 280, 165}, "", ""}},
         {"Edge"}, {}, {{240, 140, 280, 165}}, {{82, 142, 200, 163}}, 2},
        {"multiline", "",
         {{"/FT /Tx /T (m) /Ff 4096 /V (alpha beta gamma delta epsilon zeta eta theta iota kappa) "
           "/DA (/Helv 12 Tf 0 g)",
           {80, 60, 180, 165}, "", ""}},
         {"alpha", "epsilon", "kappa"}, {}, {{80, 140, 180, 165}, {80, 60, 180, 120}}, {}, 0},
        {"comb", "", {{"/FT /Tx /T (pin) /Ff 16777216 /MaxLen 5 /V (12345) /DA (/Helv 12 Tf 0 g)", {80, 140, 280, 165},
                      "", ""}},
         {}, {}, {{80, 140, 110, 165}, {250, 140, 280, 165}}, {}, 0},
        {"max-length", "", {{"/FT /Tx /T (short) /MaxLen 4 /V (Truncated) /DA (/Helv 12 Tf 0 g)",
                            {80, 140, 280, 165}, "", ""}},
         {"Trun"}, {"Truncated"}, {{80, 140, 120, 165}}, {}, 0},
        {"combo", "",
         {{"/FT /Ch /T (land) /Ff 131072 /Opt [[(fr) (France)] [(de) (Germany)]] /V (de) /DA (/Helv 12 Tf 0 g)",
           {80, 140, 280, 165}, "", ""}},
         {"Germany"}, {"France"}, {{80, 140, 280, 165}}, {}, 0},
        {"list", "",
         {{"/FT /Ch /T (colour) /Opt [(Red) (Green) (Blue) (Yellow) (Black) (White) (Purple)] /TI 1 /V (Blue) "
           "/DA (/Helv 12 Tf 0 g)",
           {80, 100, 280, 165}, "", ""}},
         // The selected option's row is highlighted; the row above it is not.
         {"Green", "Blue", "Yellow", "White"}, {"Red", "Purple"}, {{80, 100, 280, 165}, {200, 142, 270, 150}},
         {{200, 154, 270, 162}}, 0},
        {"check-box", "", {{"/FT /Btn /T (agree) /V /Yes /AS /Off", {130, 130, 160, 160}, "states", "/Yes"}}, {}, {},
         {{132, 132, 158, 158}}, {}, 0},
        {"radio",
         "/FT /Btn /Ff 32768 /T (choice) /V /B",
         {{"/AS /A", {60, 130, 90, 160}, "states", "/A"}, {"/AS /Off", {160, 130, 190, 160}, "states", "/B"}},
         {}, {}, {{162, 132, 188, 158}}, {{62, 132, 88, 158}}, 0},
    };
    return cases;
}

// The rendered page at 72 dpi: one pixel per point, rows from the top.
struct Page {
    ContentBuilder::GrayImage image;
    // The share of pixels of the box darker than mid-grey, or lighter than white less a little
    // (any mark).
    double Marked(const Box& b, int threshold = 200) const {
        size_t marked = 0, all = 0;
        for (int y = int(kPageHeight - b.top); y < int(kPageHeight - b.bottom); ++y)
            for (int x = int(b.left); x < int(b.right); ++x) {
                if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
                ++all;
                if (image.pixels[size_t(y) * size_t(image.width) + size_t(x)] < threshold) ++marked;
            }
        return all ? double(marked) / double(all) : 0;
    }
};

Page Rendered(const std::string& pdf) {
    Page page;
    ContentBuilder::Render(pdf, 1, 72, page.image);
    return page;
}

std::string Text(const std::string& pdf) {
    return RunTestCommand("pdftotext " + ShellQuote(pdf) + " - 2>/dev/null").output;
}

std::string WithoutSpaces(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
            s.end());
    return s;
}

// The PDF/X fixes' move of every annotation that reaches into the printing area out of it.
void AppendMoveOutOfPrintingArea(GOVTable& table) {
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVSelectAnnotation(0x7FFFFFFF));
    auto* region = new GOVSelectInRegion(4, true, true, true, false);
    region->SetPrintingArea();
    table.Append(region);
    table.Append(new GOVSelectOperator(GOVSelectOperator::kIntersection));
    auto* move = Logging(new GOVMoveObjectsInOutBox(4, false, true));
    move->SetPrintingArea();
    table.Append(move);
}

class FieldAppearances : public FolderFixRunTest {
protected:
    FieldAppearances() : FolderFixRunTest("field-appearances", {"qpdf", "pdftoppm", "pdftotext"}) {}

    // Judges the page of a case as the field should show: its words, its marks and blanks.
    void ExpectShows(const FieldCase& c, const std::string& pdf) {
        const std::string text = Text(pdf);
        for (const std::string& word : c.words) EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
        for (const std::string& word : c.absent) EXPECT_EQ(text.find(word), std::string::npos) << word << " in " << text;
        if (std::string(c.name) == "comb") {
            EXPECT_NE(WithoutSpaces(text).find("12345"), std::string::npos) << text;
        }
        const Page page = Rendered(pdf);
        ASSERT_FALSE(page.image.pixels.empty());
        for (const Box& b : c.inked) EXPECT_GT(page.Marked(b), 0.005) << "no marks at " << b.Array();
        for (const Box& b : c.blank) EXPECT_EQ(page.Marked(b), 0.0) << "marks at " << b.Array();
        if (c.placement != 0 && !c.words.empty()) {
            const Box& field = c.widgets.front().rect;
            bool found = false;
            for (const PdftotextBBoxWord& word : PdftotextBBoxWords(pdf)) {
                if (word.text != c.words.front()) continue;
                found = true;
                if (c.placement == 1) {
                    EXPECT_NEAR((word.xMin + word.xMax) / 2, (field.left + field.right) / 2, 2.0);
                } else {
                    EXPECT_NEAR(word.xMax, field.right - 2, 2.5);
                }
            }
            EXPECT_TRUE(found) << c.words.front();
        }
    }
};

// Each kind of field shows its value once the fix wrote its appearance: the empty appearance
// (or the state that disagrees with the value) would show nothing, or the wrong button.
TEST_F(FieldAppearances, WrittenFromTheFieldsValuesShowWhatTheFieldHolds) {
    for (const FieldCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const std::string in = Write(pdf, BuildForm(pdf, c));
        const std::string out = Path(std::string(c.name) + "-written.pdf");
        const std::vector<int32_t> ids = IdsAfterSelectingAll(in, {Logging(new GOVChangeFieldAppearances)}, out);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), kStrNeedAppearancesCleared), 1);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), kStrNeedAppearancesKept), 0);
        ASSERT_TRUE(QpdfCheck(out));
        QPDF written;
        written.processFile(out.c_str());
        QPDFObjectHandle form = written.getRoot().getKey("/AcroForm");
        EXPECT_TRUE(form.getKey("/NeedAppearances").isBool() && !form.getKey("/NeedAppearances").getBoolValue());
        ExpectShows(c, out);
        // Run again, the fix finds nothing to do.
        const std::string again = Path(std::string(c.name) + "-again.pdf");
        EXPECT_TRUE(IdsAfterSelectingAll(out, {Logging(new GOVChangeFieldAppearances)}, again).empty());
    }
}

// A list box's selection highlight is drawn in the colour space of the field's own text
// colour: a form made for print (gray or CMYK text) gets no RGB from the fix, which a PDF/X or
// PDF/A output intent of another space would not allow.
TEST_F(FieldAppearances, TheListHighlightIsInTheSpaceOfTheTextColour) {
    const struct {
        const char* name;
        const char* colour;  // of /DA
        std::string fill;    // the only fill colour operator the appearance has
    } cases[] = {{"gray", "0 g", "g"}, {"rgb", "0 0 0.5 rg", "rg"}, {"cmyk", "0 0 0 1 k", "k"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldCase list;
        for (const FieldCase& k : Cases())
            if (std::string(k.name) == "list") list = k;
        ASSERT_EQ(list.widgets.size(), 1u);
        const std::string da = "/DA (/Helv 12 Tf 0 g)";
        std::string& entries = list.widgets[0].entries;
        entries.replace(entries.find(da), da.size(), std::string("/DA (/Helv 12 Tf ") + c.colour + ")");
        const std::string name = std::string("list-") + c.name;
        list.name = name.c_str();
        PdfBuilder pdf;
        const std::string in = Write(pdf, BuildForm(pdf, list));
        const std::string out = Path(name + "-written.pdf");
        IdsAfterSelectingAll(in, {Logging(new GOVChangeFieldAppearances)}, out);
        QPDF written;
        written.processFile(out.c_str());
        QPDFObjectHandle page = written.getAllPages().at(0);
        QPDFObjectHandle ap = page.getKey("/Annots").getArrayItem(0).getKey("/AP").getKey("/N");
        ASSERT_TRUE(ap.isStream());
        std::set<std::string> fills;
        const std::shared_ptr<Buffer> data = ap.getStreamData(qpdf_dl_generalized);
        std::istringstream content(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
        for (std::string token; content >> token;)
            if (token == "g" || token == "rg" || token == "k") fills.insert(token);
        EXPECT_EQ(fills, std::set<std::string>{c.fill});
        // The highlighted row still shows (the selected option is Blue, the second row from /TI).
        EXPECT_GT(Rendered(out).Marked({200, 142, 270, 150}), 0.005);
    }
}

// A value the field's font cannot show, or a font the form does not hold, leaves the form as
// it was with the flag kept, and the fix says it failed.
TEST_F(FieldAppearances, WhatCannotBeWrittenKeepsTheFlagAndFails) {
    struct Failing {
        const char* name;
        std::string daFont, value;
    } cases[] = {
        {"character-outside-the-font", "/Helv", "<FEFF03A9>"},  // a Greek capital omega
        {"font-not-in-the-resources", "/ZaDb", "(Hi)"},
    };
    const FieldCase& text = Cases().front();
    for (const Failing& f : cases) {
        SCOPED_TRACE(f.name);
        FieldCase c = text;
        c.name = f.name;
        c.widgets.front().entries = "/FT /Tx /T (bad)";
        PdfBuilder pdf;
        const std::string in = Write(pdf, BuildForm(pdf, c, f.daFont, f.value));
        const std::string out = Path(std::string(f.name) + "-out.pdf");
        const std::vector<int32_t> ids = IdsAfterSelectingAll(in, {Logging(new GOVChangeFieldAppearances)}, out);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), kStrNeedAppearancesKept), 1);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), kStrNeedAppearancesCleared), 0);
        if (!std::filesystem::exists(out)) continue;  // nothing changed, nothing saved
        QPDF kept;
        kept.processFile(out.c_str());
        EXPECT_TRUE(kept.getRoot().getKey("/AcroForm").getKey("/NeedAppearances").getBoolValue());
    }
}

// The PDF/X fixes' move of annotations out of the printing area: a printing widget's look is
// drawn into the page where it printed and the widget goes; the page shows what the written
// appearance showed, and pdftotext reads the value from the page content.
TEST_F(FieldAppearances, FlattenedWhereTheyPrintedInsteadOfMovedOffThePage) {
    for (const FieldCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const std::string in = Write(pdf, BuildForm(pdf, c));
        const std::string written = Path(std::string(c.name) + "-written.pdf");
        IdsAfterSelectingAll(in, {new GOVChangeFieldAppearances}, written);
        const std::string out = Path(std::string(c.name) + "-flat.pdf");
        GOVTable table;
        AppendMoveOutOfPrintingArea(table);
        std::vector<int32_t> ids;
        Run(written, table, out, &ids);
        EXPECT_EQ(size_t(std::count(ids.begin(), ids.end(), kStrAnnotationFlattened)), c.widgets.size());
        EXPECT_EQ(std::count(ids.begin(), ids.end(), kStrAnnotationMoved), 0);
        ASSERT_TRUE(QpdfCheck(out));
        QPDF flat;
        flat.processFile(out.c_str());
        QPDFObjectHandle page = flat.getAllPages().at(0);
        QPDFObjectHandle annots = page.getKey("/Annots");
        EXPECT_TRUE(!annots.isArray() || annots.getArrayNItems() == 0);
        ExpectShows(c, out);
        // What the page shows is what the widgets showed.
        const Page before = Rendered(written), after = Rendered(out);
        EXPECT_LT(ContentBuilder::Difference(before.image, after.image, 48), 0.002);
        // Run again, nothing reaches into the printing area any more.
        ids.clear();
        GOVTable again;
        AppendMoveOutOfPrintingArea(again);
        Run(out, again, Path(std::string(c.name) + "-flat-again.pdf"), &ids);
        EXPECT_TRUE(ids.empty());
    }
}

// Only what prints is flattened: a widget without the print flag, or whose state has no
// appearance, moves out of the area as before and the page content stays as it was.
TEST_F(FieldAppearances, WhatDoesNotPrintMovesAsBefore) {
    struct Case {
        const char* name;
        std::string widget;
    } cases[] = {
        {"not-printing", "/F 0 /AP << /N << /Yes S /Off S >> >> /AS /Yes"},
        {"hidden", "/F 6 /AP << /N << /Yes S /Off S >> >> /AS /Yes"},
        {"state-without-appearance", "/F 4 /AP << /N << /Yes S >> >> /AS /Maybe"},
        {"no-appearance", "/F 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const int state = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 30 30]", "0 g 0 0 30 30 re f");
        std::string entries = c.widget;
        for (size_t at = entries.find(" S "); at != std::string::npos; at = entries.find(" S ", at))
            entries.replace(at, 3, " " + std::to_string(state) + " 0 R ");
        const int widget = pdf.AddObject("<< /Type /Annot /Subtype /Widget /FT /Btn /T (b) /Rect [130 130 160 160] " +
                                         entries + " >>");
        pdf.SetCatalogEntries("/AcroForm << /Fields [ " + std::to_string(widget) + " 0 R ] >>");
        pdf.AddPage("/MediaBox [0 0 300 200] /Annots [ " + std::to_string(widget) + " 0 R ]", "0.5 w 5 5 m 15 5 l S");
        const std::string in = Write(pdf, std::string(c.name) + ".pdf");
        const std::string out = Path(std::string(c.name) + "-moved.pdf");
        GOVTable table;
        AppendMoveOutOfPrintingArea(table);
        std::vector<int32_t> ids;
        Run(in, table, out, &ids);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), kStrAnnotationMoved), 1);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), kStrAnnotationFlattened), 0);
        QPDF moved;
        moved.processFile(out.c_str());
        QPDFObjectHandle page = moved.getAllPages().at(0);
        ASSERT_EQ(page.getKey("/Annots").getArrayNItems(), 1);
        EXPECT_TRUE(page.getKey("/Contents").isStream());  // not wrapped
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
