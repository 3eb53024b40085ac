/*
 * Tests how two profiles are compared for equality and strictness. Each test builds a candidate
 * and a reference in memory, runs the comparison and reads two answers: whether they are equal,
 * and whether the candidate is at least as strict. Tables of builder functions go through
 * RunCases, which ends in Compare; tests that need the compared copies construct the comparison
 * object and run it themselves. Two pieces of state outlive a comparison: the static counter of
 * equality calls, zeroed before each measurement, and the installed legacy services, which the
 * test that replaces them has to put back.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ComparisonTestSupport.h"
#include "GpetLegacyServices.h"
#include "GsmCompare.h"
#include "GsmProfileComparison.h"

namespace {

using Build = std::function<void(GmProfile&)>;

struct Outcome {
    bool equal;
    bool strict;
};

// The argument order matters: strict says whether the first profile covers the second, not the
// reverse. With version checks 5 and 3, Compare(5, 3) gives strict true and Compare(3, 5) gives
// strict false.
Outcome Compare(const GmProfile& candidate, const GmProfile& reference) {
    // Value initialization sets both answers to false, so reading them is defined even if the call
    // leaves one unwritten.
    Outcome o{};
    CompareProfileStrictness(candidate, reference, o.equal, o.strict);
    return o;
}

// Builds reference and candidate from a common base and the case's own additions.
struct Case {
    const char* name;
    // Runs on both profiles; an empty function here or in the next two fields adds nothing. Cases
    // that give only a base therefore compare two profiles built alike.
    Build base;
    Build candidate;
    Build reference;
    bool equal;
    bool strict;
};

// Each case gets two fresh profiles, so nothing carries over from one row to the next. A failure
// is reported with the case's name and the loop goes on.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        GmProfile candidate;
        GmProfile reference;
        StartProfile(candidate);
        StartProfile(reference);
        if (c.base) {
            c.base(candidate);
            c.base(reference);
        }
        // The own additions come after the base, so they extend a profile that already holds the
        // shared content.
        if (c.candidate) c.candidate(candidate);
        if (c.reference) c.reference(reference);
        const Outcome o = Compare(candidate, reference);
        EXPECT_EQ(o.equal, c.equal) << c.name;
        EXPECT_EQ(o.strict, c.strict) << c.name;
        // Looks at the computed answers, not at the table, so a row that wrongly expected equal
        // without strict would still fail.
        EXPECT_FALSE(o.equal && !o.strict) << c.name << ": equal implies at least as strict";
    }
}

// Extra checks in the candidate cost only equality, while a reference check without cover costs
// both answers. The direction of "stricter" depends on the check: for the version check the larger
// number is stricter, for the text-size check the smaller one.
TEST(ProfileComparison, ChecksOfTheCategories) {
    RunCases({
        {"a profile against a copy of itself",
         [](GmProfile& p) {
             // The last number is the severity. The two checks land in different categories, so
             // the comparison has to agree in more than one.
             AddVersionCheck(p, 3, 1);
             AddTextSizeCheck(p, 6, 2);
         },
         nullptr, nullptr, true, true},
        {"empty profiles", nullptr, nullptr, nullptr, true, true},
        {"one more check in a category both use", [](GmProfile& p) { AddVersionCheck(p, 3, 1); },
         [](GmProfile& p) { AddVersionCheck(p, 5, 1); }, nullptr, false, true},
        {"a check in a category only the candidate uses", nullptr, [](GmProfile& p) { AddVersionCheck(p, 3, 1); },
         nullptr, false, true},
        {"the candidate lacks a check of the reference", nullptr, nullptr,
         [](GmProfile& p) { AddVersionCheck(p, 3, 1); }, false, false},
        {"a reference category that is on but empty", nullptr, nullptr,
         [](GmProfile& p) { p.SetCategoryState(kTextSizeCategory, true); }, true, true},
        {"the same check with a stricter condition", nullptr, [](GmProfile& p) { AddVersionCheck(p, 5, 1); },
         [](GmProfile& p) { AddVersionCheck(p, 3, 1); }, false, true},
        {"the same check with a looser condition", nullptr, [](GmProfile& p) { AddVersionCheck(p, 3, 1); },
         [](GmProfile& p) { AddVersionCheck(p, 5, 1); }, false, false},
        {"two checks in another order", nullptr,
         [](GmProfile& p) {
             // The same two sizes are added in reverse on the other side; equality must not depend
             // on the order of insertion.
             AddTextSizeCheck(p, 6, 1);
             AddTextSizeCheck(p, 8, 1);
         },
         [](GmProfile& p) {
             AddTextSizeCheck(p, 8, 1);
             AddTextSizeCheck(p, 6, 1);
         },
         true, true},
        {"two checks, each covered by another", nullptr,
         [](GmProfile& p) {
             // 4 covers 5 and 7 covers 8. Position does not pair them: the second checks, 7
             // against 5, would fail, since 7 is looser than 5.
             AddTextSizeCheck(p, 4, 1);
             AddTextSizeCheck(p, 7, 1);
         },
         [](GmProfile& p) {
             AddTextSizeCheck(p, 8, 1);
             AddTextSizeCheck(p, 5, 1);
         },
         false, true},
        {"two checks, one not covered", nullptr,
         [](GmProfile& p) {
             // 6 covers 8, but neither 6 nor 9 covers 5, so one reference check stays open and
             // strict is false.
             AddTextSizeCheck(p, 6, 1);
             AddTextSizeCheck(p, 9, 1);
         },
         [](GmProfile& p) {
             AddTextSizeCheck(p, 8, 1);
             AddTextSizeCheck(p, 5, 1);
         },
         false, false},
        {"more checks in the reference than in the candidate", nullptr, [](GmProfile& p) { AddTextSizeCheck(p, 1, 1); },
         [](GmProfile& p) {
             // Size 1 is stricter than both 8 and 6, yet the result is not strict: a single
             // candidate check does not stand in for two reference checks.
             AddTextSizeCheck(p, 8, 1);
             AddTextSizeCheck(p, 6, 1);
         },
         false, false},
    });
}

// The condition is 3 on both sides, so severity alone decides. The numbers are not in order of
// strength: 1 is strongest, then 2, then 0, and comparing them with a plain less-than would get 2
// over 0 wrong.
TEST(ProfileComparison, SeverityDecidesWhatCovers) {
    struct SeverityCase {
        long candidate;
        long reference;
        bool strict;
    };
    // Severity 1 (error) covers everything, 2 (warning) covers 2 and 0, 0 (info) only 0.
    const SeverityCase cases[] = {{1, 2, true},  {1, 0, true},  {2, 0, true}, {0, 2, false},
                                  {2, 1, false}, {0, 1, false}, {2, 2, true}};
    for (const SeverityCase& c : cases) {
        GmProfile candidate;
        GmProfile reference;
        StartProfile(candidate);
        StartProfile(reference);
        AddVersionCheck(candidate, 3, c.candidate);
        AddVersionCheck(reference, 3, c.reference);
        const Outcome o = Compare(candidate, reference);
        const std::string label = std::to_string(c.candidate) + " over " + std::to_string(c.reference);
        EXPECT_EQ(o.strict, c.strict) << label;
        // Covering works in one direction, equality needs the same severity: 1 over 2 is strict
        // but not equal, 2 over 2 is both.
        EXPECT_EQ(o.equal, c.candidate == c.reference) << label;
    }
}

// The order of the categories becomes visible through a static counter in the test item. The first
// comparison shows that the counter moves for these text checks; without that, the zero expected
// later would prove nothing.
TEST(ProfileComparison, StopsAtTheFirstCategoryThatFails) {
    GmProfile candidate;
    GmProfile reference;
    StartProfile(candidate);
    StartProfile(reference);
    AddTextSizeCheck(candidate, 6, 1);
    AddTextSizeCheck(reference, 6, 1);

    ComparisonTestItem::sEqualityCalls = 0;
    EXPECT_TRUE(Compare(candidate, reference).equal);
    EXPECT_GT(ComparisonTestItem::sEqualityCalls, 0) << "the later category is compared when all before agree";

    AddVersionCheck(reference, 3, 1);  // category 101 comes before the text checks' 107
    // The counter keeps its value from the comparison above, so it has to be cleared again before
    // the second measurement.
    ComparisonTestItem::sEqualityCalls = 0;
    const Outcome o = Compare(candidate, reference);
    EXPECT_FALSE(o.equal);
    EXPECT_FALSE(o.strict);
    EXPECT_EQ(ComparisonTestItem::sEqualityCalls, 0) << "no category after the failing one is examined";
}

TEST(ProfileComparison, VersionsAndProfilesThatCannotBeCompared) {
    struct VersionCase {
        long candidateMajor, candidateMinor, referenceMajor, referenceMinor;
        bool comparable;
    };
    // Minor versions may differ within one major version, as in 3.1 against 3.0, but different
    // majors fail in both directions. 4.3 against 4.3 fails although the two sides are the same.
    const VersionCase cases[] = {
        {3, 0, 4, 0, false}, {4, 0, 3, 0, false}, {3, 0, 3, 0, true},
        {3, 1, 3, 0, true},  {4, 0, 4, 0, true},  {4, 3, 4, 3, false},  // a newer minor than this build can run
    };
    for (const VersionCase& c : cases) {
        GmProfile candidate;
        GmProfile reference;
        StartProfile(candidate, c.candidateMajor, c.candidateMinor);
        StartProfile(reference, c.referenceMajor, c.referenceMinor);
        // Both sides get the same check, so the versions are the only thing that can make a row
        // fail.
        AddVersionCheck(candidate, 3, 1);
        AddVersionCheck(reference, 3, 1);
        const Outcome o = Compare(candidate, reference);
        // A pair that cannot be compared answers false twice, the same pair of values as a
        // candidate that is simply looser.
        EXPECT_EQ(o.equal, c.comparable) << c.candidateMajor << "." << c.candidateMinor;
        EXPECT_EQ(o.strict, c.comparable) << c.candidateMajor << "." << c.candidateMinor;
    }

    // A profile using variables compared with anything, also with itself.
    GmProfile variable;
    StartProfile(variable);
    AddVariableBoundCheck(variable);
    GmProfile plain;
    StartProfile(plain);
    for (const auto& [candidate, reference] :
         {std::pair<GmProfile*, GmProfile*>{&variable, &plain}, {&plain, &variable}, {&variable, &variable}}) {
        // The profile with variables is tried as candidate, as reference and as both. The last
        // pair shows that its mere presence is enough, since there is no difference to find.
        const Outcome o = Compare(*candidate, *reference);
        EXPECT_FALSE(o.equal);
        EXPECT_FALSE(o.strict);
    }

    // An item of a type this build cannot create makes the profile unsupported.
    GmProfile unknown;
    StartProfile(unknown);
    // Type 50 in category 103 with severity 1. Comparing the profile with itself again rules out a
    // difference as the cause.
    AddItem(unknown, 103, 50, 1);
    EXPECT_FALSE(Compare(unknown, unknown).strict);
}

TEST(ProfileComparison, OlderProfilesGoToTheirOwnComparison) {
    GmProfile candidate;
    GmProfile reference;
    // Both sides have the same major version, because a mismatch would be rejected before the
    // legacy service is asked.
    candidate.SetVersion(2, 15);
    reference.SetVersion(2, 15);
    // The services are process-wide, so the original set is kept here and reinstalled in the last
    // line. An early return between the two would leave the replacement active for later tests.
    const GpetLegacyServices saved = GpetGetLegacyServices();
    GpetLegacyServices none = saved;
    // Without a legacy function the comparison has to answer false twice instead of calling
    // through the null pointer.
    none.compareLegacyProfiles = nullptr;
    GpetSetLegacyServices(none);
    Outcome o = Compare(candidate, reference);
    EXPECT_FALSE(o.equal);
    EXPECT_FALSE(o.strict);

    // The lambda below has no captures, so it can pass on what it saw only through variables with
    // static storage.
    static GmProfile* seenCandidate;
    static GmProfile* seenReference;
    GpetLegacyServices installed = saved;
    installed.compareLegacyProfiles = [](GmProfile* c, GmProfile* r, bool& equal, bool& strict) {
        seenCandidate = c;
        seenReference = r;
        // Not equal but strict differs from the two false answers seen without the service, so
        // finding this pair afterwards shows that the callback's answers are the ones returned.
        equal = false;
        strict = true;
    };
    GpetSetLegacyServices(installed);
    // Compare would hide the comparison object, and the pointer checks below need the copies it
    // holds.
    std::unique_ptr<GsmProfileComparison> comparison = ConstructProfileComparison(candidate, reference);
    RunProfileComparison(*comparison);
    EXPECT_FALSE(comparison->IsEqual());
    EXPECT_TRUE(comparison->IsAtLeastAsStrict());
    EXPECT_EQ(seenCandidate, comparison->GetCandidateProfile()) << "the copies go, candidate first";
    EXPECT_EQ(seenReference, comparison->GetReferenceProfile());

    // Different major versions never reach it.
    reference.SetVersion(1, 0);
    // The installed callback would report strict as true, so false here shows that the version
    // mismatch was decided without it.
    o = Compare(candidate, reference);
    EXPECT_FALSE(o.strict);
    GpetSetLegacyServices(saved);
}

TEST(ProfileComparison, WorksOnCopies) {
    GmProfile candidate;
    StartProfile(candidate);
    AddVersionCheck(candidate, 3, 1);
    std::unique_ptr<GsmProfileComparison> comparison = ConstructProfileComparison(candidate, candidate);
    // Until RunProfileComparison has run, IsEqual says nothing about the profiles; running the
    // comparison can only be seen to matter by what it withdraws.
    EXPECT_TRUE(comparison->IsEqual()) << "both results start true";
    EXPECT_NE(comparison->GetCandidateProfile(), &candidate);
    AddVersionCheck(candidate, 5, 1);  // changes after construction do not count
    RunProfileComparison(*comparison);
    EXPECT_TRUE(comparison->IsEqual());
    EXPECT_TRUE(comparison->IsAtLeastAsStrict());
}

// Restriction numbers such as 5 and 9 have meaning only inside their own profile. Across profiles
// two restrictions correspond when their selecting lists match.
TEST(ProfileComparison, RestrictionsCorrespondByTheirSelectingLists) {
    RunCases({
        {"checks under restrictions with the same selecting list", nullptr,
         [](GmProfile& p) {
             AddRestriction(p, 5, {3100, 3101});
             AddVersionCheck(p, 3, 1, 5);
         },
         [](GmProfile& p) {
             AddRestriction(p, 9, {3100, 3101});
             AddVersionCheck(p, 3, 1, 9);
         },
         true, true},
        {"checks under restrictions with different selecting lists", nullptr,
         [](GmProfile& p) {
             AddRestriction(p, 5, {3100, 3101});
             AddVersionCheck(p, 3, 1, 5);
         },
         [](GmProfile& p) {
             // One differing entry, 3102 for 3101, breaks the correspondence, so the otherwise
             // identical check under 5 does not cover the one under 9.
             AddRestriction(p, 9, {3100, 3102});
             AddVersionCheck(p, 3, 1, 9);
         },
         false, false},
        {"an unrestricted candidate check covers a restricted one", nullptr,
         [](GmProfile& p) {
             AddRestriction(p, 5, {3100});
             // Without a restriction the check applies more widely than the reference's, which is
             // enough for strict but not for equal.
             AddVersionCheck(p, 3, 1);
         },
         [](GmProfile& p) {
             AddRestriction(p, 9, {3100});
             AddVersionCheck(p, 3, 1, 9);
         },
         false, true},
        {"a restricted candidate check does not cover an unrestricted one", nullptr,
         [](GmProfile& p) {
             AddRestriction(p, 5, {3100});
             AddVersionCheck(p, 3, 1, 5);
         },
         [](GmProfile& p) {
             AddRestriction(p, 9, {3100});
             AddVersionCheck(p, 3, 1);
         },
         false, false},
        {"checks of a disabled restriction are left out (version 4)", [](GmProfile& p) { AddVersionCheck(p, 3, 1); },
         [](GmProfile& p) {
             // Counted, the extra check 7 would make the candidate stricter and cost equality.
             // Both answers stay true because its restriction 4 is disabled in that category.
             p.SetCategoryRestrictionEnabled(kVersionCategory, 4, false);
             AddVersionCheck(p, 7, 1, 4);
         },
         nullptr, true, true},
    });
}

TEST(ProfileComparison, EmbeddedActionLists) {
    // Returns a builder that RunCases calls after this lambda has returned, so the inner lambda
    // must capture its values by copy.
    auto restricted = [](const char* listName, long restriction, long firstAction) {
        return [=](GmProfile& p) {
            AddRestriction(p, restriction, {3100, 3101});
            AddEmbeddedList(p, listName, {firstAction, 1002}, restriction);
        };
    };
    RunCases({
        {"identical lists under corresponding restrictions", nullptr, restricted("Checks", 5, 1001),
         restricted("Checks", 9, 1001), true, true},
        {"one changed byte in a list", nullptr, restricted("Checks", 5, 1001), restricted("Checks", 9, 1003), false,
         false},
        {"identical unrestricted lists", [](GmProfile& p) { AddEmbeddedList(p, "Checks", {1001}); }, nullptr, nullptr,
         true, true},
        {"one more list in the candidate", [](GmProfile& p) { AddEmbeddedList(p, "Checks", {1001}); },
         [](GmProfile& p) { AddEmbeddedList(p, "More", {1005}); }, nullptr, false, true},
        {"one more list in the reference", [](GmProfile& p) { AddEmbeddedList(p, "Checks", {1001}); }, nullptr,
         [](GmProfile& p) { AddEmbeddedList(p, "More", {1005}); }, false, false},
        {"a disabled reference list does not count", [](GmProfile& p) { AddEmbeddedList(p, "Checks", {1001}); },
         nullptr,
         [](GmProfile& p) {
             // If this list counted, both answers would be false, as in the case before.
             AddEmbeddedList(p, "More", {1005});
             p.EnableActionList(1, 1, false);
         },
         true, true},
        {"lists only in the reference", nullptr, nullptr, [](GmProfile& p) { AddEmbeddedList(p, "Checks", {1001}); },
         false, false},
        {"lists only in the candidate", nullptr, [](GmProfile& p) { AddEmbeddedList(p, "Checks", {1001}); }, nullptr,
         false, true},
        {"a candidate list whose restriction has no counterpart is passed over", nullptr,
         [](GmProfile& p) {
             // Neither selecting list, {3100} or {3199}, occurs in the other profile. The
             // differing actions 1001 and 1009 then do not affect the result, so two true answers
             // here do not mean that the lists are alike.
             AddRestriction(p, 5, {3100});
             AddEmbeddedList(p, "Checks", {1001}, 5);
         },
         [](GmProfile& p) {
             AddRestriction(p, 9, {3199});
             AddEmbeddedList(p, "Other", {1009}, 9);
         },
         true, true},
    });
}

TEST(ProfileComparison, PrintableAreaCheckAgainstItsSetUp) {
    auto areaCheck = [](long severity) { return [=](GmProfile& p) { AddItem(p, 100, 6, severity); }; };
    // The first three arguments are the severities of the set-up's items; complete set to false
    // gives a set-up that must not be accepted in place of the check.
    auto setup = [](long text, long other, long field, bool complete = true) {
        return [=](GmProfile& p) {
            p.SetCategoryState(100, true);
            AddPrintableAreaSetup(p, text, other, field, complete);
        };
    };
    // Both builders are copied into the result, because it runs only after the parameters a and b
    // are gone.
    auto both = [](Build a, Build b) {
        return [=](GmProfile& p) {
            a(p);
            b(p);
        };
    };
    // A set-up counts with its weakest item: 1, 1, 1 covers an error or a warning check, while 1,
    // 0, 1 counts as info and does not cover an error check. An incomplete one covers nothing.
    // When both sides have the check itself, error against warning still gives equal, unlike the
    // version check under the general severity rule.
    RunCases({
        // The reference has the check, the candidate the set-up (which the reference lacks,
        // so equal is never kept).
        {"error check, set-up of errors", nullptr, setup(1, 1, 1), areaCheck(1), false, true},
        {"error check, set-up with an info item", nullptr, setup(1, 0, 1), areaCheck(1), false, false},
        {"warning check, set-up of errors", nullptr, setup(1, 1, 1), areaCheck(2), false, true},
        {"error check, incomplete set-up", nullptr, setup(1, 1, 1, false), areaCheck(1), false, false},
        // The candidate has the check besides the set-up that both profiles share.
        {"candidate error check, reference set-up of errors", setup(1, 1, 1), areaCheck(1), nullptr, true, true},
        {"candidate error check, reference set-up with an info item", setup(1, 0, 1), areaCheck(1), nullptr, false,
         true},
        {"candidate info check, reference set-up with an info item", setup(1, 0, 1), areaCheck(0), nullptr, true, true},
        {"candidate check, incomplete reference set-up", setup(1, 1, 1, false), areaCheck(1), nullptr, false, true},
        {"the same check on both sides, any severity", nullptr, areaCheck(1), areaCheck(2), true, true},
        {"check and set-up on both sides", both(setup(1, 1, 1), areaCheck(1)), nullptr, nullptr, true, true},
    });
}

TEST(ProfileComparison, PrintableAreaHelpersLeaveOutItemsOfDisabledRestrictions) {
    // A complete set-up whose text item is an info item, plus a second text item under
    // restriction 5: only a version-4 profile that does not enable the restriction drops it,
    // which leaves each kind once.
    struct Case {
        const char* name;
        long major;
        bool enabled;
        bool setUp;
        // The value 1 appears in the rows where no set-up is recognized, so it must be read
        // together with setUp.
        long severity;
    };
    const Case cases[] = {
        {"version 4, restriction disabled", 4, false, true, 0},
        {"version 4, restriction enabled", 4, true, false, 1},
        {"version 3 keeps every item", 3, false, false, 1},
    };
    for (const Case& c : cases) {
        GmProfile p;
        StartProfile(p, c.major, 0);
        AddPrintableAreaSetup(p, 0, 1, 1, true);
        // Kept, this second text item breaks the rule of one item of each kind, and the profile no
        // longer counts as a set-up. Dropped, the info text item remains and gives severity 0.
        AddItem(p, 111, 121, 1, {{28000, 1}, {28001, 1}, {28002, 1}, {28003, 0}}, 5);
        // The version 3 row passes false as well and still keeps the item, so the flag takes
        // effect only together with major version 4.
        p.SetCategoryRestrictionEnabled(111, 5, c.enabled);
        EXPECT_EQ(IsPrintableAreaAnnotationSetup(&p), c.setUp) << c.name;
        EXPECT_EQ(GetPrintableAreaAnnotationSeverity(&p), c.severity) << c.name;
    }
}

}  // namespace
