#pragma once
#include "GOVisitorBase.h"

// A cosmetic group of an action list (action id 4724): arranges the actions that follow it
// for display and never runs. It stores its place in the combined sequence of actions and
// cosmetics and how many of the following elements belong to it (nested groups count as one).
class GOVCosmeticGroup : public GOVisitorBase {
public:
    GOVCosmeticGroup();
    GOV_DECLARE_SETTINGS_VISITOR(GOVCosmeticGroup)
    long GetType() const override { return kCosmetic; }

    long GetLocationInActionList() const { return fLocation; }
    void SetLocationInActionList(long location) { fLocation = location; }
    long GetNumberOfChildren() const { return fChildren; }
    void SetNumberOfChildren(long children) { fChildren = children; }
    const GString& GetGroupName() const { return fName; }
    void SetGroupName(const GString& name) { fName = name; }

    // Cosmetics do not run.
    void RunDocumentStart(GOVRunScope&) override {}
    void RunPage(GOVRunScope&) override {}
    void RunDocumentEnd(GOVRunScope&) override {}

private:
    long fLocation = 0;
    long fChildren = 0;
    GString fName;
};
