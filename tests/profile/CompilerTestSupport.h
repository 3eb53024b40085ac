#pragma once
#include <map>
#include <string>
#include <vector>

#include "GOVFamilies.h"
#include "GOVisitorSettings.h"
#include "GmActionList.h"
#include "GmProfile.h"
#include "GpetProfileItem.h"

class GOVTable;
class GpetVisitorList;

// Visitors and items whose behaviour a test sets, so that a compiled table can be compared
// with the sequence the compiler's algorithm gives.

// A check, fix, settings or select visitor that says what it is ("C42", "F42"...). The
// check can also log every page or every selected content object it sees.
class LabelledCheck : public GOVDefaultCheck {
public:
    enum Logs { kNothing = 0, kPages = 1, kContent = 2 };
    LabelledCheck(long id, std::string label, int logs = kNothing)
        : GOVDefaultCheck(id), fLabel(std::move(label)), fLogs(logs) {}
    GOV_DECLARE_CLONE(LabelledCheck)
    const std::string& GetLabel() const { return fLabel; }
    bool WantsContent() const override { return fLogs == kContent; }
    void Visit(GOPage&) override {
        if (fLogs == kPages) LogCurrentObject();
    }
    void Visit(GOContentObject&) override {
        if (fLogs == kContent) LogCurrentObject();
    }

private:
    std::string fLabel;
    int fLogs;
};

// A visitor of a family that says what it is, cloned as its own class (Derived).
template <class Derived, class Family>
class Labelled : public Family {
public:
    Labelled(long id, std::string label) : Family(id), fLabel(std::move(label)) {}
    GOVisitorBase* CreateClone() const override { return new Derived(static_cast<const Derived&>(*this)); }
    const std::string& GetLabel() const { return fLabel; }

private:
    std::string fLabel;
};

class LabelledFix : public Labelled<LabelledFix, GOVDefaultChange> {
public:
    using Labelled::Labelled;
};

class LabelledSettings : public Labelled<LabelledSettings, GOVSettings> {
public:
    using Labelled::Labelled;
};

class LabelledInform : public Labelled<LabelledInform, GOVDefaultInform> {
public:
    using Labelled::Labelled;
};

// A selection that selects nothing; it adds one set to the selection stack.
class LabelledSelect : public Labelled<LabelledSelect, GOVDefaultSelect> {
public:
    using Labelled::Labelled;
};

// Action ids of the test actions registered with the action registry.
enum TestActionIDs : long {
    kTestActionCheck = 910001,
    kTestActionFix = 910002,
    kTestActionSettings = 910003,
    kTestActionSelect = 910004,  // a selection ("LSel")
    kTestActionInform = 910005,
};

// What a test item of a type makes.
struct TestItemBehaviour {
    long checkGroup = -1;
    long fixGroup = -1;
    int checks = 1;                      // number of check visitors ("C<type>", "C<type>.2", ...)
    int fixes = 0;                       // number of fix visitors ("F<type>")
    bool settingsFix = false;            // the fix is a settings visitor ("S<type>")
    bool finalFix = false;               // "FF<type>"
    bool finalCheck = false;             // "FC<type>"
    int logs = LabelledCheck::kNothing;  // what the checks log when run
    // The checks ask whether fixing is on (as the standards items do): "C<type>+fixing" then.
    bool checkAsksFixing = false;
};

// A profile item of any type whose visitors follow the behaviour set for its type. Its
// parameters are stored generically (bools, integers, texts under their keys).
class TestItem : public GpetProfileItem {
public:
    explicit TestItem(long typeId);
    long GetCheckSelectionGroup() const override;
    long GetFixSelectionGroup() const override;
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    void CreateFinalFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    void CreateFinalCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void SetDefaults() override;
    void WriteParameters(GOPDFDict& dict) override;
    void ReadParameters(const GOPDFDict& dict) override;
    void DescribeSettings(GpetItemSummary& summary) override {}

    static std::map<long, TestItemBehaviour>& Behaviours();
};

// Sets up the item manager with test items for the given types (and nothing else besides the
// restriction item) and the test actions in the registry; undoes it all when destroyed.
class CompilerTestEnvironment {
public:
    explicit CompilerTestEnvironment(const std::vector<long>& itemTypes);
    ~CompilerTestEnvironment();
};

// A current-format profile built for a test.
class TestProfile {
public:
    explicit TestProfile(long major = 3, long minor = 0);
    GmProfile& Get() { return fProfile; }

    // Appends an item dictionary of the type to its category (turned on); returns the dictionary.
    GADict AddItem(long typeId, long restriction = -1, const std::vector<std::pair<long, GValue>>& params = {});
    // The general item with fixing and fix logging as given.
    void AddGeneral(bool fixing, bool logFixes);
    void SetCategory(long category, bool on) { fProfile.SetCategoryState(category, on); }
    void AddRestriction(long category, long id, bool enabled);
    // The category's restrictions: "not restricted" (-1, enabled) and the id.
    void UseRestriction(long category, long id, bool enabled);
    // A restriction item (category 116) with its restricting list (section 2) made of
    // `selections` select actions; returns the list's index.
    long AddRestrictionItem(long id, const GString& name, long selections, bool save);
    // An embedded list of the section holding the given test actions.
    void AddEmbeddedList(long section, const std::vector<long>& actions, long restriction = -1, bool enabled = true,
                         bool actionLogging = true);

private:
    GmProfile fProfile;
};

// The table as labels: "Op1", "TypeText", "Save:<name>", "Restore:<name>", "Roll3,2",
// "Ctx:<name>", "EndCtx", and the labels of the test visitors.
std::vector<std::string> Describe(const GOVTable& table);
std::vector<std::string> Describe(const GTable<GOVisitorBase*>& visitors);
std::string DescribeVisitor(const GOVisitorBase& visitor);
