#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <QVariant>

#include "GOVFamilies.h"
#include "GOVisitorSettings.h"
#include "GmActionList.h"
#include "GvVariableSet.h"

// The common ground of the test's bindable visitors: a visitor of the given family with a
// fixed id.
template <class Family, long ID>
class BoundVisitor : public Family {
public:
    static constexpr long kID = ID;
    BoundVisitor() : Family(kID) {}
};

// A check whose two settings may be bound to variables: "Width" (a number) and "Label" (a
// text), stored under keys of its own.
class BoundCheck : public BoundVisitor<GOVDefaultCheck, 920001> {
public:
    GOV_DECLARE_CLONE(BoundCheck)
    long width = 10;
    GString label = GString("stored");

protected:
    void InitializeAttributes() override;
    void UpdateSelf() override;
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;
};

// A selection (of nothing) with a setting that may be bound: "Count" (a number).
class BoundSelect : public BoundVisitor<GOVDefaultSelect, 920002> {
public:
    GOV_DECLARE_CLONE(BoundSelect)
    long count = 1;

protected:
    void InitializeAttributes() override { AddAttribute(GName("Count"), GValue(count)); }
    void UpdateSelf() override { count = static_cast<long>(GetAttribute(GName("Count")).GetLong()); }
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;
};

// Saves the visitor as the next action (or cosmetic) of the list.
void AppendAction(const GOVisitorBase& visitor, GmActionList& list);
void AppendCosmetic(const GOVisitorBase& visitor, GmActionList& list);
// A BoundCheck with its settings bound to the variables (an empty name leaves it unbound).
BoundCheck MakeBoundCheck(const char* widthVariable, const char* labelVariable);
// Adds an inline variable with a constant value to the set.
void AddConstantVariable(GvVariableSet& set, const char* name, const QVariant& value, int resultType);

// A fresh folder below the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    std::string File(const std::string& leaf) const { return (fPath / leaf).string(); }

private:
    std::filesystem::path fPath;
};
