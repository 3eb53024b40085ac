// Gathered text items: the texts of a page measured in page space.
#pragma once

#include <set>

#include "GContainers.h"
#include "GGeometry.h"
#include "GOProcessingStrategy.h"
#include "GOVFamilies.h"

class GOContent;
class GOContentObject;
class GOObject;
class GOTextBase;

// One gathered text: its baseline, sizes, extents and spacings in page space (points) and the
// direction of its baseline in radians.
class GtxTextInfo {
public:
    GtxTextInfo(GOTextBase* text, const GPointBase<double>& start, const GPointBase<double>& end,
                const GPointBase<double>& firstSpace, double pointSize, double mSize, double top, double bottom,
                double charSpacing, double wordSpacing, double angle, bool selected);
    virtual ~GtxTextInfo() = default;

    GOTextBase* GetTextObject() const { return fText; }
    bool IsSelected() const { return fSelected; }
    void SetSelected(bool selected) { fSelected = selected; }
    void GetBaseLine(GPointBase<double>& start, GPointBase<double>& end) const {
        start = fStart;
        end = fEnd;
    }
    const GPointBase<double>& GetStartPoint() const { return fStart; }
    const GPointBase<double>& GetEndPoint() const { return fEnd; }
    // The origin of the first space (code 32) glyph; the end point when the text has none.
    const GPointBase<double>& GetFirstSpacePoint() const { return fFirstSpace; }
    double GetPointSize() const { return fPointSize; }
    double GetMSize() const { return fMSize; }
    // Extents of the bounding box above (top) and below (bottom, usually negative) the baseline.
    double GetTop() const { return fTop; }
    double GetBottom() const { return fBottom; }
    double GetCharSpacing() const { return fCharSpacing; }
    double GetWordSpacing() const { return fWordSpacing; }
    double GetAngle() const { return fAngle; }
    double GetSpaceWidthEstimate() const { return 0.66 * fMSize; }

private:
    GOTextBase* fText;
    bool fSelected;
    GPointBase<double> fStart, fEnd, fFirstSpace;
    double fPointSize, fMSize, fTop, fBottom, fCharSpacing, fWordSpacing, fAngle;
};

// The gathered items (owned) and the gathering mode: 0 the texts' own baselines; 1 vertical
// texts moved by a third of their size; 2 as 1, and horizontal texts turned into a baseline
// across the text's start (angle lowered by 90 degrees).
class GtxTextInfoReport {
public:
    explicit GtxTextInfoReport(int32_t mode = 0) : fMode(mode) {}
    virtual ~GtxTextInfoReport();
    GtxTextInfoReport(const GtxTextInfoReport&) = delete;
    GtxTextInfoReport& operator=(const GtxTextInfoReport&) = delete;

    const GTable<GtxTextInfo*>& GetItems() const { return fItems; }
    void AddItem(GtxTextInfo* item);
    void DeleteItem(size_t index);
    void DeleteAllItems();
    int32_t GetMode() const { return fMode; }
    void SetMode(int32_t mode) { fMode = mode; }
    // The content objects of all items (or of the selected ones), in item order.
    void CollectContentObjects(bool onlySelected, GTable<GOContentObject*>& objects) const;

private:
    GTable<GtxTextInfo*> fItems;
    int32_t fMode;
};

// Gathers one item per text (GOText and GOClipText) it visits into a report (not owned).
// Used in a visitor table run, where the run shows it the selected objects (and it reaches
// the clip texts of the elements through its processing strategy), or alone over a content
// with GatherContent.
class GtxGatherTextItemsVisitor : public GOVDefaultInform {
public:
    GtxGatherTextItemsVisitor(int32_t onlySelected, GtxTextInfoReport* report);
    GtxGatherTextItemsVisitor(const GtxGatherTextItemsVisitor& other);
    ~GtxGatherTextItemsVisitor() override;
    GOV_DECLARE_CLONE(GtxGatherTextItemsVisitor)

    using GOVDefaultInform::Visit;
    bool WantsContent() const override { return true; }
    // Each page starts with no clipping group seen.
    void RunPage(GOVRunScope& scope) override;
    void Visit(GOContentObject& object) override;
    void Visit(GOText& text) override;
    void Visit(GOClipText& text) override;
    void Inform(GOTextBase& text) override;
    void GetTitle(GString& title) const override {}

    // Walks a content (a page's or a form's) as the processing strategy says and visits every
    // text in it; outside a run every text counts as selected.
    void GatherContent(GOContent& content);

    GOProcessingStrategyDefault& GetProcessingStrategy() { return fStrategy; }
    GtxTextInfoReport* GetReport() const { return fReport; }

protected:
    void SaveSelf(GOVisitorSettings&) const override {}
    void LoadSelf(const GOVisitorSettings&) override {}
    // Whether the text's content object is selected in the run (true outside a run).
    virtual bool IsTextSelected(const GOTextBase& text) const;

private:
    GOProcessingStrategyDefault fStrategy;
    GtxTextInfoReport* fReport;
    int32_t fOnlySelected;
    int32_t fMode;
    // Clipping groups visited on the current page, and while the clip texts of an element
    // are visited: that element and the matrix of its content to the page.
    std::set<const GOContentObject*> fSeenClips;
    const GOContentObject* fClipOwner = nullptr;
    GMatrix fClipToPage;
};
