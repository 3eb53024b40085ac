#include "GOVLineArtVisitors.h"

#include "GOPath.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
const GName kAttrLimit("Limit");
const char* const kNodesName = "Nodes";
}  // namespace

long GOVPathNodeCount(const GOPathBase& path)
{
    long nodes = 0;
    for (const GOSubPath& sub : path.GetSubPaths()) {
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
    if (GrRecordConfiguration* c = NewLoggingConfiguration(kStrPathTooManyNodes)) c->AddVariableName(kNodesName);
}

void GOVCheckPathLength::Visit(GOPath& path)
{
    const long nodes = GOVPathNodeCount(path);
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
    s.GetDict().PutInteger(1, fLimit);
}

void GOVCheckPathLength::LoadSelf(const GOVisitorSettings& s)
{
    s.GetDict().GetInteger(1, fLimit);
}
