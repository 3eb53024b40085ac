// The binding item: the visitors it appends by its side and fix settings, stored
// parameters, equality, older-profile import and summary, and its check and fix over files
// whose /ViewerPreferences qpdf reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "GOActionRegistry.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVBindingVisitors.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetBinding.h"
#include "GpetColourItems.h"
#include "GpetDocumentItems.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "../document/DocumentItemRun.h"
#include "ColourItemRunTest.h"
#include "../document/ItemVisitorText.h"
#include "../document/ScopedLegacyKeys.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {

// Adds one factory to the shared run fixture. The tests first compare what an item appends,
// stores, imports and summarises, and then run it in a profile over small PDFs and read the saved
// result with qpdf.
class BindingItem : public ColourItemRunTest {
protected:
    // Goes through the item manager by type ID, so a test also fails if the item is not registered
    // there. Parameter 3007 is the side (0 left, 1 right) and 3015 switches the fix on. The caller
    // owns the item.
    static std::unique_ptr<GpetProfileItem> Make(long side, bool fix) {
        std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(GpetBinding::kTypeID));
        item->SetParameter(3007, GValue(side));
        item->SetParameter(3015, GValue(fix));
        return item;
    }
};

// A one-page file; direction "" leaves /ViewerPreferences out.
std::string MakePdf(const std::string& name, const std::string& direction) {
    // The preferences dictionary gets /HideToolbar next to /Direction, so the fix meets a
    // dictionary that already holds another key.
    PdfBuilder b;
    if (!direction.empty())
        b.SetCatalogEntries("/ViewerPreferences << /Direction /" + direction + " /HideToolbar true >>");
    b.AddPage("/MediaBox [0 0 200 200]", "0 0 10 10 re f\n");
    return WrittenPdf(b, std::filesystem::temp_directory_path().string() + "/" + name);
}

// /ViewerPreferences of the catalog as qpdf shows it.
std::string ViewerPreferences(const std::string& path) {
    // grep -o cuts the JSON down to the key and value of /Direction. A file without that key gives
    // an empty string, which the run test below compares against. stderr is dropped so that qpdf
    // messages cannot mix with the match.
    return RunTestCommand("qpdf --json " + ShellQuote(path) + " 2>/dev/null | grep -o '\"/Direction\": \"[^\"]*\"'")
        .output;
}

// The check names the binding it reports and the fix names the one it writes, so the two numbers
// are opposites. Side 0 checks for 1 and sets 2, and side 1 checks for 2 and sets 1. An unknown
// side such as 4 behaves like side 0.
TEST_F(BindingItem, CheckAndFixValuesFollowTheSideSetting) {
    struct Case {
        const char* name;
        long side;
        // fix is the item's own switch and fixingEnabled the profile's. The check gives way only
        // when both are true. The fix visitors are listed whenever fix is set, even if the profile
        // has fixing disabled.
        bool fix, fixingEnabled;
        Strings checks, fixes;
    } cases[] = {
        {"left reported", 0, false, true, {"Check binding Binding=1"}, {}},
        {"right reported", 1, false, true, {"Check binding Binding=2"}, {}},
        {"other side value", 4, false, true, {"Check binding Binding=1"}, {}},
        {"fix runs instead of the check", 0, true, true, {}, {"Set binding Binding=2"}},
        {"fix of right binding", 1, true, true, {}, {"Set binding Binding=1"}},
        {"fixing disabled keeps the check", 1, true, false, {"Check binding Binding=2"}, {"Set binding Binding=1"}},
        {"other side value with fix", 4, true, false, {"Check binding Binding=1"}, {"Set binding Binding=2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemTestProfile profile(c.fixingEnabled);
        auto item = Make(c.side, c.fix);
        // Compares both lists in one call, so a case also fails when a visitor turns up in the
        // list that should be empty.
        ExpectDescribedVisitors(*item, &profile.Get(), c.checks, c.fixes);
    }
    EXPECT_EQ(Make(0, false)->GetCheckSelectionGroup(), kGpetGroupAll);
    // The fix acts on every document, never under the selection an earlier item's fix left.
    EXPECT_EQ(Make(0, true)->GetFixSelectionGroup(), kGpetGroupAll);
}

// Side and fix setting must survive a save and load, and so must the binding number of the two
// visitors.
TEST_F(BindingItem, StoredParametersVisitorsAndEquality) {
    GmProfile store;
    auto item = Make(1, true);
    EXPECT_TRUE(StoredFormComesBack(*item, store));

    GOVCheckBinding check(2);
    GOVChangeBinding change(2);
    ExpectVisitorComesBack(check, store);
    ExpectVisitorComesBack(change, store);

    GmProfile p;
    // Equality looks at the side alone: the same side with and without the fix is equal, because
    // the fix does not change what is checked.
    EXPECT_TRUE(Make(1, true)->IsEqualTo(*Make(1, false), p, p));
    EXPECT_FALSE(Make(1, true)->IsEqualTo(*Make(0, true), p, p));
    // A check for the right side does not cover one for the left side, so different sides do not
    // count as stricter either.
    EXPECT_FALSE(Make(1, true)->IsAtLeastAsStrictAs(*Make(0, true), p, p));
}

// In the older keys 1000 switches the section, 3012 the check, 3013 the side and 3202 the fix. The
// import returns 1 only when section and check are both on. With 3013 "0" and 3202 "0" it gives
// side 0 without a fix.
TEST_F(BindingItem, OlderProfilesAreImportedAndTheirKeysRemoved) {
    ScopedLegacyKeys legacyKeys;
    struct Case {
        const char* name;
        std::vector<std::pair<long, const char*>> keys;
        long result, side;
        bool fix;
    } cases[] = {
        {"right with fix", {{1000, "1"}, {3012, "1"}, {3013, "1"}, {3202, "1"}}, 1, 1, true},
        {"left without fix", {{1000, "1"}, {3012, "1"}, {3013, "0"}, {3202, "0"}}, 1, 0, false},
        {"section off", {{1000, "0"}, {3012, "1"}, {3013, "1"}, {3202, "1"}}, 0, 0, false},
        {"check off", {{1000, "1"}, {3012, "0"}, {3013, "1"}}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GmProfile legacy;
        for (const auto& k : c.keys) legacy.Put(k.first, GString(k.second));
        // Starts at side 0 without a fix. In the two cases that are off, 3013 holds "1", so a side
        // still at 0 afterwards shows that nothing was taken over.
        auto item = Make(0, false);
        EXPECT_EQ(item->ImportFromLegacyProfile(legacy), c.result);
        EXPECT_EQ(item->GetLongParameter(3007), c.side);
        EXPECT_EQ(item->GetBoolParameter(3015), c.fix);
        // The item's three keys must go even when the import returns 0. The section key 1000 has
        // to stay.
        ExpectLegacyKeysRemoved(legacy, {3012, 3013, 3202});
        EXPECT_TRUE(legacy.Has(1000));
    }
}

TEST_F(BindingItem, SummaryLinesOnlyForKnownSides) {
    auto lines = [](GpetProfileItem& item) { return SummaryLineIds(item); };
    EXPECT_EQ(lines(*Make(0, true)), (std::vector<long>{200252, 200253, -1, 200284}));
    EXPECT_EQ(lines(*Make(1, true)), (std::vector<long>{200252, 200254, -1, 200283}));
    EXPECT_EQ(lines(*Make(4, true)), (std::vector<long>{200252, -1}));
    EXPECT_EQ(lines(*Make(1, false)), (std::vector<long>{200252, 200254, -1}));
}

TEST_F(BindingItem, CheckReportsTheChosenSideAndFixWritesTheOther) {
    RequireTools("qpdf");
    struct Case {
        const char* name;
        std::string direction;  // of the input ("" none: left)
        long side;
        bool fix;
        // Expected number of findings from the check and from the fix. In this table at most one
        // of them is 1, because a running fix replaces the check.
        size_t reported, changed;
        std::string savedDirection;
    } cases[] = {
        {"no preferences reported as left", "", 0, false, 1, 0, ""},
        {"right not reported as left", "R2L", 0, false, 0, 0, "R2L"},
        {"right reported", "R2L", 1, false, 1, 0, "R2L"},
        {"left set to right", "L2R", 0, true, 0, 1, "R2L"},
        {"missing set to right", "", 0, true, 0, 1, "R2L"},
        {"right set to left", "R2L", 1, true, 0, 1, "L2R"},
        {"left stays left", "L2R", 1, true, 0, 0, "L2R"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = MakePdf("binding-in-" + std::to_string(n) + ".pdf", c.direction);
        // Input and output of a case share one number. n goes up here, in the later statement, so
        // the input name above still sees the old value.
        const std::string output =
            std::filesystem::temp_directory_path().string() + "/binding-out-" + std::to_string(n++) + ".pdf";
        ItemTestProfile profile(true, *Make(c.side, c.fix));
        const auto ids = RunItemProfile(profile, input, output);
        EXPECT_EQ(CountFindings(ids, kStrBinding), c.reported);
        EXPECT_EQ(CountFindings(ids, kStrBindingChanged), c.changed);
        const std::string shown = ViewerPreferences(output);
        // No expected direction means the saved file must have no /Direction at all: a run that
        // only reports must not add one. Otherwise the name is looked for with its slash, as in
        // "/R2L".
        if (c.savedDirection.empty())
            EXPECT_EQ(shown, "");
        else
            EXPECT_NE(shown.find("/" + c.savedDirection), std::string::npos) << shown;
        EXPECT_TRUE(QpdfCheck(output));
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
