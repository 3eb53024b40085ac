// Helpers of the edit text tests: a plain line layout standing in for the real layouts (so
// that the model is tested on its own), glyphs measured from text objects, glyph tables
// written as short strings.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "GFResourceFolders.h"
#include "GOText.h"
#include "GtxEditText.h"
#include "GtxEditTextGlyphs.h"
#include "GtxEditTextLayout.h"
#include "GtxEditTextLayoutFactory.h"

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
    explicit GlyphTableOwner(const std::string& spec) {
        GtxEditTextCharacterGlyph previous;
        for (char c : spec) {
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

}  // namespace edittext_test
