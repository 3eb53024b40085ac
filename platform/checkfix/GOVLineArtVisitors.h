#pragma once
#include "GOVFamilies.h"

class GOPathBase;

// Checks of vector line art (painted paths).

// The number of nodes of a path: one per move, line and curve segment, four per rectangle;
// closing a subpath adds none.
long GOVPathNodeCount(const GOPathBase& path);

// Reports painted paths with more nodes than the limit; each finding names the path and
// logs "Nodes", its node count.
class GOVCheckPathLength : public GOVDefaultCheck {
public:
    explicit GOVCheckPathLength(long limit = 1000);
    GOV_DECLARE_CLONE(GOVCheckPathLength)

    long GetLimit() const { return fLimit; }
    bool WantsContent() const override { return true; }
    void LogConfiguration() override;
    void Visit(GOPath& path) override;

protected:
    void InitializeAttributes() override;
    void UpdateSelf() override;
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    long fLimit;
};
