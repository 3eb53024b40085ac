/*
 * Checks, selects and alters painted paths and texts by node count, visibility and flatness. The
 * tests are free functions that the visitors share, so a check and its matching selection or
 * removal decide alike. Most visitors receive one object at a time and log against the current
 * one; the removal walks the page itself and therefore has to set the current object before it
 * logs.
 */
#include "GOVLineArtVisitors.h"

#include "GOPath.h"
#include "GOText.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVRunScope.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
const char* const kNodesName = "Nodes";
}  // namespace

long GOVPathNodeCount(const GOPathBase& path) {
    long nodes = 0;
    for (const GOSubPath& sub : path.GetSubPaths()) {
        // A rectangle counts as four nodes without a look at its segments. A path of one rectangle
        // and one closed triangle (move, line, line, close) gives 4 + 3 = 7.
        if (sub.IsRect()) {
            nodes += 4;
            continue;
        }
        for (const GOPathSegment& segment : sub.GetSegments())
            if (segment.type != GOPathSegment::eClose) ++nodes;
    }
    return nodes;
}

GOVCheckPathLength::GOVCheckPathLength(long limit)
    : GOVContentCheck(kGOVActionCheckPathLength, 1, kStrTitleCheckPathLength), fLimit(limit) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckPathLength, kStrPathTooManyNodes, kNodesName)

void GOVCheckPathLength::Visit(GOPath& path) {
    const long nodes = GOVPathNodeCount(path);
    // The limit itself is still allowed: with 1000, a path of 1000 nodes passes and one of 1001 is
    // reported.
    if (nodes <= fLimit) return;
    GrNamedValues values;
    GrSetNamedValue(values, kNodesName, GrValue(nodes));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckPathLength, GOVField<&GOVCheckPathLength::fLimit>(1, "Limit"))

bool GOVPathIsInvisible(const GOPathBase& path) {
    if (path.GetNrSubPaths() == 0) return true;
    const GOGraphicState& state = path.GetGraphicState();
    // Each kind of painting needs both its operator and an alpha above 0. A path with fill alpha 0
    // and stroke alpha 0.5 is visible; a path that neither fills nor strokes leaves both flags
    // false and is invisible.
    const bool fillShows = path.IsFilled() && state.GetFillAlpha() > 0;
    const bool strokeShows = path.IsStroked() && state.GetStrokeAlpha() > 0;
    // A fill of no area still marks the pixels it touches, so only transparency hides it.
    return !fillShows && !strokeShows;
}

bool GOVTextIsInvisible(const GOTextBase& text) {
    // Text of another class is reported as visible. This test has to stay ahead of the mode tests,
    // because modes 4 to 7 set neither flag below and would come out as invisible, and clipping
    // text would then be removed.
    if (!dynamic_cast<const GOText*>(&text)) return false;
    const GOGraphicState& state = text.GetGraphicState();
    const int mode = state.GetTextRenderMode();
    if (mode == 3) return true;
    const bool fills = mode == 0 || mode == 2;
    const bool strokes = mode == 1 || mode == 2;
    const bool fillShows = fills && state.GetFillAlpha() > 0;
    const bool strokeShows = strokes && state.GetStrokeAlpha() > 0;
    return !fillShows && !strokeShows;
}

GOVCheckInvisible::GOVCheckInvisible() : GOVContentCheck(kGOVActionCheckInvisible, 1, kStrTitleCheckInvisible) {}

// The order counts: the text visit asks for entry 1, so the text message has to stay second.
// GOVRemoveInvisible depends on the same order.
GOV_DEFINE_LOG_CONFIGURATIONS(GOVCheckInvisible, {kStrInvisiblePath, {}}, {kStrInvisibleText, {}})

void GOVCheckInvisible::Visit(GOPath& path) {
    if (GOVPathIsInvisible(path)) LogCurrentObject();
}

void GOVCheckInvisible::Visit(GOText& text) {
    if (GOVTextIsInvisible(text)) LogCurrentObject(GrNamedValues(), GetLoggingConfiguration(1));
}

GOVRemoveInvisible::GOVRemoveInvisible()
    : GOVContentVisitor(kGOVActionRemoveInvisible, 1, kStrTitleRemoveInvisible, kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATIONS(GOVRemoveInvisible, {kStrInvisiblePathRemoved, {}}, {kStrInvisibleTextRemoved, {}})

void GOVRemoveInvisible::RunPage(GOVRunScope& scope) {
    GOVScopeObjects& objects = scope.GetObjects();
    const GOVScopeExtent extent = objects.GetExtent();
    // Held as a local copy taken before the loop, so the set tested stays that of the start while
    // objects are being removed.
    const GOVObjectSet selected = scope.GetState().GetCurrent();
    // Positions stay those of the page as it was when the visitor started. The finding is
    // logged before the removal, while the object can still be located on its page.
    for (long i = 0; i < extent.numContents; ++i) {
        if (!selected.ContainsContent(i)) continue;
        GOContentObject* object = objects.GetContentObject(i);
        // The casts give null for a null object as well as for other classes, so both cases fail
        // the test below and are skipped.
        auto* path = dynamic_cast<GOPath*>(object);
        auto* text = dynamic_cast<GOText*>(object);
        if (!(path && GOVPathIsInvisible(*path)) && !(text && GOVTextIsInvisible(*text))) continue;
        // The box is read now because the change log needs it after the object has left the page.
        const GRect before = object->GetBoundingBox(1);
        scope.SetCurrentObject(GOVObjectRef::Content(extent.pageIndex, i));
        LogCurrentObject(GrNamedValues(), text ? GetLoggingConfiguration(1) : nullptr);
        // The change log gets an entry only when the removal reports success.
        if (scope.RemoveContentObject(i)) GOVChangeLogger::GetInstance()->LogChange(*this, before, GRect());
    }
}

bool GOVFlatnessMatches(const GOPathBase& path, double threshold, long op) {
    const double flatness = path.GetGraphicState().GetLineState()->flatness;
    // Both comparisons are strict: with threshold 1, a flatness of 1 matches neither operator. A
    // value other than kBelow acts as kAbove.
    return op == GOVSelectFlatness::kBelow ? flatness < threshold : flatness > threshold;
}

GOVSelectFlatness::GOVSelectFlatness(double threshold, long op)
    : GOVContentSelect(kGOVActionSelectFlatness, 1, kStrTitleSelectFlatness), fThreshold(threshold), fOperator(op) {}

bool GOVSelectFlatness::Select(GOContentObject& object) {
    auto* path = dynamic_cast<GOPath*>(&object);
    return path && GOVFlatnessMatches(*path, fThreshold, fOperator);
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectFlatness, GOVField<&GOVSelectFlatness::fThreshold>(1, nullptr),
                          GOVField<&GOVSelectFlatness::fOperator>(2, nullptr))

GOVCheckFlatness::GOVCheckFlatness(double threshold, long op)
    : GOVContentCheck(kGOVActionCheckFlatness, 1, kStrTitleCheckFlatness), fThreshold(threshold), fOperator(op) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckFlatness, kStrFlatnessFound, "Flatness")

void GOVCheckFlatness::Visit(GOPath& path) {
    if (!GOVFlatnessMatches(path, fThreshold, fOperator)) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Flatness", GrValue(path.GetGraphicState().GetLineState()->flatness));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckFlatness, GOVField<&GOVCheckFlatness::fThreshold>(1, nullptr),
                          GOVField<&GOVCheckFlatness::fOperator>(2, nullptr))

GOVChangeFlatness::GOVChangeFlatness(double flatness)
    : GOVOneSettingVisitor(flatness, kGOVActionChangeFlatness, 1, kStrTitleChangeFlatness, kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeFlatness, kStrFlatnessChanged)

void GOVChangeFlatness::Visit(GOPath& path) {
    // A path that already has the exact value is left alone, so it neither marks the page as
    // changed nor produces a finding.
    if (path.GetGraphicState().GetLineState()->flatness == fSetting) return;
    path.EditGraphicState().EditLineState().flatness = fSetting;
    // Without a run scope the path is still edited and logged; only the changed mark is left out.
    if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
    LogCurrentObject();
}
