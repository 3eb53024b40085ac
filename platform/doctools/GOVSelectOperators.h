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
    kGOVActionChangeMatrix = 4741,
    kGOVActionChangePosition = 4742,
    kGOVActionAddContentObject = 4743,
};

// Texts of the object tools (string-pool ids; GODoctoolsLayer registers them).
enum GOVEngineStringIDs : int32_t {
    kGOVStrObjectRemoved = 4730001,
    kGOVStrPageNotRead = 4730002,  // a page whose content could not be read (value "Reason")
    kGOVStrCheckNotDone = 4730003,  // a visitor step that raised (values "Check", "Reason")
    kGOVStrObjectNotRead = 4730004,  // an object the PDF library could not read (values "Object", "Reason")
    kGOVStrFileNotRead = 4730005,    // a file opened only by guessing its structure (value "Reason")
    kGOVStrPageTreeRepaired = 4730006,  // the page tree repaired on open (value "Details")
    kGOVStrRepairedOnOpen = 4730007,    // damage the open read past (value "Details")
    kGOVStrTitleDefaultRemove = 4730100,
};

// A postfix operator on the selection stack.
class GOVSelectOperator : public GOVSelect {
public:
    // The operations, by the codes that stored settings and older profiles hold.
    enum Operation : long {
        kNewSelectionOfAll = 1,  // pushes a new selection of every object
        kUnion = 3,              // replaces the two latest selections by their union
        kIntersection = 4,       // replaces the two latest selections by their intersection
        kComplement = 5,         // replaces the latest selection by its complement
        kJoin = 7,               // joins the two latest selections (restricting action lists)
        kDuplicate = 8,          // pushes a copy of the latest selection
    };

    explicit GOVSelectOperator(Operation operation = kNewSelectionOfAll);
    // A bare number names no operation: a code read from stored settings or an older
    // profile goes through ToOperation.
    explicit GOVSelectOperator(long operation) = delete;
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectOperator)

    // True for the codes of Operation.
    static bool IsOperation(long code);
    // The operation of a code; raises GException kGErrBadArgument for any other code.
    static Operation ToOperation(long code);

    // The operation; stored settings may have given a code outside Operation, which the
    // table's syntax check (GOVTable::CheckSyntax) and the run refuse.
    Operation GetOperation() const { return fOperation; }
    void ApplySelection(GOVRunScope& scope) override;
    long GetRemovedPreviousSelections() const override;
    long GetUsedPreviousSelections() const override;

private:
    Operation fOperation;
};

// Rotates the n latest sets by k positions towards the top.
class GOVSelectOperatorRoll : public GOVSelect {
public:
    GOVSelectOperatorRoll(long count = 2, long shift = 1);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectOperatorRoll)

    long GetCount() const { return fCount; }
    long GetShift() const { return fShift; }
    void ApplySelection(GOVRunScope& scope) override;
    // Reorders without changing the depth: it counts as taking one set and adding one
    // (balance 0), while it uses n.
    long GetRemovedPreviousSelections() const override { return 1; }
    long GetUsedPreviousSelections() const override { return fCount; }

private:
    long fCount;
    long fShift;
};

// A select visitor that works with a selection kept under a name: the name is its setting
// (key 1 of its stored settings, no attribute).
class GOVNamedSelection : public GOVSelect {
public:
    void SetSelectionName(const GString& name) { fName = name; }
    const GString& GetSelectionName() const { return fName; }

protected:
    GOVNamedSelection(long id, const GString& name) : GOVSelect(id), fName(name) {}
    const GOVSettingsTable* GetSettingsTable() const override;

    GString fName;
};

// Keeps the selection in force under a name.
class GOVSelectSave : public GOVNamedSelection {
public:
    explicit GOVSelectSave(const GString& name = GString());
    GOV_DECLARE_CLONE(GOVSelectSave)
    void ApplySelection(GOVRunScope& scope) override;
    // Keeps the top set and pushes nothing: it takes nothing and adds nothing.
    long GetRemovedPreviousSelections() const override { return 1; }
};

// Pushes the selection kept under a name.
class GOVSelectRestore : public GOVNamedSelection {
public:
    explicit GOVSelectRestore(const GString& name = GString());
    GOV_DECLARE_CLONE(GOVSelectRestore)
    void ApplySelection(GOVRunScope& scope) override;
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
