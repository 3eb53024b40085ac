/*
 * Exercises how a standards item holds, saves, loads, imports and describes its fixes, and what an
 * unreadable stored fix does to a whole profile. Two small classes do the work: a fix item that
 * carries just its kind, and a problem item whose version in parameter 4700 decides which fixes
 * AddFix accepts. The fixture registers both with the shared item manager, so fix items come from
 * the manager rather than from the tests. Stored fixes travel as dictionaries in a "Fixes" array,
 * which a load reads leniently and a readability check reads strictly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "CompilerTestSupport.h"
#include "GAArray.h"
#include "GOVTable.h"
#include "GpetPDFStandardsItems.h"
#include "GpetProfileCompiler.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"
#include "GOVActionsLayer.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCodes.h"
#include "GOVDocumentLevelIDs.h"
#include "GOVSelectOperators.h"
#include "GpetVisitorList.h"

namespace {

// A standards fix item of any kind with one parameter of its own.
class TestFixItem : public GpetPDFStandardsFixesItem {
public:
    // The kind goes to the base class as the item id, so GetID() is what the summary, import and
    // visitor methods below act on.
    TestFixItem(long kind, long version, bool isPDFX)
        : GpetPDFStandardsFixesItem(kind, 204570, 0, true, version, isPDFX) {}
    GpetPDFStandardsFixesItem* Clone() const override { return new TestFixItem(*this); }
    void SetDefaults() override { SetParameter(7000, GValue(1L)); }
    void WriteParameters(GOPDFDict& dict) override { dict.PutInteger(7000, GetLongParameter(7000)); }
    void ReadParameters(const GOPDFDict& dict) override {
        long n = 0;
        if (dict.GetInteger(7000, n)) SetParameter(7000, GValue(n));
    }
    // One fix line naming the kind.
    void DescribeSettings(GpetItemSummary& summary) override { summary.fixLines.Add(GLngString(int32_t(GetID()))); }
    long ImportFromLegacyProfile(GmProfile&) override { return GetID() % 2; }  // odd kinds accept
    // The annotation selection the kinds append before their fix visitors.
    void CreateFixVisitors(GmProfile*, bool, GpetVisitorList& list) override {
        // Kind 0 takes the narrower form and the other kinds the general one, so one class reaches
        // both helpers. For PDF/X version 3, kind 1 appends visitors and kind 0 appends none.
        if (GetID() == 0)
            AddAnnotationSelectionForVersion4Or5(list, GetStandardVersion());
        else
            AddAnnotationSelection(list, GetStandardVersion());
    }
};

// A fix creator receives the version and the PDF/X flag but not the kind, so each registered kind
// needs its own instantiation with the kind fixed at compile time.
template <long Kind>
GpetPDFStandardsFixesItem* CreateFix(long version, bool isPDFX) {
    return new TestFixItem(Kind, version, isPDFX);
}

// The PDF/X item: version code in parameter 4700; default fixes 0 and 1.
class TestStandardsItem : public GpetPDFStandardsProblemItem {
public:
    TestStandardsItem() : GpetPDFStandardsProblemItem(47, 204611, 203975, true, true, true) {}
    // Falls back to version 0 while 4700 is unset, for instance after loading a dictionary without
    // that key.
    long GetStandardVersion() const override { return GetLongParameter(4700, 0); }
    void AddDefaultFixes() override {
        // The version goes in before the fixes because AddFix tests each kind against the fixes
        // offered for the current version.
        SetParameter(4700, GValue(0L));
        AddFix(0);
        AddFix(1);
    }
    long ImportLegacyStandardSettings(GmProfile&) override { return 1; }
    long GetCheckSelectionGroup() const override { return -1; }
    void CreateCheckVisitors(GmProfile*, GpetVisitorList&) override {}
    void WriteParameters(GOPDFDict& dict) override { dict.PutInteger(4700, GetStandardVersion()); }
    void ReadParameters(const GOPDFDict& dict) override {
        long n = 0;
        if (dict.GetInteger(4700, n)) SetParameter(4700, GValue(n));
    }
    void DescribeSettings(GpetItemSummary& summary) override { DescribeFixes(summary); }
};

class Counter : public GObserver {
public:
    void Update(GSubject*, int32_t message, void*) override { messages.push_back(message); }
    std::vector<int32_t> messages;
};

// Registers fix kinds 0, 1, 3, 5 and 9. Tests rely on the gaps: 4 is offered for PDF/X version 0
// but cannot be created, and 12 in a stored fix counts as a kind without a class.
class StandardsItem : public ::testing::Test {
protected:
    StandardsItem() : env({}) {
        GpetProfileItemManager* manager = GetProfileItemManager();
        manager->RegisterItemClass(47, []() -> GpetProfileItem* { return new TestStandardsItem(); });
        manager->RegisterFixClass(0, &CreateFix<0>);
        manager->RegisterFixClass(1, &CreateFix<1>);
        manager->RegisterFixClass(3, &CreateFix<3>);
        manager->RegisterFixClass(5, &CreateFix<5>);
        manager->RegisterFixClass(9, &CreateFix<9>);
        doc.Open();
    }
    std::vector<long> Kinds(const GpetPDFStandardsProblemItem& item) {
        std::vector<long> kinds;
        for (const GpetPDFStandardsFixesItem* fix : item.GetFixes()) kinds.push_back(fix->GetID());
        return kinds;
    }
    CompilerTestEnvironment env;
    GADoc doc;
};

TEST_F(StandardsItem, FixesAreAddedOnlyWhenOfferedForTheVersion) {
    // The manager returns an item that already has its defaults, so fixes 0 and 1 are present
    // without a call to SetDefaults. The caller owns the item.
    std::unique_ptr<GpetProfileItem> created(GetProfileItemManager()->CreateItem(47));
    auto* item = dynamic_cast<TestStandardsItem*>(created.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Kinds(*item), (std::vector<long>{0, 1}));
    Counter counter;
    item->Attach(&counter);
    item->AddFix(2);   // not offered for PDF/X version 0
    item->AddFix(15);  // not offered for PDF/X version 0 either
    item->AddFix(12);  // offered for later versions only
    item->AddFix(5);
    EXPECT_EQ(Kinds(*item), (std::vector<long>{0, 1, 5}));
    item->AddFix(4);  // offered, but its class is not part of this build
    EXPECT_EQ(Kinds(*item), (std::vector<long>{0, 1, 5}));
    // RemoveFixAt takes a position and RemoveFix a kind. From 0, 1, 5 the positions -1 and 3 are
    // out of range and change nothing, position 1 drops kind 1, and kind 0 goes last, which leaves
    // 5.
    item->RemoveFixAt(-1);
    item->RemoveFixAt(3);
    item->RemoveFixAt(1);
    item->RemoveFix(0);
    EXPECT_EQ(Kinds(*item), (std::vector<long>{5}));
    // Three calls change the list after the observer is attached, yet two messages are expected,
    // so an observer cannot count on one message for each change.
    EXPECT_EQ(counter.messages, (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(item->HasFix(5));
    EXPECT_EQ(item->FindFix(0), nullptr);
    // The counter is declared after the item and is destroyed before it, so it must be detached
    // while both still exist.
    item->Detach(&counter);
}

TEST_F(StandardsItem, FixesAreStoredUnderFixesAndReadBack) {
    TestStandardsItem item;
    item.SetDefaults();
    // The value 9 differs from the default 1, so finding it after the load proves that it came
    // from the stored dictionary.
    item.FindFix(1)->SetParameter(7000, GValue(9L));
    GOVisitorSettings settings{GOPDFDict(doc)};
    item.Save(settings);
    // This array refers to the one inside the settings, so the elements appended further down are
    // seen by the later load and readability check.
    GAArray fixes;
    ASSERT_TRUE(settings.GetDict().GetArray("Fixes", fixes));
    EXPECT_EQ(fixes.GetSize(), 2u);
    EXPECT_TRUE(item.AreStoredFixesReadable(settings.GetDict()));

    TestStandardsItem loaded;
    loaded.Load(settings);
    EXPECT_EQ(Kinds(loaded), (std::vector<long>{0, 1}));
    EXPECT_EQ(loaded.FindFix(1)->GetLongParameter(7000), 9);

    // A copy owns copies of the fix items.
    TestStandardsItem copy(loaded);
    EXPECT_NE(copy.FindFix(1), loaded.FindFix(1));
    EXPECT_EQ(copy.FindFix(1)->GetLongParameter(7000), 9);

    // Elements that are not dictionaries or give no fix item are skipped when loading.
    fixes.AppendInteger(3);
    GADict unknownKind(doc);
    unknownKind.PutInteger(100000, 12);
    fixes.Append(unknownKind);
    TestStandardsItem lenient;
    // The same array loads as fixes 0 and 1 but is reported as unreadable: loading drops bad
    // elements silently, so a caller that must not lose fixes has to ask for readability too.
    lenient.Load(settings);
    EXPECT_EQ(Kinds(lenient), (std::vector<long>{0, 1}));
    EXPECT_FALSE(lenient.AreStoredFixesReadable(settings.GetDict()));
}

TEST_F(StandardsItem, ReadabilityOfStoredFixes) {
    TestStandardsItem item;
    GOPDFDict none(doc);
    EXPECT_TRUE(item.AreStoredFixesReadable(none));  // no "Fixes": nothing to read
    GOPDFDict empty(doc);
    empty.Put("Fixes", GAArray(doc));
    EXPECT_TRUE(item.AreStoredFixesReadable(empty));
    GOPDFDict wrong(doc);
    wrong.PutInteger("Fixes", 1);
    EXPECT_FALSE(item.AreStoredFixesReadable(wrong));
    // Loading without a "Fixes" entry leaves this item with no fixes and does not bring in the
    // defaults 0 and 1.
    item.Load(GOVisitorSettings(none));
    EXPECT_TRUE(item.GetFixes().IsEmpty());

    GOPDFDict newer(doc);
    GAArray fixes(doc);
    GADict fix(doc);
    // Kind 0 is registered, so the version number 2 under 100005 is the sole reason for the
    // refusal.
    fix.PutInteger(100000, 0);
    fix.PutInteger(100005, 2);  // written by a newer version of the fix
    fixes.Append(fix);
    newer.Put("Fixes", fixes);
    EXPECT_FALSE(item.AreStoredFixesReadable(newer));
}

TEST_F(StandardsItem, NewerStoredFixMakesTheProfileUnsupported) {
    TestProfile profile;
    TestStandardsItem item;
    item.SetDefaults();
    // The settings are created in the profile's own document because their dictionary is then
    // stored in that profile.
    GOVisitorSettings settings{GOPDFDict(profile.Get().GetDoc())};
    item.Save(settings);
    profile.Get().SetCategoryState(100, true);
    profile.Get().PutProblemsInCategory(100, 0, settings.GetDict());
    EXPECT_TRUE(IsProfileSupported(&profile.Get(), false, true));
    GOVTable table;
    GAArray fixes;
    ASSERT_TRUE(settings.GetDict().GetArray("Fixes", fixes));
    // The array and its first element still refer to what the profile stores, so raising the
    // version here changes the profile without putting the item back. The same profile was
    // supported just before.
    GADict first;
    ASSERT_TRUE(fixes.GetDict(0, first));
    first.PutInteger(100005, 2);
    EXPECT_FALSE(IsProfileSupported(&profile.Get(), false, true));
    EXPECT_EQ(BuildVisitorTable(table, &profile.Get(), nullptr, nullptr), 1);
}

// The profile check reads the stored fixes through the fix items its load of the standards
// item made: each way a stored fix can be unreadable makes the profile unsupported, and the
// loaded item's answer is the one a new reading of the stored fixes gives.
TEST_F(StandardsItem, StoredFixesDecideWhetherTheProfileIsSupported) {
    // Absence and wrong content are kept apart: a null or empty "Fixes" means there is nothing to
    // read and stays supported, while a number in its place does not.
    struct Case {
        const char* name;
        std::function<void(GOPDFDict& item)> change;  // applied to the saved item (fixes 0 and 1)
        bool supported;
    } cases[] = {
        {"the saved fixes", [](GOPDFDict&) {}, true},
        {"no fixes", [](GOPDFDict& item) { item.Put("Fixes", GAObject::Null()); }, true},
        {"an empty array", [](GOPDFDict& item) { item.Put("Fixes", GAArray(item.GetDoc())); }, true},
        {"fixes stored as a number", [](GOPDFDict& item) { item.PutInteger("Fixes", 1); }, false},
        {"an element that is no dictionary",
         [](GOPDFDict& item) {
             GAArray fixes;
             ASSERT_TRUE(item.GetArray("Fixes", fixes));
             fixes.AppendInteger(3);
         },
         false},
        {"an element of a kind this build lacks",
         [](GOPDFDict& item) {
             GAArray fixes;
             ASSERT_TRUE(item.GetArray("Fixes", fixes));
             GADict unknown(item.GetDoc());
             unknown.PutInteger(100000, 12);
             fixes.Append(unknown);
         },
         false},
        {"an element without a kind",
         [](GOPDFDict& item) {
             GAArray fixes;
             ASSERT_TRUE(item.GetArray("Fixes", fixes));
             GADict untyped(item.GetDoc());
             untyped.PutInteger(7000, 2);
             fixes.Append(untyped);
         },
         false},
        {"the second element written by a newer version",
         [](GOPDFDict& item) {
             GAArray fixes;
             ASSERT_TRUE(item.GetArray("Fixes", fixes));
             GADict second;
             // The bad element is the second one, so a check that stopped after the first would
             // not pass.
             ASSERT_TRUE(fixes.GetDict(1, second));
             second.PutInteger(100005, 2);
         },
         false},
        {"an element of a kind this build has, written by this version",
         [](GOPDFDict& item) {
             GAArray fixes;
             ASSERT_TRUE(item.GetArray("Fixes", fixes));
             GADict known(item.GetDoc());
             known.PutInteger(100000, 5);
             // Version 1 is accepted and 2 is refused, which marks the limit for these fix items.
             known.PutInteger(100005, 1);
             fixes.Append(known);
         },
         true},
    };
    // Each case gets a new profile and a newly saved item, so a change made by one case cannot
    // reach the next.
    for (const Case& c : cases) {
        TestProfile profile;
        TestStandardsItem item;
        item.SetDefaults();
        GOVisitorSettings settings{GOPDFDict(profile.Get().GetDoc())};
        item.Save(settings);
        c.change(settings.GetDict());
        profile.Get().SetCategoryState(100, true);
        profile.Get().PutProblemsInCategory(100, 0, settings.GetDict());
        EXPECT_EQ(IsProfileSupported(&profile.Get(), false, true), c.supported) << c.name;

        TestStandardsItem loaded;
        loaded.Load(settings);
        // This answer rests on the fix items made by the load just above, so the load has to come
        // first. It must match the fresh reading on the next line.
        EXPECT_EQ(loaded.AreLoadedFixesReadable(settings.GetDict()), c.supported) << c.name;
        EXPECT_EQ(loaded.AreStoredFixesReadable(settings.GetDict()), c.supported) << c.name;
    }
}

TEST_F(StandardsItem, ImportTakesAcceptedFixesInReverseOfferedOrder) {
    TestStandardsItem item;
    item.SetDefaults();
    // Set before the import because the version selects the list of offered kinds, and this item's
    // ImportLegacyStandardSettings leaves it alone.
    item.SetParameter(4700, GValue(1L));  // PDF/X version 1 offers 0, 1, 6, 5, 3, 2, 7, 9, 10, 11
    GmProfile old;
    EXPECT_EQ(item.ImportFromLegacyProfile(old), 1);
    // Registered kinds among the offered ones: 0, 1, 5, 3, 9; the odd ones accept.
    EXPECT_EQ(Kinds(item), (std::vector<long>{9, 3, 5, 1}));
}

}  // namespace

namespace {

// The visitors a fix appends, as "title" or "title Mask=…/Mode=…/Operation=…".
std::vector<std::string> FixVisitors(GpetPDFStandardsFixesItem& fix) {
    GpetVisitorList list;
    fix.CreateFixVisitors(nullptr, true, list);
    std::vector<std::string> out;
    for (GOVisitorBase* v : VisitorListGetVisitors(list)) {
        std::string text = std::to_string(v->GetID());
        for (const auto& entry : v->GetAttributes())
            if (entry.second.GetType() == GValue::kLong) text += " " + std::to_string(entry.second.GetLong());
        out.push_back(text);
    }
    // The list is destroyed after the loop because the texts are built from its visitors.
    VisitorListDestroy(list);
    return out;
}

TEST(StandardsFixBase, AnnotationSelectionByStandardAndVersion) {
    // This test has no fixture, so it starts the actions layer itself. The checks are expectations
    // rather than assertions, so a mismatch still reaches Finalize.
    GOVActionsLayer::Initialize();
    const std::string select = std::to_string(long(kGOVActionSelectAnnotation));
    const std::string derive = std::to_string(long(kGOVActionSelectAnnotAppearanceContents));
    const std::string op = std::to_string(long(kGOVActionSelectOperator));
    // Where visitors are expected, the five steps stay the same and just the mask of the first one
    // varies with the version, as with 0x4FFFFFFF for version 1. An empty list means that nothing
    // is appended.
    struct Case {
        long kind, version;
        bool isPDFX;
        std::vector<std::string> expected;
    } cases[] = {
        {1, 0, true, {select + " " + std::to_string(long(kGOVAnnotPDFXPrintedAreaTypes)), op + " 5", derive + " 1", op + " 4", op + " 4"}},
        {1, 1, true, {select + " " + std::to_string(0x4FFFFFFF), op + " 5", derive + " 1", op + " 4", op + " 4"}},
        {1, 3, true, {select + " " + std::to_string(long(kGOVAnnotPDFX2003PrintedAreaTypes)), op + " 5", derive + " 1", op + " 4", op + " 4"}},
        {1, 6, true, {}},   // no mask for version 6
        {1, 0, false, {}},  // PDF/A fixes get none
        {0, 3, true, {}},   // the version 4-or-5 form leaves version 3 out
        {0, 5, true, {select + " " + std::to_string(long(kGOVAnnotPDFX2003PrintedAreaTypes)), op + " 5", derive + " 1", op + " 4", op + " 4"}},
    };
    for (const Case& c : cases) {
        TestFixItem fix(c.kind, c.version, c.isPDFX);
        EXPECT_EQ(fix.GetStandardVersion(), c.version);
        EXPECT_EQ(fix.IsPDFX(), c.isPDFX);
        EXPECT_EQ(FixVisitors(fix), c.expected) << c.kind << " v" << c.version << (c.isPDFX ? " X" : " A");
    }
    GOVActionsLayer::Finalize();
}

TEST_F(StandardsItem, HolderSummaryHoldsTheFixLinesInHeldOrder) {
    TestStandardsItem item;
    item.SetDefaults();
    item.AddFix(3);
    GpetItemSummary summary;
    // The item passes the summary to its fixes, and each adds one line whose id is its kind. Fix 3
    // was added after the defaults, so its line comes last, and no check lines appear.
    item.GetSummary(summary);
    std::vector<int32_t> ids;
    for (const GLngString& line : summary.fixLines) ids.push_back(line.GetID());
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 3}));
    EXPECT_EQ(summary.checkLines.GetSize(), 0u);
}

}  // namespace
