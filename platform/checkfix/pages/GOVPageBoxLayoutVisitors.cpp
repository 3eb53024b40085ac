/*
 * Tests a page's boxes against nesting, bleed, margin and crop box rules, and rearranges the boxes
 * of pages that fail. Both visitors hold a rules object and call FirstBrokenRule: the check logs
 * the text it returns, while the change uses it to pass over pages that already fit and lets
 * ArrangePage compute and set new boxes for the rest. The rules and the version use the setting
 * keys 1 to 5; the change adds 6 to 10 in its own table and writes the box order by hand under 11
 * to 15.
 */
#include "GOVPageBoxLayoutVisitors.h"

#include <cmath>

#include "GODocument.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVStandardsAuxIDs.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
const GName kAttrBoxOrder("BoxOrder");

constexpr double kEps = GOPage::AbsolutePrecision;

// An edge may lie outside by up to kEps, so small rounding differences in the coordinates do not
// break the nesting. Touching edges count as inside.
bool Inside(const GRect& inner, const GRect& outer) {
    return inner.left >= outer.left - kEps && inner.right <= outer.right + kEps &&
           inner.bottom >= outer.bottom - kEps && inner.top <= outer.top + kEps;
}

// Containment both ways leaves no edge more than kEps from its counterpart.
bool Same(const GRect& a, const GRect& b) {
    return Inside(a, b) && Inside(b, a);
}

// The rectangle grown by the lengths on its left, right, top and bottom side.
GRect Grown(const GRect& r, double left, double right, double top, double bottom) {
    // Negative lengths shrink the rectangle, which ArrangeStandardPage relies on. Nothing here
    // stops the edges from crossing, so a caller that shrinks has to test the result.
    GRect out = r;
    out.left -= left;
    out.right += right;
    out.top += top;
    out.bottom -= bottom;
    return out;
}

// The finished page the page states: trim box, else art box (empty when neither).
GRect FinishedPage(const GOPage& page) {
    GRect trim = page.GetPageBox(GOPage::kTrimBox, true);
    if (trim.IsEmpty()) trim = page.GetPageBox(GOPage::kArtBox, true);
    return trim;
}

// A length usable as such: a NaN or a negative length counts as none.
double Length(double value) {
    // A comparison with NaN is false, so NaN ends at 0 without a test of its own.
    return value > 0.0 ? value : 0.0;
}
}  // namespace

// GOVPageBoxLayoutRules ---------------------------------------------------------------------

std::string GOVPageBoxLayoutRules::FirstBrokenRule(const GOPage& page) const {
    const GRect media = page.GetPageBox(GOPage::kMediaBox);
    // For this box and the ones below, an empty rectangle means that the page does not state the
    // box.
    const GRect crop = page.GetPageBox(GOPage::kCropBox, true);
    const GRect bleed = page.GetPageBox(GOPage::kBleedBox, true);
    const GRect finished = FinishedPage(page);
    if (finished.IsEmpty()) return "no trim box or art box";
    const GRect art = page.GetPageBox(GOPage::kArtBox, true);
    const GRect trim = page.GetPageBox(GOPage::kTrimBox, true);
    // When both boxes are stated, the finished page is the trim box. The art box then has no place
    // in the chain below and needs this test of its own.
    if (!art.IsEmpty() && !trim.IsEmpty() && !Inside(art, trim)) return "art box outside the trim box";
    // Holds the last box accepted in the chain. A box that is not stated is skipped, so without a
    // bleed box the finished page is compared directly with the crop box. The text returned names
    // the containing box only, not the one that sticks out.
    GRect outer = finished;
    const bool standard = fPurpose == eStandardTrimBox;
    // The print-standard layout leaves the crop box out of the chain.
    for (const auto& step : {std::make_pair(bleed, "bleed box"), std::make_pair(standard ? GRect() : crop, "crop box"),
                             std::make_pair(media, "media box")}) {
        if (step.first.IsEmpty()) continue;
        if (!Inside(outer, step.first)) return std::string("box outside the ") + step.second;
        outer = step.first;
    }
    if (fPurpose == eBleedLayout) {
        // With a finished page from 0 to 100 and a bleed of 10, this area has to reach from -10 to
        // 110, give or take kEps. The margin is measured from the finished page too, not from the
        // bleed box.
        const GRect bleedArea = bleed.IsEmpty() ? media : bleed;
        const double b = Length(fBleed), m = Length(fMargin);
        if (!Inside(Grown(finished, b, b, b, b), bleedArea)) return "bleed too small";
        if (!Inside(Grown(finished, m, m, m, m), media)) return "media box margin too small";
    }
    // A page without a crop box breaks neither crop rule, even when eCropIsTrim is asked for.
    if (!crop.IsEmpty() && !standard) {
        if (fCropAction == eCropIsMedia && !Same(crop, media)) return "crop box differs from the media box";
        if (fCropAction == eCropIsTrim && !Same(crop, finished)) return "crop box differs from the trim box";
    }
    return std::string();
}

// GOVPageBoxLayoutVisitor -------------------------------------------------------------------

template <class Base>
const GOVSettingsTable* GOVPageBoxLayoutVisitor<Base>::GetSettingsTable() const {
    // A static in a template's method exists once per Base, so each visitor family has its own
    // table. The derived change continues the numbering at 6, so a new row here must not take a
    // key used there.
    static const GOVSettingsTable table{
        GOVField<&GOVPageBoxLayoutVisitor::fRules, &GOVPageBoxLayoutRules::fPurpose>(1, "Purpose"),
        GOVField<&GOVPageBoxLayoutVisitor::fRules, &GOVPageBoxLayoutRules::fBleed>(2, "Bleed"),
        GOVField<&GOVPageBoxLayoutVisitor::fRules, &GOVPageBoxLayoutRules::fMargin>(3, "Margin"),
        GOVField<&GOVPageBoxLayoutVisitor::fRules, &GOVPageBoxLayoutRules::fCropAction>(4, "CropBoxAction"),
        GOVField<&GOVPageBoxLayoutVisitor::fPDFXVersion>(5, nullptr),
    };
    return &table;
}

// GetSettingsTable is defined in this source file, so the instantiations have to be made here. A
// visitor with another Base would need its own line to link.
template class GOVPageBoxLayoutVisitor<GOVDefaultCheck>;
template class GOVPageBoxLayoutVisitor<GOVWholeDocumentChange>;

// GOVCheckPageBoxLayout ---------------------------------------------------------------------

GOVCheckPageBoxLayout::GOVCheckPageBoxLayout(long purpose, double bleed, double margin, long cropAction,
                                             long pdfxVersion)
    : GOVPageBoxLayoutVisitor(kGOVActionCheckPageBoxLayout, kStrTitleCheckPageBoxLayout,
                              GOVPageBoxLayoutRules(purpose, bleed, margin, cropAction), pdfxVersion) {}

// The crop action passed here has no effect with the print-standard purpose, because
// FirstBrokenRule then skips the crop rules.
GOVCheckPageBoxLayout::GOVCheckPageBoxLayout(long purpose, long pdfxVersion)
    : GOVCheckPageBoxLayout(purpose, 0.0, 0.0, GOVPageBoxLayoutRules::eCropIsMedia, pdfxVersion) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckPageBoxLayout, kStrPageBoxLayoutBroken, "Problem", "MediaBox")

void GOVCheckPageBoxLayout::Visit(GOPage& page) {
    const std::string problem = fRules.FirstBrokenRule(page);
    if (problem.empty()) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Problem", GrValue(GString(problem.c_str())));
    GrSetNamedValue(values, "MediaBox", GrValue(page.GetPageBox(GOPage::kMediaBox)));
    LogCurrentObject(values);
}

// GOVChangePageBoxLayout --------------------------------------------------------------------

GOVChangePageBoxLayout::GOVChangePageBoxLayout(long purpose, double bleed, double margin, long cropAction,
                                               const GTable<GOPage::PageBoxType>* boxOrder, long pdfxVersion,
                                               bool fixedBleed, double left, double right, double top, double bottom)
    : GOVPageBoxLayoutVisitor(kGOVActionChangePageBoxLayout, kStrTitleChangePageBoxLayout,
                              GOVPageBoxLayoutRules(purpose, bleed, margin, cropAction), pdfxVersion, kGOVFixFindings),
      fFixedBleed(fixedBleed),
      fSides{left, right, top, bottom} {
    // Without an order the table stays empty, and ArrangePage takes the media box as the finished
    // page.
    if (boxOrder) fBoxOrder = *boxOrder;
}

GOVChangePageBoxLayout::GOVChangePageBoxLayout(long purpose, long pdfxVersion, bool useLengths, double left,
                                               double right, double top, double bottom)
    : GOVChangePageBoxLayout(purpose, 0.0, 0.0, GOVPageBoxLayoutRules::eCropIsMedia, nullptr, pdfxVersion, useLengths,
                             left, right, top, bottom) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangePageBoxLayout, kStrPageBoxLayoutChanged, "PageNumber", "MediaBox")

bool GOVChangePageBoxLayout::ArrangeStandardPage(GOPage& page) const {
    // The boxes are read, and the failing return is taken, before the first SetPageBox. A page for
    // which this returns false is therefore unchanged.
    const GRect media = page.GetPageBox(GOPage::kMediaBox);
    const GRect trim = page.GetPageBox(GOPage::kTrimBox, true);
    const GRect art = page.GetPageBox(GOPage::kArtBox, true);
    // Remembers which box supplied the finished page, so that the cut rectangle is written back to
    // the same box. A page with only an art box gets no trim box beside it.
    GOPage::PageBoxType finishedBox = GOPage::kTrimBox;
    GRect finished;
    if (!trim.IsEmpty()) {
        finished = trim.Intersection(media);
    } else if (!art.IsEmpty()) {
        finished = art.Intersection(media);
        finishedBox = GOPage::kArtBox;
    } else {
        const GRect crop = page.GetPageBox(GOPage::kCropBox, true);
        finished = crop.IsEmpty() ? media : crop.Intersection(media);
        if (fFixedBleed) {
            // Negated lengths turn the growth into an inset. From a box of 0 to 100 both ways, the
            // lengths 10, 10, 5, 5 leave 10 to 90 across and 5 to 95 upwards.
            finished = Grown(finished, -Length(fSides[0]), -Length(fSides[1]), -Length(fSides[2]), -Length(fSides[3]));
            // Lengths larger than the page make the edges cross and the difference negative. Such
            // a result, or one thinner than kEps, is emptied so that the test below rejects it.
            if (finished.right - finished.left < kEps || finished.top - finished.bottom < kEps) finished = GRect();
        }
    }
    if (finished.IsEmpty()) return false;
    GRect bleed = page.GetPageBox(GOPage::kBleedBox, true);
    // The cut comes before the union. The finished page already lies inside the media box, so
    // adding it cannot push the bleed box out again.
    if (!bleed.IsEmpty()) page.SetPageBox(GOPage::kBleedBox, bleed.Intersection(media).Union(finished));
    page.SetPageBox(finishedBox, finished);
    // An art box reaching beyond the new trim box is cut to it here, whereas ArrangePage removes
    // it.
    if (finishedBox == GOPage::kTrimBox && !art.IsEmpty() && !Inside(art, finished))
        page.SetPageBox(GOPage::kArtBox, art.Intersection(finished));
    page.ClearCaches();
    return true;
}

bool GOVChangePageBoxLayout::ArrangePage(GOPage& page) const {
    if (fRules.fPurpose == GOVPageBoxLayoutRules::eStandardTrimBox) return ArrangeStandardPage(page);
    const GRect media = page.GetPageBox(GOPage::kMediaBox);
    GRect finished;
    // A box that is not stated, or of which nothing remains after the cut, is passed over and the
    // next one in the order is tried.
    for (size_t i = 0; i < fBoxOrder.GetSize() && finished.IsEmpty(); ++i)
        finished = page.GetPageBox(fBoxOrder[i], true).Intersection(media);
    if (finished.IsEmpty()) finished = media;

    double sides[4];
    // Only the bleed layout uses these four lengths. Both sources go through Length, so a negative
    // or NaN value adds nothing on its side.
    for (int i = 0; i < 4; ++i) sides[i] = Length(fFixedBleed ? fSides[i] : fRules.fBleed);
    GRect bleed;
    if (fRules.fPurpose == GOVPageBoxLayoutRules::eBleedLayout) {
        bleed = Grown(finished, sides[0], sides[1], sides[2], sides[3]);
    } else {
        bleed = page.GetPageBox(GOPage::kBleedBox, true);
        if (!bleed.IsEmpty()) bleed = bleed.Intersection(media).Union(finished);
    }
    // The media box can only grow, since each step is a union with the old one. With media box and
    // finished page both 0 to 100, a bleed of 5 gives -5 to 105 and a margin of 10 then gives -10
    // to 110.
    GRect newMedia = media;
    if (!bleed.IsEmpty()) newMedia = newMedia.Union(bleed);
    if (fRules.fPurpose == GOVPageBoxLayoutRules::eBleedLayout) {
        const double m = Length(fRules.fMargin);
        newMedia = newMedia.Union(Grown(finished, m, m, m, m));
    }
    const GRect art = page.GetPageBox(GOPage::kArtBox, true);
    // Decided while the page still has its old boxes, before the writes below.
    const bool keepArt = !art.IsEmpty() && Inside(art, finished);

    page.SetPageBox(GOPage::kMediaBox, newMedia);
    page.SetPageBox(GOPage::kTrimBox, finished);
    if (!bleed.IsEmpty()) page.SetPageBox(GOPage::kBleedBox, bleed);
    // Otherwise an existing crop box follows the enlarged media box, not the old one. A page
    // without a crop box is not given one, which the rules accept.
    if (fRules.fCropAction == GOVPageBoxLayoutRules::eCropIsTrim)
        page.SetPageBox(GOPage::kCropBox, finished);
    else if (page.HasPageBox(GOPage::kCropBox) || !page.GetPageBox(GOPage::kCropBox, true).IsEmpty())
        page.SetPageBox(GOPage::kCropBox, newMedia);
    if (!keepArt && page.GetPageDict().Has(GAKey(GOPage::GetPageBoxKey(GOPage::kArtBox))))
        page.RemovePageBox(GOPage::kArtBox);
    page.ClearCaches();
    return true;
}

void GOVChangePageBoxLayout::Visit(GODocument& document) {
    const long count = document.GetNumPages();
    for (long i = 0; i < count; ++i) {
        std::shared_ptr<GOPage> page = document.GetPage(i);
        if (fRules.FirstBrokenRule(*page).empty()) continue;
        // Kept from before the change, because ArrangePage may enlarge the media box and both logs
        // below need the old one.
        const GRect media = page->GetPageBox(GOPage::kMediaBox);
        // Only the print-standard layout can fail, since the other path falls back to the media
        // box. A failure does not stop the loop.
        if (!ArrangePage(*page)) {
            GrNamedValues values;
            GrSetNamedValue(values, "PageNumber", GrValue(i + 1));
            GOVLogFixFailure(*this, fFailure, kStrTrimBoxNotSet, values);
            continue;
        }
        GOVChangeLogger::GetInstance()->LogChange(*this, media, page->GetPageBox(GOPage::kMediaBox));
        GrNamedValues values;
        GrSetNamedValue(values, "PageNumber", GrValue(i + 1));
        GrSetNamedValue(values, "MediaBox", GrValue(media));
        LogCurrentObject(values);
    }
}

// The layout's rows first, then the change's own.
const GOVSettingsTable* GOVChangePageBoxLayout::GetSettingsTable() const {
    static const GOVSettingsTable table(
        {
            GOVField<&GOVChangePageBoxLayout::fFixedBleed>(6, nullptr),
            GOVElement<&GOVChangePageBoxLayout::fSides, 0>(7, nullptr),
            GOVElement<&GOVChangePageBoxLayout::fSides, 1>(8, nullptr),
            GOVElement<&GOVChangePageBoxLayout::fSides, 2>(9, nullptr),
            GOVElement<&GOVChangePageBoxLayout::fSides, 3>(10, nullptr),
        },
        GOVPageBoxLayoutVisitor::GetSettingsTable());
    return &table;
}

// The box order is offered as one number, a digit per box type (4, 2, 1, 5, 3 reads 42153),
// that variables do not set back, and stored as five whole numbers (0 for an unused place).
void GOVChangePageBoxLayout::InitializeAttributes() {
    GOVDefaultChange::InitializeAttributes();
    long order = 0;
    // Each step shifts the digits left: 4, 42, 421, 4215, 42153. An empty order gives 0.
    for (size_t i = 0; i < fBoxOrder.GetSize(); ++i) order = order * 10 + long(fBoxOrder[i]);
    AddAttribute(kAttrBoxOrder, GValue(order));
}

void GOVChangePageBoxLayout::SaveSelf(GOVisitorSettings& s) const {
    GOVDefaultChange::SaveSelf(s);
    GOPDFDict& d = s.GetDict();
    // All five keys are written whatever the length of the order: one of 4 and 2 is stored as 4,
    // 2, 0, 0, 0.
    for (size_t i = 0; i < 5; ++i) d.PutInteger(11 + long(i), i < fBoxOrder.GetSize() ? long(fBoxOrder[i]) : 0L);
}

void GOVChangePageBoxLayout::LoadSelf(const GOVisitorSettings& s) {
    GOVDefaultChange::LoadSelf(s);
    const GOPDFDict& d = s.GetDict();
    // Starting afresh keeps the loaded boxes from being appended to the order already held.
    fBoxOrder = GTable<GOPage::PageBoxType>();
    for (long i = 0; i < 5; ++i) {
        long type = 0;
        d.GetInteger(11 + i, type);
        // The zeros that fill unused places are dropped here, so a stored 4, 2, 0, 0, 0 loads as
        // an order of two boxes. Numbers that are no box type are dropped too.
        if (type >= GOPage::kMediaBox && type <= GOPage::kArtBox) fBoxOrder.Add(GOPage::PageBoxType(type));
    }
}
