#pragma once
#include "GOVFamilies.h"
#include "GOVFamilyDeclarations.h"
#include "GOVSettingVisitor.h"

class GOPathBase;
class GOTextBase;

// Checks of vector line art (painted paths).

// The number of nodes of a path: one per move, line and curve segment, four per rectangle;
// closing a subpath adds none.
long GOVPathNodeCount(const GOPathBase& path);

// Reports painted paths with more nodes than the limit; each finding names the path and
// logs "Nodes", its node count.
class GOVCheckPathLength : public GOVContentCheck {
public:
    explicit GOVCheckPathLength(long limit = 1000);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckPathLength)

    long GetLimit() const { return fLimit; }
    void Visit(GOPath& path) override;

private:
    long fLimit;
};

// Whether a painted path shows nothing: it has no geometry, or everything it paints (fill
// and stroke by what it draws) is fully transparent (constant alpha 0). A fill that encloses
// no area is not invisible: renderers mark the pixels it touches.
bool GOVPathIsInvisible(const GOPathBase& path);

// Whether a text shows nothing: render mode 3 (neither filled, stroked nor clipping), or
// everything its render mode paints is fully transparent (constant alpha 0). Clipping text
// (modes 4 to 7) is no GOText and never counts: it changes what later objects show.
bool GOVTextIsInvisible(const GOTextBase& text);

// Reports painted paths (GOVPathIsInvisible) and texts (GOVTextIsInvisible) that show nothing;
// each finding names the object.
class GOVCheckInvisible : public GOVContentCheck {
public:
    GOVCheckInvisible();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckInvisible)

    void Visit(GOPath& path) override;
    void Visit(GOText& text) override;
};

// Removes the selected painted paths and texts that show nothing (GOVPathIsInvisible,
// GOVTextIsInvisible) from their page or form; with logging on, each removal is a finding
// (category "Fix").
class GOVRemoveInvisible : public GOVContentVisitor<GOVDefaultRemoveBase> {
public:
    GOVRemoveInvisible();
    GOV_DECLARE_LOGGING_CLONE(GOVRemoveInvisible)

    void RunPage(GOVRunScope& scope) override;
};

// Flatness of painted paths (the tolerance the curves are drawn with, "i" operator).
// FlatnessOperator 1 selects paths whose flatness is below the threshold, 2 those above it.
bool GOVFlatnessMatches(const GOPathBase& path, double threshold, long op);

class GOVSelectFlatness : public GOVContentSelect {
public:
    enum FlatnessOperator : long { kBelow = 1, kAbove = 2 };
    GOVSelectFlatness(double threshold = 0, long op = kAbove);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectFlatness)

    bool Select(GOContentObject& object) override;

private:
    double fThreshold;
    long fOperator;
};

// Reports painted paths whose flatness is below or above the threshold; each finding logs
// "Flatness".
class GOVCheckFlatness : public GOVContentCheck {
public:
    GOVCheckFlatness(double threshold = 0, long op = GOVSelectFlatness::kAbove);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckFlatness)

    void Visit(GOPath& path) override;

private:
    double fThreshold;
    long fOperator;
};

// Sets the flatness of the selected painted paths to the given value.
class GOVChangeFlatness : public GOVOneSettingVisitor<GOVDefaultChange, double, nullptr> {
public:
    explicit GOVChangeFlatness(double flatness = 1);
    using GOVDefaultChange::Visit;
    GOV_DECLARE_LOGGING_CLONE(GOVChangeFlatness)

    void Visit(GOPath& path) override;
};
