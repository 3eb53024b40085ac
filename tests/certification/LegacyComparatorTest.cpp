/*
 * Compares whole legacy profiles and checks two answers for a candidate against a reference:
 * whether they are equal, and whether the candidate is at least as strict. A test typically starts
 * from one full profile, copies it, changes a few keys in a copy and compares, often in both
 * directions. The comparison runs either directly on the comparator or through the service hook,
 * which is in place once the fixture's SetUp has started the certification layer. The last two
 * tests certify a document with a profile, save it and open it again, and let the
 * certified-document check judge the profile read back. Special paths and the version-1 builder
 * table are shared by the process, so the tests that replace them put them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GAArray.h"
#include "GADict.h"
#include "GADoc.h"
#include "GAObject.h"
#include "GAStream.h"
#include "GFileSystemBase.h"
#include "GODocument.h"
#include "GOActionRegistry.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GcwDocumentSessions.h"
#include "GmActionList.h"
#include "GmProfile.h"
#include "GmtPCLegacyCategories.h"
#include "GmtPCLegacyComparator.h"
#include "GpetLegacyKeys.h"
#include "GpetLegacyMigration.h"
#include "GpetLegacyProfiles.h"
#include "GpetLegacyServices.h"
#include "GsmCertificationLayer.h"
#include "GsmCheckDocCertified.h"
#include "GsmPreflightData.h"
#include "GsmProfileComparison.h"
#include "IccTestSupport.h"
#include "ProfileBuilder.h"
#include "SavedPdfCheck.h"

namespace legacy_comparator_test {

// The first flag is about equality, the second about strictness, both seen from the candidate.
// Swapping the two profiles therefore turns a stricter answer into a negative one, which many
// tests here use as a cross-check.
struct Answer {
    bool equal;
    bool strict;
    bool operator==(const Answer& o) const { return equal == o.equal && strict == o.strict; }
};
// GoogleTest finds this operator through the namespace of Answer, so a failed EXPECT_EQ prints
// both flags as 0 or 1 instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Answer& a) {
    return out << "{equal " << a.equal << ", at least as strict " << a.strict << "}";
}
const Answer kSame{true, true};
const Answer kStricter{false, true};  // not equal, still at least as strict
// Stands for a looser candidate, for two settings that have no order, and for profiles that cannot
// be compared. A test that expects it cannot tell these apart by the answer alone.
const Answer kNeither{false, false};

using Keys = std::vector<std::pair<long, const char*>>;

// Keys are put in list order, so when a key comes twice, in one list or in two calls, the later
// text is the one the profile ends up with.
void PutKeys(GmProfile& profile, const Keys& keys) {
    for (const auto& [key, text] : keys) profile.Put(key, GString(text));
}

// Gives a profile of its own, so a change made to the copy leaves the source as it was. The form
// *CopyOf(x) inside a call is valid because the temporary pointer lives until the full expression
// ends.
std::unique_ptr<GmProfile> CopyOf(const GmProfile& profile) {
    auto copy = std::make_unique<GmProfile>();
    copy->CopyFrom(profile);
    return copy;
}

// A version-2 profile of the latest key set: the factory defaults, then every category of
// the category table on and every check of it on, reported as an error.
std::unique_ptr<GmProfile> FullProfile(long minor = 15) {
    auto profile = std::make_unique<GmProfile>();
    profile->SetVersion(2, minor);
    SetVersion2FactoryDefaults(*profile);
    // The version is put again after the defaults, so the profile ends with the minor number the
    // caller asked for, whatever the defaults call leaves there.
    profile->SetVersion(2, minor);
    for (const auto& [category, checks] : LegacyCategoryCheckKeys()) {
        // The category and its checks have separate keys and both are needed: a category that is
        // on with all its checks off compares as if it were off.
        profile->Put(category, GString("1"));
        for (long check : checks) {
            profile->Put(check, GString("1"));
            // A zero means that the check has no severity key, as for 31016. The guard keeps such
            // a check from writing a value under key 0.
            if (const long errorKey = GetLegacyErrorKey(check)) profile->Put(errorKey, GString("1"));
        }
    }
    return profile;
}

// The candidate comes first and the reference second. Compare does the work, and the two answers
// are read from the comparator after it has run.
Answer CompareDirect(const GmProfile& candidate, const GmProfile& reference) {
    GmtPCLegacyComparator comparator(candidate, reference);
    comparator.Compare();
    return {comparator.IsEqual(), comparator.IsAtLeastAsStrict()};
}

// Through the hook that the profile framework's comparison calls.
Answer CompareThroughHook(GmProfile& candidate, GmProfile& reference) {
    // Both flags start up, so a hook that leaves them untouched shows as kSame and fails the rows
    // that expect a negative answer.
    Answer a{true, true};
    auto compare = GpetGetLegacyServices().compareLegacyProfiles;
    // A hook that is not installed gives the negative answer instead of a call through a null
    // pointer. Tests that also expect kSame through the hook would then fail.
    if (!compare) return {false, false};
    compare(&candidate, &reference, a.equal, a.strict);
    return a;
}

void AppendEmbeddedList(GmProfile& profile, const char* name, long action) {
    GmActionList list;
    ProfileBuilder::FillActionList(list, GString(name), {action});
    list.SetLastChangedDate(GDateTime());
    // The current number of lists is the insertion position, so successive calls fill positions 0,
    // 1, 2 and so on. The embedded list tests depend on this order.
    profile.InsertActionList(36101, profile.GetNumberOfActionLists(36101), -1, list);
}

// Each test runs with the temporary folder moved into its own scratch folder and the certification
// layer started. The scratch folder is a member, so it exists before SetUp and is destroyed only
// after TearDown has stopped the layer and taken the path out.
class LegacyComparator : public ::testing::Test {
protected:
    void SetUp() override {
        GFileSystemBase::SetSpecialPath(GFileSystemBase::kLibraryTempFolder, GPathName(scratch.Path()));
        InstallLegacyProfileSupport();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a layer
        // that did not start. TearDown is still called.
        ASSERT_TRUE(InitializeCertificationLayer());
    }
    void TearDown() override {
        FinalizeCertificationLayer();
        GFileSystemBase::RemoveSpecialPath(GFileSystemBase::kLibraryTempFolder);
    }
    ScratchFolder scratch{"legacy_comparator"};
};

TEST_F(LegacyComparator, CertificationModuleInstallsTheComparisonForOlderProfiles) {
    EXPECT_EQ(GpetGetLegacyServices().compareLegacyProfiles, &CompareLegacyProfiles);
    // A balanced start and stop keep it; the last stop takes it out.
    InitializeCertificationLayer();
    // SetUp made the first start and the line above the second, so this stop leaves one start open
    // and the hook stays. The next stop closes that one too, and the hook becomes null.
    FinalizeCertificationLayer();
    EXPECT_EQ(GpetGetLegacyServices().compareLegacyProfiles, &CompareLegacyProfiles);
    FinalizeCertificationLayer();
    EXPECT_EQ(GpetGetLegacyServices().compareLegacyProfiles, nullptr);
    // The layer is started once more because TearDown stops it again; without this the stops would
    // outnumber the starts.
    InitializeCertificationLayer();
}

TEST_F(LegacyComparator, ProfileComparedWithItsCopyIsEqual) {
    auto full = FullProfile();
    // The same object serves as candidate and reference here, while the factory profile below is
    // compared with a separate copy. Both ways have to give the same answer.
    EXPECT_EQ(CompareDirect(*full, *full), kSame);
    auto factory = std::make_unique<GmProfile>();
    factory->SetVersion(2, 15);
    SetVersion2FactoryDefaults(*factory);
    EXPECT_EQ(CompareDirect(*factory, *CopyOf(*factory)), kSame);
}

// For every category and every check of the category table: a candidate without the check
// is neither equal nor as strict; one with the check added is stricter; the same holds for
// a category turned off. Key 31016 is listed with category 1022 but weakens the check of
// 25008 when on, so there the answers change places.
TEST_F(LegacyComparator, EveryCategoryAnswersForItsChecks) {
    // The full profile stays unchanged through both loops. Each step alters a fresh copy, so a
    // difference comes from the one key named in the trace and not from an earlier round.
    auto full = FullProfile();
    for (const auto& [category, checks] : LegacyCategoryCheckKeys()) {
        for (long check : checks) {
            SCOPED_TRACE("category " + std::to_string(category) + ", check " + std::to_string(check));
            const bool weakens = check == 31016;
            auto without = CopyOf(*full);
            without->Put(check, GString("0"));
            EXPECT_EQ(CompareDirect(*without, *full), weakens ? kStricter : kNeither) << "check dropped";
            // The same two profiles with their roles exchanged: what made the candidate looser now
            // makes it stricter. An answer that ignored the direction would pass only one of the
            // two lines.
            EXPECT_EQ(CompareDirect(*full, *without), weakens ? kNeither : kStricter) << "check added";

            // The candidate reports the check as a warning where the reference has an error.
            // Key 31016 is no check of the key table and has no severity.
            const long errorKey = GetLegacyErrorKey(check);
            // Ties the missing error key to 31016 alone. It fails when another check of the table
            // has no error key, and also when 31016 gets one, so the exception cannot hide a gap
            // in the key table.
            ASSERT_EQ(errorKey == 0, weakens);
            if (weakens) continue;
            auto warning = CopyOf(*full);
            // The check itself stays on in both profiles and only its error key goes to 0, so the
            // answer depends on severity and not on a missing check.
            warning->Put(errorKey, GString("0"));
            EXPECT_EQ(CompareDirect(*warning, *full), kNeither) << "warning for error";
            EXPECT_EQ(CompareDirect(*full, *warning), kStricter) << "error for warning";
        }
        SCOPED_TRACE("category " + std::to_string(category));
        auto off = CopyOf(*full);
        off->Put(category, GString("0"));
        EXPECT_EQ(CompareDirect(*off, *full), kNeither) << "category dropped";
        EXPECT_EQ(CompareDirect(*full, *off), kStricter) << "category added";
        // A category that is on without any of its checks counts as not in use.
        auto idle = CopyOf(*full);
        for (long check : checks) idle->Put(check, GString("0"));
        // Copied from the idle profile and not from the full one, so the pair differs in the
        // category key alone. For category 1030, whose only check is 33002, both hold 33002 as 0,
        // one holds 1030 as 1 and the other as 0.
        auto idleOff = CopyOf(*idle);
        idleOff->Put(category, GString("0"));
        EXPECT_EQ(CompareDirect(*idleOff, *idle), kSame) << "category without checks dropped";
        EXPECT_EQ(CompareDirect(*idle, *idleOff), kSame) << "category without checks added";
    }
}

TEST_F(LegacyComparator, SeverityOfSignOff) {
    // An error that may be signed off is weaker than one that may not, stronger than a warning.
    auto full = FullProfile();
    auto signOff = CopyOf(*full);
    // The sign-off key is added on top of the error key that the full profile already has on. The
    // two together give severity 1, where the error key without sign-off gives 0.
    signOff->Put(GetLegacySignOffKey(3010), GString("1"));
    // The severities are settled first. Otherwise a wrong key would leave both profiles alike, and
    // the comparisons below would fail without showing why.
    ASSERT_EQ(GetLegacySeverity(*signOff, 3010), 1);
    ASSERT_EQ(GetLegacySeverity(*full, 3010), 0);
    EXPECT_EQ(CompareDirect(*signOff, *full), kNeither);
    EXPECT_EQ(CompareDirect(*full, *signOff), kStricter);
    auto warning = CopyOf(*full);
    warning->Put(GetLegacyErrorKey(3010), GString("0"));
    // Completes the order of the three severities: error, then error with sign-off, then warning.
    // Each pair is compared in both directions.
    EXPECT_EQ(CompareDirect(*signOff, *warning), kStricter);
    EXPECT_EQ(CompareDirect(*warning, *signOff), kNeither);
}

// One row of settings laid over two copies of the full profile. The expected answer holds for the
// candidate against the reference only; where the opposite direction matters it has a row of its
// own.
struct SettingCase {
    const char* name;
    Keys both;  // on top of the full profile, in both profiles
    Keys reference;
    Keys candidate;
    Answer expected;
};

// Because the full profile has the table's checks on, a row turns off in both profiles what would
// otherwise mask or add to the setting under test. The colour management rows, for example, put
// 9295 and 9398 to 0 before they vary 9298.
TEST_F(LegacyComparator, ParametersOfTheChecksAreCompared) {
    // Some settings have a direction and some have none. For key 22001 a candidate with 300
    // against 150 is stricter and one with 100 is looser, while for key 11005 the smaller number
    // wins: 300 against 320 is stricter. Key 3009 with 2 against 1 has no order, so a difference
    // gives kNeither.
    const SettingCase cases[] = {
        {"page size kind differs while its checks are off",
         {{7001, "0"}, {7002, "0"}, {7003, "0"}, {7006, "0"}, {7009, "0"}},
         {{7000, "0"}},
         {{7000, "1"}},
         kNeither},
        {"page box check 12003 is its own on/off key: only 12004 counts", {}, {{12004, "1"}}, {{12004, "2"}}, kNeither},
        {"page box check 12003 with equal box", {}, {{12004, "2"}}, {{12004, "2"}}, kSame},
        {"resolution tolerance only in the reference",
         {{25001, "150"}, {38071, "20"}},
         {{38070, "1"}},
         {{38070, "0"}},
         kStricter},
        {"resolution tolerance only in the candidate",
         {{25001, "150"}, {38071, "20"}},
         {{38070, "0"}},
         {{38070, "1"}},
         kNeither},
        {"higher minimum resolution is stricter", {}, {{22001, "150"}}, {{22001, "300"}}, kStricter},
        {"lower minimum resolution is looser", {}, {{22001, "150"}}, {{22001, "100"}}, kNeither},
        {"lower maximum ink coverage is stricter", {{40101, "1"}}, {{11005, "320"}}, {{11005, "300"}}, kStricter},
        {"higher maximum ink coverage is looser", {{40101, "1"}}, {{11005, "300"}}, {{11005, "320"}}, kNeither},
        {"another compression setting", {}, {{3009, "1"}}, {{3009, "2"}}, kNeither},
        {"another font name", {}, {{15001, "Helvetica"}}, {{15001, "Times"}}, kNeither},
        {"text list: the candidate names fewer words", {{4001, "0"}}, {{4002, "A, B"}}, {{4002, "A"}}, kNeither},
        {"text list: the candidate names more words", {{4001, "0"}}, {{4002, "A"}}, {{4002, "A, B"}}, kStricter},
        {"PDF/X conformance off in both", {{31018, "0"}}, {}, {}, kSame},
        {"PDF/X conformance as an error replaced by the explicit checks",
         {{28001, "1"},
          {28002, "1"},
          {28003, "1"},
          {28004, "0"},
          {28008, "1"},
          {28009, "1"},
          {28010, "1"},
          {28011, "1"},
          {28012, "1"}},
         {},
         {{31018, "0"}},
         kSame},
        {"PDF/X conformance as an error dropped without the explicit checks", {}, {}, {{31018, "0"}}, kNeither},
        {"PDF/X conformance as a warning where the reference has an error", {}, {}, {{31105, "0"}}, kNeither},
        {"colour management only in the candidate",
         {{9295, "0"}, {9398, "0"}},
         {{9298, "0"}},
         {{9298, "1"}},
         kStricter},
        {"colour management only in the reference", {{9295, "0"}, {9398, "0"}}, {{9298, "1"}}, {{9298, "0"}}, kNeither},
        {"colour management with another ICC profile",
         {{9298, "1"}},
         {{9300, "Coated A"}},
         {{9300, "Coated B"}},
         kNeither},
        {"colour management with another flag", {{9298, "1"}}, {{9414, "0"}}, {{9414, "1"}}, kNeither},
        {"colour management off in both with the same settings", {{9298, "0"}, {9295, "1"}}, {}, {}, kSame},
    };
    auto full = FullProfile();
    for (const SettingCase& c : cases) {
        auto reference = CopyOf(*full);
        auto candidate = CopyOf(*full);
        // The shared keys go in before the row's own keys, so a key present in both lists would
        // take the value meant for that one profile.
        PutKeys(*reference, c.both);
        PutKeys(*candidate, c.both);
        PutKeys(*reference, c.reference);
        PutKeys(*candidate, c.candidate);
        EXPECT_EQ(CompareDirect(*candidate, *reference), c.expected) << c.name;
    }
}

TEST_F(LegacyComparator, EmbeddedActionListsAreMatchedByPosition) {
    auto reference = FullProfile();
    // Category 1034 has no row in the category table, so the loop in FullProfile does not turn it
    // on and the test has to.
    reference->Put(1034, GString("1"));
    AppendEmbeddedList(*reference, "first", 1);
    AppendEmbeddedList(*reference, "second", 2);
    AppendEmbeddedList(*reference, "third", 3);
    EXPECT_EQ(CompareDirect(*CopyOf(*reference), *reference), kSame);

    auto more = CopyOf(*reference);
    // The fourth list lands at position 3, so positions 0 to 2 still match and the extra list only
    // adds to the candidate.
    AppendEmbeddedList(*more, "fourth", 4);
    EXPECT_EQ(CompareDirect(*more, *reference), kStricter);

    auto fewer = CopyOf(*reference);
    // Removes the last of the three lists. Positions 0 and 1 still match, but the reference's list
    // at position 2 has no partner.
    fewer->DeleteActionList(36101, 2);
    EXPECT_EQ(CompareDirect(*fewer, *reference), kNeither);

    auto swapped = CopyOf(*reference);
    // The candidate still holds the same three lists, but position 0 now has action 2 against
    // action 1. Lists are not searched for a partner elsewhere, so a changed order counts as a
    // difference.
    swapped->SwapActionLists(36101, 0, 1);
    EXPECT_EQ(CompareDirect(*swapped, *reference), kNeither);

    // The category off in the candidate, with the reference holding lists.
    auto off = CopyOf(*reference);
    // The lists stay stored in this copy and only the category key changes, so the answer shows
    // that lists of a category that is off do not count.
    off->Put(1034, GString("0"));
    EXPECT_EQ(CompareDirect(*off, *reference), kNeither);
    EXPECT_EQ(CompareDirect(*reference, *off), kStricter);
}

TEST_F(LegacyComparator, OlderKeySetsAreComparedOnUpdatedCopies) {
    auto reference = FullProfile(12);
    auto candidate = FullProfile(12);
    // The keys are noted before the comparison, so a key added to the caller's profile by an
    // update would show up below, even if the version number were left alone.
    const std::vector<long> keysBefore = reference->GetKeys();
    EXPECT_EQ(CompareDirect(*candidate, *reference), kSame);
    long major = 0, minor = 0;
    reference->GetVersion(major, minor);
    EXPECT_EQ(minor, 12) << "the caller's profile is not updated";
    EXPECT_EQ(reference->GetKeys(), keysBefore);

    // A profile of the latest key set against the same settings of an older one.
    auto latest = FullProfile(12);
    // This profile starts from the same minor-12 settings and is updated by hand. It can equal the
    // old reference only if the comparison brings its own copy of that reference to the same
    // state.
    UpdateVersion2Profile(*latest);
    latest->SetVersion(2, 15);
    EXPECT_EQ(CompareDirect(*latest, *reference), kSame);
}

// A comparison whose result the tests control through one key: 11000 with the text 2 in both
// profiles is equal, and 2 against 3 is not. Other keys are ignored.
bool ProbeVersion1Equal(GmProfile& first, GmProfile& second) {
    return first.GetString(11000) == second.GetString(11000);
}

TEST_F(LegacyComparator, Version1ProfilesAreComparedForEqualityOnly) {
    auto make = [](const char* value) {
        auto profile = std::make_unique<GmProfile>();
        profile->SetVersion(1, 3);
        profile->Put(11000, GString(value));
        return profile;
    };
    auto reference = make("2");
    auto stricter = make("3");
    // The builder table is shared by the process, so the whole of it is kept here and put back at
    // the end of the test. Later tests depend on the installed comparison.
    const GpetVersion1Builders saved = GetVersion1Builders();
    // With the installed version-1 comparison a profile equals its copy.
    ASSERT_NE(saved.areProfilesEqual, nullptr);
    EXPECT_EQ(CompareDirect(*CopyOf(*reference), *reference), kSame);

    // Without a version-1 comparison nothing is claimed.
    GpetVersion1Builders none = saved;
    none.areProfilesEqual = nullptr;
    SetVersion1Builders(none);
    // Even an exact copy gets the negative answer, because equality of version-1 profiles is
    // decided by this function and there is none to ask.
    EXPECT_EQ(CompareDirect(*CopyOf(*reference), *reference), kNeither);

    GpetVersion1Builders probe = saved;
    probe.areProfilesEqual = &ProbeVersion1Equal;
    SetVersion1Builders(probe);
    EXPECT_EQ(CompareDirect(*CopyOf(*reference), *reference), kSame);
    EXPECT_EQ(CompareDirect(*stricter, *reference), kNeither) << "a version-1 difference is never stricter";
    auto version2 = FullProfile();
    // Profiles of different major versions are not comparable, so both directions are negative
    // here and neither side counts as the stricter one.
    EXPECT_EQ(CompareDirect(*reference, *version2), kNeither);
    EXPECT_EQ(CompareDirect(*version2, *reference), kNeither);
    SetVersion1Builders(saved);
}

TEST_F(LegacyComparator, DamagedProfilesGiveNegativeAnswers) {
    auto full = FullProfile();
    struct Damage {
        const char* name;
        std::function<std::unique_ptr<GmProfile>()> make;
    };
    // Each row holds a function and not a profile, so the damaged profile is built when the loop
    // reaches the row. The functions refer to the full profile by reference, so it has to outlive
    // this array.
    const Damage damages[] = {
        {"not a profile store", [] { return std::make_unique<GmProfile>(GADict()); }},
        {"version above the readable limit",
         [&] {
             auto p = CopyOf(*full);
             p->SetVersion(2, 16);
             return p;
         }},
        {"major version 0",
         [&] {
             auto p = CopyOf(*full);
             p->SetVersion(0, 15);
             return p;
         }},
        {"item-based major version",
         [&] {
             auto p = CopyOf(*full);
             p->SetVersion(3, 0);
             return p;
         }},
        {"embedded action list that is no stream",
         [&] {
             auto p = CopyOf(*full);
             p->Put(1034, GString("1"));
             GAArray lists(p->GetDoc());
             lists.AppendInteger(7);
             p->SetActionListsArray(36101, lists);
             return p;
         }},
        {"embedded action list whose data cannot be decoded",
         [&] {
             auto p = CopyOf(*full);
             p->Put(1034, GString("1"));
             AppendEmbeddedList(*p, "broken", 1);
             GAStream stream = p->GetActionListStream(36101, 0);
             stream.SetEncodedData(GBuffer("\x01\x02 no flate data"), GAName(GName("FlateDecode")), GAObject::Null());
             return p;
         }},
    };
    // The counterpart has category 1034 on and one readable list, so the list rows meet a real
    // list at position 0 and do not differ merely by the category.
    auto healthy = CopyOf(*full);
    healthy->Put(1034, GString("1"));
    AppendEmbeddedList(*healthy, "good", 1);
    for (const Damage& d : damages) {
        std::unique_ptr<GmProfile> damaged = d.make();
        EXPECT_EQ(CompareThroughHook(*damaged, *healthy), kNeither) << d.name << " (candidate)";
        EXPECT_EQ(CompareThroughHook(*healthy, *damaged), kNeither) << d.name << " (reference)";
        // A readable profile equals itself, but one that cannot be read does not: without its
        // settings, equality cannot be claimed.
        EXPECT_EQ(CompareThroughHook(*damaged, *damaged), kNeither) << d.name << " (both)";
    }
    // Values that are no numbers read as 0: no crash, and an answer like any other.
    const std::pair<long, const char*> garbageValues[] = {
        {7000, "abc"},       {8004, "99999999999"}, {8008, "2.5.1"},      {12008, "-"},
        {12009, "1e999999"}, {22001, "twelve"},     {31105, "4294967297"}};
    // Two copies get the same keys, one with the odd texts and one with plain zeros, and have to
    // compare as equal. The text 4294967297 is 2 to the power 32 plus 1; cut down to 32 bits it
    // would read as 1 and no longer match the zero.
    auto garbage = CopyOf(*full);
    auto zero = CopyOf(*full);
    for (const auto& [key, text] : garbageValues) {
        garbage->Put(key, GString(text));
        zero->Put(key, GString("0"));
    }
    EXPECT_EQ(CompareThroughHook(*garbage, *zero), kSame);
    // Both profiles asking for a multiple of 0 pages.
    auto multiple = CopyOf(*full);
    // With 8004 at 2 the number in 8008 is used as a divisor. A remainder by 0 is undefined in
    // C++, so equal zeros have to be settled without computing one.
    PutKeys(*multiple, {{8004, "2"}, {8008, "0"}});
    EXPECT_EQ(CompareThroughHook(*multiple, *CopyOf(*multiple)), kSame);
}

// A document certified with a version-2 profile, saved and opened again, is verified against
// required profiles by the certified-document check and by the strictness comparison.
class CertifiedLegacyDocument : public LegacyComparator {
protected:
    // The site key of the records these tests make lives in the scratch folder's preferences.
    void SetUp() override {
        LegacyComparator::SetUp();
        // The earlier path is kept so that TearDown can put it back. The temporary folder path, in
        // contrast, is simply removed by the base fixture.
        fOldPreferences = GFileSystemBase::GetSpecialPath(GFileSystemBase::kPreferencesRoot);
        GFileSystemBase::SetSpecialPath(GFileSystemBase::kPreferencesRoot, GPathName(scratch.Path() / "prefs"));
    }
    void TearDown() override {
        GFileSystemBase::SetSpecialPath(GFileSystemBase::kPreferencesRoot, fOldPreferences);
        LegacyComparator::TearDown();
    }
    static GcwCertifyWorkflowInterface& Workflow() { return GcwCertifyWorkflowInterface::GetInstance(); }
    GPathName fOldPreferences;

    // Certifies a new document with the profile and a clean preflight, saves it and opens it
    // again.
    GADoc CertifiedWith(GmProfile& profile, const char* leaf) {
        GADoc doc;
        doc.Open();
        Workflow().MakeDocumentCertified(doc, GcwPersonalInfo(GString("Ann"), GString()), GcwSystemInfo());
        GsmPreflightData& data = *GsmPreflightDataMgr::GetInstance().GetPreflightData(doc);
        // A result of 0 means success. EXPECT is used because this method returns a document, and
        // the ASSERT macros work only in functions that return void.
        EXPECT_EQ(data.SetCertificateProfile(&profile), 0);
        GBuffer id;
        // The certificate is looked up after the profile has been set, since the id found here is
        // the one under which the clean result is recorded in the next step.
        EXPECT_TRUE(data.FindPreflightCertificate(id));
        data.SetPreflightResult(id, kGsmPreflightedClean, GString("clean"));
        const std::filesystem::path file = scratch.Path() / leaf;
        // Saved as a worker saves it: the record is bound to the file under the site key.
        GcwDocumentData::PrepareBinding(doc);
        GADoc again = SaveAndOpenAgain(doc, file);
        EXPECT_TRUE(QpdfCheck(file));
        // Only the first document is closed here. The caller gets the one read back from the file,
        // and the tests close it when they are done.
        doc.Close();
        return again;
    }
};

TEST_F(CertifiedLegacyDocument, CheckDocCertifiedVerifiesTheVersion2Profile) {
    auto certified = FullProfile();
    certified->SetName(GString("Older Ads"));
    GADoc doc = CertifiedWith(*certified, "certified_v2.pdf");
    GsmPreflightData& data = *GsmPreflightDataMgr::GetInstance().GetPreflightData(doc);
    ASSERT_NE(data.GetCertificateProfile(), nullptr);
    EXPECT_EQ(data.GetCertificateProfile()->GetMajorVersion(), 2);
    EXPECT_EQ(data.GetCertificationStatus(), kGsmPreflightedClean);

    auto looser = CopyOf(*certified);
    looser->Put(3010, GString("0"));
    // The row for this profile expects a difference, so it relies on check 38050 not being on
    // already in the full profile. Its error key is put as well to give the check a definite
    // severity.
    auto stricter = CopyOf(*certified);
    stricter->Put(38050, GString("1"));
    stricter->Put(GetLegacyErrorKey(38050), GString("1"));

    // The action is made through the registry by its id, so the test also covers its registration.
    // The unique pointer keeps ownership; the cast pointer below only borrows the object and is
    // null when the id gives another type.
    std::unique_ptr<GOVisitorBase> action(GOActionRegistry::GetActionWithID(GsmCheckDocCertified::kActionID));
    auto* check = dynamic_cast<GsmCheckDocCertified*>(action.get());
    ASSERT_NE(check, nullptr);
    GODocument document(doc, false);
    struct Required {
        const char* name;
        std::shared_ptr<GmProfile> profile;
        int32_t flags;  // 4: the certified profile is not the required one
        Answer answer;  // the certified profile as the candidate
    };
    const Required required[] = {
        {"the same profile", std::shared_ptr<GmProfile>(CopyOf(*certified)), 0, kSame},
        {"a looser profile", std::shared_ptr<GmProfile>(std::move(looser)), 4, kStricter},
        {"a stricter profile", std::shared_ptr<GmProfile>(std::move(stricter)), 4, kNeither},
    };
    for (const Required& r : required) {
        check->SetSavedProfile(r.profile);
        // The check asks for the same profile and not for a strict enough one. The looser required
        // profile therefore gives 4 as well, although the strictness comparison below calls the
        // certified profile stricter.
        EXPECT_EQ(check->Evaluate(document), r.flags) << r.name;
        bool equal = true, strict = true;
        CompareProfileStrictness(*data.GetCertificateProfile(), *r.profile, equal, strict);
        EXPECT_EQ((Answer{equal, strict}), r.answer) << r.name;
    }

    // A damaged required profile is never met.
    auto damaged = std::shared_ptr<GmProfile>(CopyOf(*certified));
    // Version 2.40 lies beyond what can be read, so the profile gives no match although its other
    // settings are a copy of the certified ones.
    damaged->SetVersion(2, 40);
    check->SetSavedProfile(damaged);
    EXPECT_EQ(check->Evaluate(document), 4);
    doc.Close();
}

TEST_F(CertifiedLegacyDocument, Version1CertifiedProfileIsVerifiedForEquality) {
    const GpetVersion1Builders saved = GetVersion1Builders();
    GpetVersion1Builders probe = saved;
    probe.areProfilesEqual = &ProbeVersion1Equal;
    // The probe makes the verdict depend on key 11000 alone, so the two required profiles below
    // differ from the certified one in a known way or not at all.
    SetVersion1Builders(probe);
    GmProfile certified;
    certified.SetVersion(1, 3);
    certified.Put(11000, GString("2"));
    GADoc doc = CertifiedWith(certified, "certified_v1.pdf");
    GsmPreflightData& data = *GsmPreflightDataMgr::GetInstance().GetPreflightData(doc);
    ASSERT_NE(data.GetCertificateProfile(), nullptr);
    // Makes sure that the profile came back from the saved file as version 1; otherwise the check
    // below would take another path than the one under test.
    ASSERT_EQ(data.GetCertificateProfile()->GetMajorVersion(), 1);

    GsmCheckDocCertified check;
    GODocument document(doc, false);
    auto same = std::make_shared<GmProfile>();
    same->CopyFrom(certified);
    check.SetSavedProfile(same);
    // The required profile holds 2 under key 11000 like the certified one, so no flag is raised.
    // With 3 the probe reports a difference and the result is 4.
    EXPECT_EQ(check.Evaluate(document), 0);
    auto other = std::make_shared<GmProfile>();
    other->CopyFrom(certified);
    other->Put(11000, GString("3"));
    check.SetSavedProfile(other);
    EXPECT_EQ(check.Evaluate(document), 4);
    doc.Close();
    SetVersion1Builders(saved);
}

}  // namespace legacy_comparator_test
