/*
 * Selects, reports and changes page annotations by subtype, print flags, external action and
 * position. Small helpers reduce an annotation to a type bit, a print state or a link kind, and
 * the selecting, checking and fixing visitors share them, so a selection and a check with the same
 * setting agree on what matches. Moving against a page box takes two stages: Visit either shifts
 * the rectangle at once or notes the annotation's index, and RunPage, once the page has been
 * visited, draws the noted appearances into the page content and removes their annotations. That
 * order matters, because the noted indexes hold only while the page's annotation list is
 * unchanged.
 */
#include "GOVAnnotationVisitors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "GException.h"
#include "GOAnnotation.h"
#include "GODocChange.h"
#include "GOPage.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVDefaultRemove.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVRunScope.h"
#include "GOVSelectInRegion.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {

constexpr double kAnnotPrintingMargin = 9.0;  // an eighth of an inch

// Pairs a subtype, written without its slash, with the mask bit that stands for it. Each row has a
// bit of its own, so masks combine with OR: 0x5 means Text and Link.
struct SubtypeBit {
    const char* name;
    long bit;
};
// The Popup row must stay equal to kGOVAnnotPopup, because the print visitors compare the bit
// found here with that constant. A subtype without a row counts as kGOVAnnotOther.
const SubtypeBit kSubtypeBits[] = {
    {"Text", 0x1},
    {"FreeText", 0x2},
    {"Link", 0x4},
    {"Movie", 0x8},
    {"Line", 0x10},
    {"Square", 0x20},
    {"Circle", 0x40},
    {"Polygon", 0x80},
    {"PolyLine", 0x100},
    {"Highlight", 0x200},
    {"Underline", 0x400},
    {"Squiggly", 0x800},
    {"StrikeOut", 0x1000},
    {"FileAttachment", 0x2000},
    {"Stamp", 0x4000},
    {"Widget", 0x8000},
    {"Caret", 0x10000},
    {"Sound", 0x20000},
    {"Popup", 0x40000},
    {"Ink", 0x80000},
    {"Projection", 0x100000},
    {"Redact", 0x200000},
    {"PrinterMark", 0x400000},
    {"Watermark", 0x800000},
    {"Screen", 0x1000000},
    {"TrapNet", 0x2000000},
};

GrValue AnnotYesNo(bool yes) {
    return GrValue(GString(yes ? "yes" : "no"));
}

// Starts the value set of the findings here. Visitors that log more add their values to the
// returned set, and GOVRemoveAnnot hands the function itself to the removal logging.
GrNamedValues TypeValues(const GOAnnotation& annotation) {
    GrNamedValues values;
    GrSetNamedValue(values, "AnnotationType", GrValue(GOVAnnotationTypeName(annotation)));
    return values;
}

// The page of the scope being visited (null in the document scope).
GOPage* PageOf(const GOVisitorBase& visitor) {
    GOVRunScope* scope = visitor.GetRunScope();
    return scope ? scope->GetPage() : nullptr;
}

// The margin is in PDF units of 1/72 inch and comes off each side: a trim box of 0 0 612 792
// leaves 9 9 603 783.
GRect PrintingArea(const GOPage& page) {
    GRect box = page.GetPageBox(GOPage::kTrimBox);
    box.Inset(kAnnotPrintingMargin);
    return box;
}

// Expects a single bit, as KindOfAction returns it; a combination of kinds would match no case and
// give an empty name.
const char* LinkKindName(long kind) {
    switch (kind) {
        case kGOVLinkURI:
            return "web";
        case kGOVLinkLaunch:
            return "launch";
        case kGOVLinkRemote:
            return "file";
        default:
            return "";
    }
}

// Returns one bit at most, and 0 for anything that is not an action dictionary with a name in /S,
// so the null handle of a fruitless FindExternalAction can be passed straight in. Actions that
// stay in the document, such as GoTo, also give 0.
long KindOfAction(QPDFObjectHandle action) {
    if (!action.isDictionary()) return 0;
    QPDFObjectHandle type = action.getKey("/S");
    if (!type.isName()) return 0;
    const std::string s = type.getName();
    if (s == "/URI") return kGOVLinkURI;
    if (s == "/Launch") return kGOVLinkLaunch;
    if (s == "/GoToR" || s == "/GoToE" || s == "/ImportData" || s == "/SubmitForm") return kGOVLinkRemote;
    return 0;
}

// The target an external action names: its URI or its file.
GString TargetOf(QPDFObjectHandle action) {
    if (!action.isDictionary()) return GString();
    // A URI takes precedence over a file. An action with neither gives an empty target and is
    // still reported.
    QPDFObjectHandle uri = action.getKey("/URI");
    if (uri.isString()) return GString(uri.getUTF8Value().c_str());
    QPDFObjectHandle file = action.getKey("/F");
    // A file specification may be a plain string or a dictionary; in a dictionary the Unicode name
    // /UF is preferred to /F.
    if (file.isDictionary()) file = file.hasKey("/UF") ? file.getKey("/UF") : file.getKey("/F");
    if (file.isString()) return GString(file.getUTF8Value().c_str());
    return GString();
}

// The first action of the chain (/A and its /Next entries) of one of the kinds; a null
// handle when none. Each action is looked at once, so cyclic chains end.
QPDFObjectHandle FindExternalAction(const GOAnnotation& annotation, long kinds) {
    try {
        // The vector serves as a stack, so the chain is walked depth first: an action is tested
        // before its successors, and the successors of one array entry come before the entry after
        // it.
        std::vector<QPDFObjectHandle> pending{annotation.GetDict().GetHandle().getKey("/A")};
        std::set<QPDFObjGen> seen;
        while (!pending.empty()) {
            QPDFObjectHandle action = pending.back();
            pending.pop_back();
            // A missing /A or /Next arrives as a null handle and is dropped here, which is how a
            // chain normally ends.
            if (!action.isDictionary()) continue;
            if (action.isIndirect() && !seen.insert(action.getObjGen()).second) continue;
            if (KindOfAction(action) & kinds) return action;
            QPDFObjectHandle next = action.getKey("/Next");
            // Array entries are pushed last to first, so that the first one is popped next and the
            // file's order decides which match counts as the first.
            if (next.isArray())
                for (int i = next.getArrayNItems() - 1; i >= 0; --i) pending.push_back(next.getArrayItem(i));
            else
                pending.push_back(next);
        }
    } catch (...) {
        GRethrowAsGException();
    }
    return QPDFObjectHandle::newNull();
}

}  // namespace

// A missing subtype equals no row and therefore also yields kGOVAnnotOther, so the result is never
// 0 for lack of a subtype.
long GOVAnnotationTypeBit(const GOAnnotation& annotation) {
    const GName subtype = annotation.GetSubType();
    for (const SubtypeBit& entry : kSubtypeBits)
        if (subtype == GName(entry.name)) return entry.bit;
    return kGOVAnnotOther;
}

GString GOVAnnotationTypeName(const GOAnnotation& annotation) {
    const GName subtype = annotation.GetSubType();
    return subtype.IsEmpty() ? GString("(none)") : GString(subtype.GetString());
}

bool GOVAnnotationPrints(const GOAnnotation& annotation) {
    const long flags = annotation.GetFlags();
    return (flags & GOAnnotation::kPrint) && !(flags & GOAnnotation::kHidden);
}

// Actions of other kinds are passed over, not taken as the answer: for a Launch action followed by
// a URI action, kinds = kGOVLinkURI gives kGOVLinkURI, while a mask of both gives kGOVLinkLaunch.
long GOVExternalLinkKind(const GOAnnotation& annotation, long kinds) {
    return KindOfAction(FindExternalAction(annotation, kinds)) & kinds;
}

// GOVSelectAnnotation -----------------------------------------------------------------------

GOVSelectAnnotation::GOVSelectAnnotation(long mask)
    : GOVSettingVisitor(kGOVActionSelectAnnotation, kStrTitleSelectAnnotation, "Mask", mask) {}

// A mask of 0, the default, selects nothing.
bool GOVSelectAnnotation::Select(GOAnnotation& annotation) {
    return (GOVAnnotationTypeBit(annotation) & fSetting) != 0;
}

// GOVCheckAnnotationType --------------------------------------------------------------------

GOVCheckAnnotationType::GOVCheckAnnotationType(long mask)
    : GOVSettingVisitor(kGOVActionCheckAnnotationType, kStrTitleCheckAnnotationType, "Mask", mask) {
    SetReportCategory(GrReportCategory::eCheck);
}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckAnnotationType, kStrAnnotationType, "AnnotationType")

void GOVCheckAnnotationType::Visit(GOAnnotation& annotation) {
    if (GOVAnnotationTypeBit(annotation) & fSetting) LogCurrentObject(TypeValues(annotation));
}

// GOVSelectAnnotationByPrint ----------------------------------------------------------------

GOVSelectAnnotationByPrint::GOVSelectAnnotationByPrint(bool printing)
    : GOVSettingVisitor(kGOVActionSelectAnnotationByPrint, kStrTitleSelectAnnotationByPrint, "Printing", printing) {}

// Popups are ruled out first, since otherwise they would turn up under one of the two settings.
// Hidden outweighs Print: an annotation with both flags set is selected by printing = false.
bool GOVSelectAnnotationByPrint::Select(GOAnnotation& annotation) {
    return GOVAnnotationTypeBit(annotation) != kGOVAnnotPopup && GOVAnnotationPrints(annotation) == fSetting;
}

// GOVCheckAnnotPrintSetting -----------------------------------------------------------------

GOVCheckAnnotPrintSetting::GOVCheckAnnotPrintSetting(bool printing)
    : GOVSettingVisitor(kGOVActionCheckAnnotPrintSetting, kStrTitleCheckAnnotPrintSetting, "Printing", printing) {
    SetReportCategory(GrReportCategory::eCheck);
}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckAnnotPrintSetting, kStrAnnotPrintSetting, "AnnotationType", "Prints")

void GOVCheckAnnotPrintSetting::Visit(GOAnnotation& annotation) {
    // Popups are skipped under both settings, as in GOVSelectAnnotationByPrint.
    if (GOVAnnotationTypeBit(annotation) == kGOVAnnotPopup) return;
    const bool prints = GOVAnnotationPrints(annotation);
    if (prints != fSetting) return;
    GrNamedValues values = TypeValues(annotation);
    GrSetNamedValue(values, "Prints", AnnotYesNo(prints));
    LogCurrentObject(values);
}

// GOVChangeAnnotPrintSetting ----------------------------------------------------------------

GOVChangeAnnotPrintSetting::GOVChangeAnnotPrintSetting(bool print)
    : GOVSettingVisitor(kGOVActionChangeAnnotPrintSetting, kStrTitleChangeAnnotPrintSetting, "Printing", print,
                        kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeAnnotPrintSetting, kStrAnnotPrintSettingChanged, "AnnotationType", "Prints")

void GOVChangeAnnotPrintSetting::Visit(GOAnnotation& annotation) {
    // An annotation already in the wanted state is neither marked nor logged, so a second run over
    // the same page finds nothing to do.
    if (GOVAnnotationTypeBit(annotation) == kGOVAnnotPopup || GOVAnnotationPrints(annotation) == fSetting) return;
    const long flags = annotation.GetFlags();
    // With the PDF flag values Hidden = 2 and Print = 4, switching on turns 2 into (2 | 4) & ~2 =
    // 4, and switching off turns 5 into 1. Switching off need not look at Hidden, because an
    // annotation that gets this far with fSetting false prints and so has Hidden clear. Other
    // flags are kept.
    annotation.SetFlags(fSetting ? (flags | GOAnnotation::kPrint) & ~long(GOAnnotation::kHidden)
                                 : flags & ~long(GOAnnotation::kPrint));
    GOMarkChanged(annotation.GetDict().GetHandle());
    if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
    const GRect rect = annotation.GetRect();
    // The rectangle is passed as both the old and the new one, since only the flags change and
    // nothing moves.
    GOVChangeLogger::GetInstance()->LogChange(*this, rect, rect);
    GrNamedValues values = TypeValues(annotation);
    GrSetNamedValue(values, "Prints", AnnotYesNo(fSetting));
    LogCurrentObject(values);
}

// GOVSelectExtLinkAnnot ---------------------------------------------------------------------

GOVSelectExtLinkAnnot::GOVSelectExtLinkAnnot(long kinds)
    : GOVSettingVisitor(kGOVActionSelectExtLinkAnnot, kStrTitleSelectExtLinkAnnot, "Kinds", kinds) {}

bool GOVSelectExtLinkAnnot::Select(GOAnnotation& annotation) {
    return GOVExternalLinkKind(annotation, fSetting) != 0;
}

// GOVCheckExternalLink ----------------------------------------------------------------------

GOVCheckExternalLink::GOVCheckExternalLink(long kinds)
    : GOVSettingVisitor(kGOVActionCheckExternalLink, kStrTitleCheckExternalLink, "Kinds", kinds) {
    SetReportCategory(GrReportCategory::eCheck);
}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckExternalLink, kStrExternalLink, "AnnotationType", "LinkKind", "Target")

void GOVCheckExternalLink::Visit(GOAnnotation& annotation) {
    // Fetches the action itself instead of calling GOVExternalLinkKind, because its target is
    // logged too. When no action matches, the null handle gives kind 0 and nothing is reported.
    QPDFObjectHandle action = FindExternalAction(annotation, fSetting);
    const long kind = KindOfAction(action) & fSetting;
    if (!kind) return;
    GrNamedValues values = TypeValues(annotation);
    GrSetNamedValue(values, "LinkKind", GrValue(GString(LinkKindName(kind))));
    GrSetNamedValue(values, "Target", GrValue(TargetOf(action)));
    LogCurrentObject(values);
}

// GOVRemoveAnnot ----------------------------------------------------------------------------

GOVRemoveAnnot::GOVRemoveAnnot()
    : GOVAnnotationsVisitor(kGOVActionRemoveAnnot, 1, kStrTitleRemoveAnnot, kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVRemoveAnnot, kStrAnnotationRemoved, "AnnotationType")

long GOVRemoveAnnot::RemoveAnnotations(GOPage& page, const std::set<long>& indexes) {
    return page.RemoveAnnotations(indexes);
}

void GOVRemoveAnnot::RunPage(GOVRunScope& scope) {
    GOPage* page = scope.GetPage();
    if (!page) return;
    // The findings are logged while the annotations still exist, and the indexes are gathered into
    // one set before any removal, since taking an annotation out shifts the indexes behind it.
    const std::set<long> indexes = GOVLogAnnotationRemovals(*this, scope, false, TypeValues);
    if (RemoveAnnotations(*page, indexes) > 0) scope.MarkChanged();
}

// GOVMoveObjectsInOutBox --------------------------------------------------------------------

GOVMoveObjectsInOutBox::GOVMoveObjectsInOutBox(long pageBox, bool inside, bool annotations)
    : GOVDocumentChange(kGOVActionMoveObjectsInOutBox, 1, kStrTitleMoveObjectsInOutBox, kGOVFixFindings),
      fPageBox(pageBox),
      fInside(inside),
      fAnnotations(annotations) {}

// The order counts: Visit fetches the flattening configuration by index 1, so the one for moves
// must stay first.
GOV_DEFINE_LOG_CONFIGURATIONS(GOVMoveObjectsInOutBox, {kStrAnnotationMoved, {"AnnotationType"}},
                              {kStrAnnotationFlattened, {"AnnotationType", "Name"}})

GRect GOVMoveObjectsInOutBox::MovedRect(const GRect& rect, const GRect& box, bool inside) {
    GRect moved = rect;
    // Opposite edges move by the same amount, so a moved rectangle keeps its width and height.
    auto shift = [&](double dx, double dy) {
        moved.left += dx;
        moved.right += dx;
        moved.bottom += dy;
        moved.top += dy;
    };
    if (inside) {
        if (box.Contains(rect)) return rect;
        // Into the box by the shortest way; a rectangle wider or taller than the box keeps
        // its lower left corner at the box's.
        double dx = 0, dy = 0;
        // With a box from 0 to 100, a rectangle from 90 to 120 gets dx = 100 - 120 = -20 and ends
        // at 70 to 100. The width test has to come before the right-edge test: a rectangle from 20
        // to 150 gets dx = -20 and starts at 0, whereas aligning its right edge would push its
        // left edge out to -30.
        if (rect.right - rect.left > box.right - box.left || rect.left < box.left)
            dx = box.left - rect.left;
        else if (rect.right > box.right)
            dx = box.right - rect.right;
        // The vertical shift follows the same rule independently, so a rectangle beyond a corner
        // moves both ways.
        if (rect.top - rect.bottom > box.top - box.bottom || rect.bottom < box.bottom)
            dy = box.bottom - rect.bottom;
        else if (rect.top > box.top)
            dy = box.top - rect.top;
        shift(dx, dy);
        return moved;
    }
    if (!rect.Intersects(box)) return rect;
    // Out of the box to the nearest side.
    const double toLeft = rect.right - box.left, toRight = box.right - rect.left;
    // Each distance is how far the rectangle must travel to clear the box on that side. In a box
    // of 0 0 100 100, a rectangle from 80 to 110 across and 40 to 60 up has toLeft 110, toRight
    // 20, toBottom 60 and toTop 60, so it moves right by 20 and ends at 100 to 130.
    const double toBottom = rect.top - box.bottom, toTop = box.top - rect.bottom;
    const double least = std::min(std::min(toLeft, toRight), std::min(toBottom, toTop));
    // Exact comparison works because least is one of the four values, unaltered. Ties go to left,
    // then right, then bottom, then top.
    if (least == toLeft)
        shift(-toLeft, 0);
    else if (least == toRight)
        shift(toRight, 0);
    else if (least == toBottom)
        shift(0, -toBottom);
    else
        shift(0, toTop);
    return moved;
}

void GOVMoveObjectsInOutBox::RunPage(GOVRunScope& scope) {
    // The set belongs to one page. It is emptied before the visit so that no index left from
    // another page, for instance after a run that ended in an exception, is applied to this one.
    fFlatten.clear();
    GOVDocumentChange::RunPage(scope);
    GOPage* page = scope.GetPage();
    if (!page || fFlatten.empty()) return;
    // Drawing has to precede removal, because it reads the appearances from the annotations at
    // these indexes.
    const std::set<long> drawn = GOVFlattenAnnotations(*page, fFlatten);
    fFlatten.clear();
    if (drawn.empty()) return;
    // Only what was actually drawn is removed; an annotation that could not be drawn stays, so
    // that its appearance is not lost from the page.
    page->RemoveAnnotations(drawn);
    GOMarkChanged(page->GetPageDict().GetHandle());
    scope.MarkChanged();
}

// A box number outside media to art makes the visitor do nothing unless the printing area was set,
// which takes the place of fPageBox in Moves.
bool GOVMoveObjectsInOutBox::MovesAnnotations() const {
    return fAnnotations && (fPrintingArea || (fPageBox >= GOPage::kMediaBox && fPageBox <= GOPage::kArtBox));
}

// The caller may use moved only when the result is true; for a rectangle without area, or with
// swapped edges, it is left untouched.
bool GOVMoveObjectsInOutBox::Moves(const GOPage& page, const GRect& rect, GRect& moved) const {
    if (rect.right <= rect.left || rect.top <= rect.bottom) return false;
    moved = MovedRect(rect, fPrintingArea ? PrintingArea(page) : page.GetPageBox(fPageBox), fInside);
    return !(moved == rect);
}

bool GOVMoveObjectsInOutBox::ChangesNothingIn(GODocument& document) const {
    if (!MovesAnnotations()) return true;
    // Every annotation of every page, whether the run would visit it or not. A page that
    // cannot be read so far may change.
    try {
        const long pages = document.GetNumPages();
        for (long i = 0; i < pages; ++i) {
            std::shared_ptr<GOPage> page = document.GetPage(i);
            if (!page) return false;
            // Without an /Annots array there is nothing to move, so the annotation list is not
            // built for such a page.
            if (!page->GetPageDict().GetHandle().getKey("/Annots").isArray()) continue;
            GRect moved;
            // This is the same test that Visit makes before it shifts or flattens, so both
            // outcomes are covered. The two must be kept in step, or a run could be taken as
            // needless when it would change something.
            for (const GOAnnotation& annotation : page->GetAnnotations())
                if (Moves(*page, annotation.GetRect(), moved)) return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

void GOVMoveObjectsInOutBox::Visit(GOAnnotation& annotation) {
    GOPage* page = PageOf(*this);
    if (!page || !MovesAnnotations()) return;
    const GRect rect = annotation.GetRect();
    GRect moved;
    if (!Moves(*page, rect, moved)) return;
    GOVRunScope* scope = GetRunScope();
    // Flattening needs the annotation's index on the page, which only the scope's current object
    // supplies. Without it, or without a printable appearance, the rectangle is shifted instead.
    if (scope && scope->GetCurrentObject().kind == GOVObjectKind::kAnnotation && GOVHasPrintableAppearance(annotation)) {
        // What it prints stays where it printed; the annotation goes once the page is visited.
        fFlatten.insert(scope->GetCurrentObject().index);
        GrNamedValues values = TypeValues(annotation);
        QPDFObjectHandle dict = annotation.GetDict().GetHandle();
        std::string name;
        // Builds the full field name from the widget up to the root: /T "City" below a parent with
        // /T "Address" gives "Address.City". Levels without /T add nothing, and the limit of 64
        // levels ends a cyclic /Parent chain.
        for (int depth = 0; dict.isDictionary() && depth < 64; ++depth) {
            QPDFObjectHandle t = dict.getKey("/T");
            if (t.isString()) name = t.getUTF8Value() + (name.empty() ? "" : "." + name);
            dict = dict.getKey("/Parent");
        }
        GrSetNamedValue(values, "Name", GrValue(GString(name.c_str())));
        // Old and new rectangle are the same here, because the flattened appearance is drawn where
        // the annotation stood.
        GOVChangeLogger::GetInstance()->LogChange(*this, rect, rect);
        LogCurrentObject(values, GetNumLoggingConfigurations() > 1 ? GetLoggingConfiguration(1) : nullptr);
        return;
    }
    // The size is unchanged, so an appearance fitted to the rectangle keeps its scale.
    annotation.SetRect(moved);
    GOMarkChanged(annotation.GetDict().GetHandle());
    if (scope) scope->MarkChanged();
    GOVChangeLogger::GetInstance()->LogChange(*this, rect, moved);
    LogCurrentObject(TypeValues(annotation));
}

bool GOVHasPrintableAppearance(const GOAnnotation& annotation) {
    if (!GOVAnnotationPrints(annotation)) return false;
    QPDFObjectHandle dict = annotation.GetDict().GetHandle();
    QPDFObjectHandle appearance = GOAnnotation::GetNormalAppearance(dict);
    if (!appearance.isStream()) return false;
    // A missing /Subtype is accepted, since GOVFlattenAnnotations fills it in; another XObject
    // type, such as an image, is refused.
    QPDFObjectHandle subtype = appearance.getDict().getKey("/Subtype");
    if (subtype.isName() && subtype.getName() != "/Form") return false;
    GMatrix placement;
    // Only success matters here; the matrix is discarded and GOVFlattenAnnotations computes it
    // again.
    return GOAnnotation::GetAppearancePlacement(dict, appearance, placement);
}

namespace {
// How many levels of q a content leaves open at its end (0 when it cannot be read).
class AVOpenSaveLevels : public QPDFObjectHandle::ParserCallbacks {
public:
    void handleObject(QPDFObjectHandle object) override {
        if (!object.isOperator()) return;
        const std::string op = object.getOperatorValue();
        if (op == "q") ++fDepth;
        // A Q without an open q is ignored, so the count never goes below 0: "q Q Q q" ends at 1.
        if (op == "Q" && fDepth > 0) --fDepth;
    }
    void handleEOF() override {}
    long fDepth = 0;
};

// Parses the page's content streams as one sequence, so a q in one stream and its Q in the next
// cancel out. The cap of 10000 bounds the run of Q operators written from the result.
long AVOpenLevelsOf(QPDFObjectHandle page) {
    try {
        AVOpenSaveLevels levels;
        QPDFPageObjectHelper(page).parseContents(&levels);
        return std::min(levels.fDepth, 10000L);
    } catch (const std::exception&) {
        return 0;
    }
}

// Writes fixed notation because PDF numbers have no exponent form. Trailing zeros go, then a bare
// point: 0.5 is printed as "0.500000" and becomes "0.5", and 100 becomes "100", its own zeros
// being shielded by the point. A value such as -0.0000003 rounds to "-0.000000", shrinks to "-0"
// and is returned as "0".
std::string AVNumber(double v) {
    if (std::fabs(v) < 1e-7) v = 0;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.6f", v);
    std::string s(buffer);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}
}  // namespace

std::set<long> GOVFlattenAnnotations(GOPage& page, const std::set<long>& indexes) {
    std::set<long> drawn;
    try {
        const std::vector<GOAnnotation> annotations = page.GetAnnotations();
        std::string draws;
        QPDFObjectHandle xobjects;
        QPDFObjectHandle pageDict = page.GetPageDict().GetHandle();
        QPDF* q = pageDict.getOwningQPDF();
        // The new content streams need an owning document, so a page without one is left as it is.
        if (!q) return drawn;
        long next = 1;
        for (long index : indexes) {
            // Indexes beyond the page's annotations are skipped and do not appear in the result.
            if (index < 0 || index >= long(annotations.size())) continue;
            const GOAnnotation& annotation = annotations[size_t(index)];
            if (!GOVHasPrintableAppearance(annotation)) continue;
            QPDFObjectHandle dict = annotation.GetDict().GetHandle();
            QPDFObjectHandle appearance = GOAnnotation::GetNormalAppearance(dict);
            GMatrix placement;
            if (!appearance.isIndirect() || !GOAnnotation::GetAppearancePlacement(dict, appearance, placement)) continue;
            // The resources are prepared at the first annotation that can be drawn, so a page with
            // none keeps its resource dictionary untouched. The handle is then reused for the
            // remaining annotations.
            if (!xobjects.isInitialized()) {
                QPDFObjectHandle resources = page.MakeResourcesOwn().GetHandle();
                if (!resources.isDictionary()) {
                    resources = QPDFObjectHandle::newDictionary();
                    pageDict.replaceKey("/Resources", resources);
                }
                xobjects = resources.getKey("/XObject");
                if (!xobjects.isDictionary()) {
                    xobjects = QPDFObjectHandle::newDictionary();
                    resources.replaceKey("/XObject", xobjects);
                } else if (xobjects.isIndirect()) {
                    // Perhaps shared with other pages: the page gets its own.
                    xobjects = xobjects.shallowCopy();
                    resources.replaceKey("/XObject", xobjects);
                }
            }
            // An appearance stream is a form XObject whether or not it says so.
            QPDFObjectHandle formDict = appearance.getDict();
            if (!formDict.getKey("/Type").isName()) formDict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
            if (!formDict.getKey("/Subtype").isName()) formDict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
            std::string name;
            // The counter runs on across annotations, and names already taken are passed over, so
            // a page flattened before keeps its earlier entries: with /FlattenedAnnot1 present,
            // the next one becomes /FlattenedAnnot2.
            do {
                name = "/FlattenedAnnot" + std::to_string(next++);
            } while (xobjects.hasKey(name));
            xobjects.replaceKey(name, appearance);
            // Each appearance has its own q and Q, so one placement matrix does not carry over to
            // the next. The set is walked in ascending order, so where appearances overlap, the
            // one with the higher index is painted on top.
            draws += "q " + AVNumber(placement.a) + " " + AVNumber(placement.b) + " " + AVNumber(placement.c) +
                     " " + AVNumber(placement.d) + " " + AVNumber(placement.e) + " " + AVNumber(placement.f) +
                     " cm " + name + " Do Q\n";
            drawn.insert(index);
        }
        // Up to this point the page content has not been touched; with nothing drawn it gets no
        // wrapper either.
        if (drawn.empty()) return drawn;
        // The page's own content is wrapped, so that the appearances are drawn in the page's
        // default space whatever state the content leaves.
        std::string restore = "\n";
        // The open levels must be counted before the wrapper is added, or its own q would be
        // counted as well. Content that leaves two levels open gets "Q Q " here and the wrapper's
        // closing Q after it. The leading line break keeps the operators apart from the last token
        // of the content.
        for (long open = AVOpenLevelsOf(pageDict); open > 0; --open) restore += "Q ";
        QPDFPageObjectHelper helper(pageDict);
        // The last argument chooses the place: true puts the stream before the existing content,
        // false after it. Both are needed, since the q of the first is closed by the Q in the
        // second.
        helper.addPageContents(QPDFObjectHandle::newStream(q, "q\n"), true);
        helper.addPageContents(QPDFObjectHandle::newStream(q, restore + "Q\n" + draws), false);
        // The content was changed through qpdf directly, behind the page object, so anything the
        // page has cached from it must be dropped.
        page.ClearCaches();
        GOMarkChanged(pageDict);
    } catch (...) {
        GRethrowAsGException();
    }
    return drawn;
}

// fFlatten is not listed: it is working state that RunPage rebuilds for each page, not a setting.
GOV_DEFINE_SETTINGS_TABLE(GOVMoveObjectsInOutBox, GOVField<&GOVMoveObjectsInOutBox::fPageBox>(1, nullptr),
                          GOVField<&GOVMoveObjectsInOutBox::fInside>(2, nullptr),
                          GOVField<&GOVMoveObjectsInOutBox::fAnnotations>(3, nullptr),
                          GOVField<&GOVMoveObjectsInOutBox::fPrintingArea>(4, nullptr))

// GOVCheckAnnotInArea -----------------------------------------------------------------------

GOVCheckAnnotInArea::GOVCheckAnnotInArea(Area area)
    : GOVAnnotationsVisitor(kGOVActionCheckAnnotInArea, 1, kStrTitleCheckAnnotInArea), fArea(area) {
    SetReportCategory(GrReportCategory::eCheck);
}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckAnnotInArea, kStrAnnotationInArea, "AnnotationType")

void GOVCheckAnnotInArea::Visit(GOAnnotation& annotation) {
    GOPage* page = PageOf(*this);
    if (!page) return;
    GRect area;
    // fArea is a plain long that the settings table can also reach, so a value outside the enum is
    // possible; it reports nothing.
    switch (fArea) {
        case kPrintingArea:
            area = PrintingArea(*page);
            break;
        case kTrimBox:
            area = page->GetPageBox(GOPage::kTrimBox);
            break;
        case kCropBox:
            area = page->GetPageBox(GOPage::kCropBox);
            break;
        default:
            return;
    }
    // An annotation counts whether it lies wholly inside the area or only crosses its border.
    if (GOVSelectInRegion::Matches(annotation.GetRect(), area, GOVSelectInRegion::kInsideOrAcross, true))
        LogCurrentObject(TypeValues(annotation));
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckAnnotInArea, GOVField<&GOVCheckAnnotInArea::fArea>(1, nullptr))
