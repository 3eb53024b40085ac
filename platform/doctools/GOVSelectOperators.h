#pragma once
#include <vector>

#include "GOVFamilies.h"

// The select visitors of the selection engine itself (the model is described in
// GOVSelectionState.h). Their action ids are those of GOVEngineActionIDs.

enum GOVEngineActionIDs : long {
    kGOVActionSelectOperator = 4701,
    kGOVActionSelectOperatorRoll = 4702,
    kGOVActionSelectSave = 4703,
    kGOVActionSelectRestore = 4704,
    kGOVActionSelectType = 4705,
    kGOVActionSelectObjects = 4706,
    kGOVActionSetLastAdded = 4707,
    kGOVActionSelectLastAdded = 4708,
    kGOVActionSetReportContext = 4710,
    kGOVActionResetReportContext = 4711,
    kGOVActionCosmeticGroup = 4724,
    kGOVActionDefaultRemove = 4730,
};

// Texts of the object tools (string-pool ids; GODoctoolsLayer registers them).
enum GOVEngineStringIDs : int32_t {
    kGOVStrObjectRemoved = 4730001,
    kGOVStrPageNotRead = 4730002,  // a page whose content could not be read (value "Reason")
    kGOVStrTitleDefaultRemove = 4730100,
};

// A postfix operator on the selection stack.
class GOVSelectOperator : public GOVSelect {
public:
    enum Operation : long {
        kNewSelectionOfAll = 1,
        kUnion = 3,
        kIntersection = 4,
        kComplement = 5,
        kJoin = 7,
        kDuplicate = 8,
    };

    explicit GOVSelectOperator(long operation = kNewSelectionOfAll);
    GOV_DECLARE_CLONE(GOVSelectOperator)

    long GetOperation() const { return fOperation; }
    void ApplySelection(GOVRunScope& scope) override;
    long GetRemovedPreviousSelections() const override;
    long GetUsedPreviousSelections() const override;

protected:
    const GOVSettingsTable* GetSettingsTable() const override;

private:
    long fOperation;
};

// Rotates the n latest sets by k positions towards the top.
class GOVSelectOperatorRoll : public GOVSelect {
public:
    GOVSelectOperatorRoll(long count = 2, long shift = 1);
    GOV_DECLARE_CLONE(GOVSelectOperatorRoll)

    long GetCount() const { return fCount; }
    long GetShift() const { return fShift; }
    void ApplySelection(GOVRunScope& scope) override;
    // Reorders without changing the depth: it counts as taking one set and adding one
    // (balance 0), while it uses n.
    long GetRemovedPreviousSelections() const override { return 1; }
    long GetUsedPreviousSelections() const override { return fCount; }

protected:
    const GOVSettingsTable* GetSettingsTable() const override;

private:
    long fCount;
    long fShift;
};

// Keeps the selection in force under a name.
class GOVSelectSave : public GOVSelect {
public:
    explicit GOVSelectSave(const GString& name = GString());
    GOV_DECLARE_CLONE(GOVSelectSave)
    void SetSelectionName(const GString& name) { fName = name; }
    const GString& GetSelectionName() const { return fName; }
    void ApplySelection(GOVRunScope& scope) override;
    // Keeps the top set and pushes nothing: it takes nothing and adds nothing.
    long GetRemovedPreviousSelections() const override { return 1; }

protected:
    const GOVSettingsTable* GetSettingsTable() const override;

private:
    GString fName;
};

// Pushes the selection kept under a name.
class GOVSelectRestore : public GOVSelect {
public:
    explicit GOVSelectRestore(const GString& name = GString());
    GOV_DECLARE_CLONE(GOVSelectRestore)
    void SetSelectionName(const GString& name) { fName = name; }
    const GString& GetSelectionName() const { return fName; }
    void ApplySelection(GOVRunScope& scope) override;

protected:
    const GOVSettingsTable* GetSettingsTable() const override;

private:
    GString fName;
};

// Selects given objects: by their identity in the run (page and content position), or by
// the content objects themselves while their page is the one being worked on.
class GOVSelectObjects : public GOVSelect {
public:
    explicit GOVSelectObjects(std::vector<GOVObjectRef> objects = {});
    explicit GOVSelectObjects(std::vector<const GOContentObject*> objects);
    GOV_DECLARE_CLONE(GOVSelectObjects)
    void ApplySelection(GOVRunScope& scope) override;
    const std::vector<GOVObjectRef>& GetObjects() const { return fRefs; }

protected:
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    std::vector<GOVObjectRef> fRefs;
    std::vector<const GOContentObject*> fObjects;
};

// Starts (false) or continues (true) the record of the objects that add visitors put into
// the content.
class GOVSetLastAdded : public GOVSelect {
public:
    explicit GOVSetLastAdded(bool keep = false);
    GOV_DECLARE_CLONE(GOVSetLastAdded)
    void ApplySelection(GOVRunScope& scope) override;
    // Changes no set of the stack.
    long GetRemovedPreviousSelections() const override { return 1; }

private:
    bool fKeep;
};

// Pushes the objects added since the record was started.
class GOVSelectLastAdded : public GOVSelect {
public:
    GOVSelectLastAdded();
    GOV_DECLARE_CLONE(GOVSelectLastAdded)
    void ApplySelection(GOVRunScope& scope) override;
};
