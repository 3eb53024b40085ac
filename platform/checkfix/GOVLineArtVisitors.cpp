/*
 * Finds painted paths with too many nodes or with no visible paint, and removes the latter. Two
 * free functions do the measuring, GOVPathNodeCount and GOVPathIsInvisible; the visitors add only
 * the limit, the logging and the removal. The check and the fix for invisible paths share one
 * test, so they agree on what counts as invisible. The checks look at one path per Visit call,
 * while the fix walks the whole page itself.
 */
#include "GOVLineArtVisitors.h"

#include "GOPath.h"
#include "GOVLoggers.h"
#include "GOVRunScope.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
const GName kAttrLimit("Limit");
const char* const kNodesName = "Nodes";
}  // namespace

// A rectangle plus a subpath of one move, two lines and a close gives 4 + 3 = 7.
long GOVPathNodeCount(const GOPathBase& path)
{
    long nodes = 0;
    for (const GOSubPath& sub : path.GetSubPaths()) {
        // The continue keeps a rectangle's own segments from being counted on top of its four
        // nodes.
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
    : GOVDefaultCheck(kGOVActionCheckPathLength, 1, kStrTitleCheckPathLength), fLimit(limit)
{
}

void GOVCheckPathLength::LogConfiguration()
{
    // The name declared here must be the one Visit sets its value under, hence the shared
    // constant.
    if (GrRecordConfiguration* c = NewLoggingConfiguration(kStrPathTooManyNodes)) c->AddVariableName(kNodesName);
}

void GOVCheckPathLength::Visit(GOPath& path)
{
    const long nodes = GOVPathNodeCount(path);
    // The limit itself passes: with 1000, a path of 1000 nodes is quiet and one of 1001 is logged.
    if (nodes <= fLimit) return;
    GrNamedValues values;
    GrSetNamedValue(values, kNodesName, GrValue(nodes));
    LogCurrentObject(values);
}

void GOVCheckPathLength::InitializeAttributes()
{
    AddAttribute(kAttrLimit, GValue(fLimit));
}

void GOVCheckPathLength::UpdateSelf()
{
    fLimit = long(GetAttribute(kAttrLimit).GetLong());
}

void GOVCheckPathLength::SaveSelf(GOVisitorSettings& s) const
{
    // Key 1 must stay the same here and in LoadSelf, or stored limits are no longer found.
    s.GetDict().PutInteger(1, fLimit);
}

void GOVCheckPathLength::LoadSelf(const GOVisitorSettings& s)
{
    s.GetDict().GetInteger(1, fLimit);
}

bool GOVPathIsInvisible(const GOPathBase& path)
{
    if (path.GetNrSubPaths() == 0) return true;
    const GOGraphicState& state = path.GetGraphicState();
    // Paint and alpha must both be present: a fill at alpha 0 with a stroke at 0.5 still shows,
    // through the stroke.
    const bool fillShows = path.IsFilled() && state.GetFillAlpha() > 0;
    const bool strokeShows = path.IsStroked() && state.GetStrokeAlpha() > 0;
    // A fill of no area still marks the pixels it touches, so only transparency hides it.
    return !fillShows && !strokeShows;
}

GOVCheckInvisible::GOVCheckInvisible() : GOVDefaultCheck(kGOVActionCheckInvisible, 1, kStrTitleCheckInvisible) {}

void GOVCheckInvisible::LogConfiguration()
{
    NewLoggingConfiguration(kStrInvisiblePath);
}

void GOVCheckInvisible::Visit(GOPath& path)
{
    if (GOVPathIsInvisible(path)) LogCurrentObject();
}

GOVRemoveInvisible::GOVRemoveInvisible() : GOVDefaultRemoveBase(kGOVActionRemoveInvisible, 1, kStrTitleRemoveInvisible)
{
    SetReportCategory(GrReportCategory::eFix);
    SetWarningLevel(GrWarningLevel::eNone);
}

void GOVRemoveInvisible::LogConfiguration()
{
    NewLoggingConfiguration(kStrInvisiblePathRemoved);
}

void GOVRemoveInvisible::RunPage(GOVRunScope& scope)
{
    GOVScopeObjects& objects = scope.GetObjects();
    const GOVScopeExtent extent = objects.GetExtent();
    // Extent and selection are read once, before the first removal, so the loop works on the same
    // indices throughout.
    const GOVObjectSet selected = scope.GetState().GetCurrent();
    // Positions stay those of the page as it was when the visitor started.
    for (long i = 0; i < extent.numContents; ++i) {
        if (!selected.ContainsContent(i)) continue;
        auto* path = dynamic_cast<GOPath*>(objects.GetContentObject(i));
        if (!path || !GOVPathIsInvisible(*path)) continue;
        // The box has to be read while the path is still on the page; the change logger needs it
        // after the removal.
        const GRect before = path->GetBoundingBox(1);
        scope.SetCurrentObject(GOVObjectRef::Content(extent.pageIndex, i));
        LogCurrentObject();
        // The empty second rectangle says that nothing takes the path's place. A change is logged
        // only if the removal reports success.
        if (scope.RemoveContentObject(i)) GOVChangeLogger::GetInstance()->LogChange(*this, before, GRect());
    }
}
