// Helpers of the edit text tests: a plain line layout standing in for the real layouts (so
// that the model is tested on its own), glyphs measured from text objects, glyph tables
// written as short strings.
#pragma once

#include <algorithm>
#include <regex>
#include <vector>
#include <cmath>
#include <memory>
#include <string>

#include "GADocio.h"
#include "GFResourceFolders.h"
#include "GODocument.h"
#include "GOFontResource.h"
#include "GOGraphicState.h"
#include "GOObjectFactory.h"
#include "GOPage.h"
#include "GOText.h"
#include "GtxEditText.h"
#include "GtxEditTextGlyphs.h"
#include "GtxEditTextLayout.h"
#include "GtxDefaultTextMetrics.h"
#include "GtxEditTextLayoutFactory.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "ProcessSupport.h"

namespace edittext_test {

// The standard fonts' metrics come from the installed URW fonts.
inline void UseInstalledFontMetrics() {
    GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
}

// Keeps glyphs where they are. FindGlyph answers 1000 + 10 × direction + unit, so that a test
// sees that the edit text asked the layout; spacing vectors are set by the test.
class PlainLineLayout : public GtxEditTextLayout {
public:
    PlainLineLayout(const GtxEditTextLayoutType& type, double angle) : fType(type), fAngle(angle) {}
    GtxEditTextLayout* Clone() const override { return new PlainLineLayout(*this); }
    GtxEditTextLayoutType GetLayoutType() const override { return fType; }
    void Initialize(GtxEditText& text, bool fitArea, GtxGlyphSorter& sorter, const GQuadPoint*) override {
        ++initializeCount;
        lastFitArea = fitArea;
        lastSorterEnabled = !sorter.IsDisabled();
        sorter.SortGlyphs(*this);
        text.InsertEmptySpaces();
        // The Start glyph stands where the first placeable glyph starts.
        int32_t first = text.GetGlyphNavigator().FindGlyphOfType(kGtxMaskPlaceable, 0, true);
        if (first > 0) {
            GPoint s, e;
            text.GetGlyph(first)->GetPoints(s, e);
            text.GetGlyph(0)->SetPoints(s, s);
        }
    }
    bool IsBefore(const GtxEditTextGlyphBase* a, const GtxEditTextGlyphBase* b) const override {
        GPoint as, ae, bs, be;
        a->GetPoints(as, ae);
        b->GetPoints(bs, be);
        return as.x < bs.x;
    }
    GSize GetGlyphSpacing(GtxEditText&, const GtxEditTextGlyphBase*, int32_t) const override { return GSize(); }
    GSize GetCharacterSpacing() const override { return characterSpacing; }
    GSize GetWordSpacing() const override { return wordSpacing; }
    void SetCharacterSpacing(GtxEditText&, double, GtxEditTextReflowCommandTable&) override {}
    void SetWordSpacing(GtxEditText&, double, GtxEditTextReflowCommandTable&) override {}
    void DoLayout(GtxEditText&, GtxEditTextReflowCommandTable&) override {}
    int32_t FindGlyph(GtxEditText&, int32_t, int32_t direction, int32_t unit) override {
        return 1000 + 10 * direction + unit;
    }
    double GetAngle() const override { return fAngle; }
    GQuadPoint GetAreaQuad(GtxEditText*, double) const override { return GQuadPoint(); }
    void ResizeArea(GtxEditText&, int32_t, const GSize&) override {}
    void Translate(GtxEditText&, const GSize&, GtxEditTextReflowCommandTable&) override {}

    GSize characterSpacing;
    GSize wordSpacing;
    int initializeCount = 0;
    bool lastFitArea = false;
    bool lastSorterEnabled = false;

private:
    GtxEditTextLayoutType fType;
    double fAngle;
};

// Makes PlainLineLayouts for every type of kind 0 or 1; none for others.
class PlainLayoutFactory : public GtxEditTextLayoutFactory {
public:
    GtxEditTextLayout* CreateLayout(GtxEditText&, const GtxEditTextLayoutType& type, double angle) override {
        if (type.kind != 0 && type.kind != 1) return nullptr;
        return new PlainLineLayout(type, angle);
    }
    GtxEditTextLayout* CreateLayoutLike(GtxEditText&, const GtxEditTextLayout& layout) override {
        auto* copy = layout.Clone();
        if (auto* plain = dynamic_cast<PlainLineLayout*>(copy)) plain->initializeCount = 0;
        return copy;
    }
    GtxEditTextLayout* CreateEditTextLayoutInRect(const GtxEditTextLayoutType& type, const GRect&, double, double,
                                                  double, double, double angle) override {
        return new PlainLineLayout(type, angle);
    }
};

// Installs the plain factory for the life of the object.
class PlainLayoutScope {
public:
    PlainLayoutScope() { GtxEditTextLayoutFactory::SetEditTextLayoutFactory(new PlainLayoutFactory); }
    ~PlainLayoutScope() { GtxEditTextLayoutFactory::SetEditTextLayoutFactory(nullptr); }
};

// A glyph of a text object measured in the text's content space (horizontal text): baseline,
// real point size, M size and the bounding box's top and bottom against the baseline.
inline GtxEditTextCharacterGlyph* GlyphOfText(GOTextBase& text) {
    GPoint start, end;
    text.GetBaseLine(start, end);
    GQuadPoint box;
    text.GetBoundingBox(box);
    double top = box.p[0].y, bottom = box.p[0].y;
    for (const GPoint& p : box.p) {
        top = std::max(top, p.y);
        bottom = std::min(bottom, p.y);
    }
    return new GtxEditTextCharacterGlyph(&text, start, end, text.GetRealPointSize(), text.GetMSizeEstimate(),
                                         top - start.y, bottom - start.y);
}

// A glyph table from a short string: S Start, E End, '_' Space, ',' WordBreak, '~' EmptySpace,
// '|' LineBreak, anything else a Character. Points are left at zero.
class TestLineBreakGlyph : public GtxEditTextDefaultGlyph {
public:
    int32_t GetType() const override { return kGtxLineBreakGlyph; }
};

class GlyphTableOwner {
public:
    explicit GlyphTableOwner(const std::string& kinds) {
        GtxEditTextCharacterGlyph previous;
        for (char c : kinds) {
            GtxEditTextGlyphBase* g = nullptr;
            switch (c) {
                case 'S':
                    g = new GtxEditTextStartGlyph(nullptr, GPoint());
                    break;
                case 'E':
                    g = new GtxEditTextEndGlyph(nullptr);
                    break;
                case '_':
                    g = new GtxEditTextSpaceGlyph;
                    break;
                case ',':
                    g = new GtxEditTextWordBreakGlyph;
                    break;
                case '~':
                    g = new GtxEditTextEmptySpaceGlyph(previous, GSize(), GSize(), nullptr);
                    break;
                case '|':
                    g = new TestLineBreakGlyph;
                    break;
                default:
                    g = new GtxEditTextCharacterGlyph;
                    break;
            }
            table.Add(g);
        }
    }
    ~GlyphTableOwner() {
        for (GtxEditTextGlyphBase* g : table) delete g;
    }
    GtxGlyphTable table;
};

// A page of a document written in the test, with Helvetica and IPAGothic, on which texts are
// put one character per text object, and edit texts made of their glyphs.
class EditTextOnPage : public PdfBuilderTestDir {
protected:
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        edittext_test::UseInstalledFontMetrics();
        PdfBuilder builder;
        builder.AddPage("/MediaBox [0 0 400 200] /Resources << >>");
        ASSERT_TRUE(builder.WriteTo(Path("in.pdf")));
        fDoc.reset(new GODocument(GPathName(Path("in.pdf"))));
        fPage = fDoc->GetPage(0);
        fHelvetica =
            GOObjectFactory::CreateBase14Font(GString("Helvetica"), &GWinAnsiEncoding::GetInstance(), fDoc->GetGADoc());
    }
    void TearDown() override {
        fPage.reset();
        fDoc.reset();
        DeleteDefaultTextMetrics();
        PdfBuilderTestDir::TearDown();
    }

    std::shared_ptr<GOFontResource> Gothic() {
        if (!fGothic)
            fGothic =
                GOObjectFactory::CreateSystemFont(GString("IPAGothic"), fDoc->GetGADoc(), 1, GString(), nullptr, true);
        return fGothic;
    }

    // One text object showing `text` at (x, y); returns it (the page owns it).
    GOText* AddText(const std::shared_ptr<GOFontResource>& font, const GString& text, double x, double y,
                    double size = 12) {
        GOGraphicState state;
        state.SetFont(font);
        state.SetFontSize(size);
        auto t = std::make_unique<GOText>(text, state);
        t->SetStartMatrix(GMatrix(1, 0, 0, 1, x, y));
        GOText* raw = t.get();
        fPage->GetContent().Append(std::move(t));
        return raw;
    }

    // One text object per character of `text`, each starting where the one before ends.
    // Returns the end of the run.
    double AddCharacters(const std::shared_ptr<GOFontResource>& font, const std::u16string& text, double x, double y,
                         std::vector<GOText*>& out, double size = 12) {
        for (char16_t c : text) {
            GOText* t = AddText(font, GString(std::u16string(1, c)), x, y, size);
            GPoint s, e;
            EXPECT_TRUE(t->GetBaseLine(s, e));
            x = e.x;
            out.push_back(t);
        }
        return x;
    }

    // An edit text at the first text's start with one glyph per text, classified.
    static std::unique_ptr<GtxEditText> EditTextOf(const std::vector<GOText*>& texts, double angle = 0) {
        GPoint start;
        if (!texts.empty()) {
            GPoint end;
            texts.front()->GetBaseLine(start, end);
        }
        auto edit = std::make_unique<GtxEditText>(start, angle, GMatrix(), 0, GtxEditTextLayoutType(0, 0));
        for (GOText* t : texts) edit->InsertGlyph(edit->GetGlyphCount() - 1, GlyphOfText(*t));
        edit->ClassifyGlyphs();
        edit->RebuildTextObjectDictionary();
        return edit;
    }

    static std::string Types(const GtxEditText& edit) {
        std::string out;
        for (int32_t i = 0; i < edit.GetGlyphCount(); ++i) {
            switch (edit.GetGlyph(i)->GetType()) {
                case kGtxCharacterGlyph:
                    out += 'c';
                    break;
                case kGtxWordBreakGlyph:
                    out += ',';
                    break;
                case kGtxSpaceGlyph:
                    out += '_';
                    break;
                case kGtxEmptySpaceGlyph:
                    out += '~';
                    break;
                case kGtxStartGlyph:
                    out += 'S';
                    break;
                case kGtxEndGlyph:
                    out += 'E';
                    break;
                case kGtxLineBreakGlyph:
                    out += '|';
                    break;
                default:
                    out += '?';
            }
        }
        return out;
    }

    PlainLayoutScope fLayouts;
    std::unique_ptr<GODocument> fDoc;
    std::shared_ptr<GOPage> fPage;
    std::shared_ptr<GOFontResource> fHelvetica;
    std::shared_ptr<GOFontResource> fGothic;
};

struct WordBox {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

inline std::vector<WordBox> PdftotextWords(const std::string& path) {
    const std::string html = RunTestCommand("pdftotext -bbox " + ShellQuote(path) + " -").output;
    std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<WordBox> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
    return words;
}

}  // namespace edittext_test
