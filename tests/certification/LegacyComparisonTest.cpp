/*
 * Tests the single operators of the legacy profile comparison, each on a pair of small profiles
 * that hold just the keys a case needs. A factory builds the operator over reference and
 * candidate, and Evaluate runs it with both flags up and collects the return value and the flags.
 * An operator can stop the comparison, lower the equal flag and go on, or leave everything as it
 * was, and the cases name one of these three outcomes. The settings and colour tests further down
 * reuse the helpers of the first namespace. Separate tests cover the combining operators and the
 * category table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "GmProfile.h"
#include "GmtPCLegacyCategories.h"
#include "GmtPCOperators.h"
#include "GmtPCSettingOperators.h"

namespace legacy_comparison_test {

using Keys = std::vector<std::pair<long, const char*>>;
using Factory = std::function<GmtPCOperator*(const GmProfile& reference, const GmProfile& candidate)>;

// The stop member takes the return value of Compare, and the other two take the flags that Compare
// changes through its reference parameters.
struct Outcome {
    bool stop;
    bool strict;
    bool equal;
    bool operator==(const Outcome& o) const { return stop == o.stop && strict == o.strict && equal == o.equal; }
};
// Lets GoogleTest print a failed outcome as three readable flags; it is found through the
// namespace of Outcome.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "{stop " << o.stop << ", strict " << o.strict << ", equal " << o.equal << "}";
}

const Outcome kSame{false, true, true};
// The candidate is stricter here: it covers the reference and something more, so only equality is
// lost and the comparison may go on.
const Outcome kDiffers{false, true, false};
// The candidate falls short of the reference. Stopping goes together with lowering both flags, so
// a lowered strict flag without a stop matches none of the three outcomes.
const Outcome kStops{true, false, false};

// Only the listed keys are put. A key left out is absent from the profile, and the operators read
// it as 0 or off, which many rows use in place of an explicit zero.
void Fill(GmProfile& profile, const Keys& keys, long minor) {
    profile.SetVersion(2, minor);
    for (const auto& [key, text] : keys) profile.Put(key, GString(text));
}

// The reference comes before the candidate, the reverse of the order in which the whole-profile
// comparator takes them. Each profile has its own minor version, because one operator picks its
// key by it.
Outcome Evaluate(const Factory& make, const Keys& reference, const Keys& candidate, long referenceMinor = 15,
                 long candidateMinor = 15) {
    GmProfile r, c;
    Fill(r, reference, referenceMinor);
    Fill(c, candidate, candidateMinor);
    // Takes ownership of the operator that the factory made with new. It is declared after the two
    // profiles, so it is destroyed before them and cannot outlive profiles it may refer to.
    std::unique_ptr<GmtPCOperator> op(make(r, c));
    // The flags start up because operators only lower them. Starting with a lowered flag would
    // hide whether the operator did anything.
    Outcome out{false, true, true};
    out.stop = op->Compare(out.strict, out.equal);
    return out;
}

// The row stores a factory instead of an operator, because the operator needs the two profiles,
// and these exist only while Evaluate runs.
struct OperatorCase {
    const char* name;
    Factory make;
    Keys reference;
    Keys candidate;
    Outcome expected;
};

// The candidate's value stands on the left of the operator and the reference's on the right. The
// rows use 1 for less, 2 for less or equal, 3 for equal and 5 for greater or equal; the unknown
// code 9 stops even on equal values. The lambda captures by value because it outlives this call.
Factory Int(long key, long op) {
    return [=](const GmProfile& r, const GmProfile& c) { return new GmtPCIntValue(r, c, key, op); };
}
Factory Real(long key, long op) {
    return [=](const GmProfile& r, const GmProfile& c) { return new GmtPCRealValue(r, c, key, op); };
}
// Builds a factory for any operator whose constructor takes the two profiles first and then fixed
// arguments, such as its keys. The arguments are copied into the lambda, so the factory can be
// kept in a table after this call has returned.
template <typename T, typename... A>
Factory Make(A... args) {
    return [=](const GmProfile& r, const GmProfile& c) { return new T(r, c, args...); };
}

// Many operators are tried in both directions, since an operator that only looked for a difference
// would pass one of them. In the document information rows, with 9006 off, going from A to A, B is
// stricter and the reverse stops; with 9006 on it is the other way round. Order and spaces in a
// list do not count. For 9002 off in the reference and on in the candidate, 4 against 4 in 9003
// stops, while 4 against 3 goes on as stricter.
TEST(LegacyComparisonOperators, ValueKinds) {
    // A range row compares sets of numbers, not keys. Equal to 5 lies inside unequal to 6, so that
    // candidate covers the reference and more. At most 2147483647 and at least -2147483648 both
    // cover the whole 32-bit range, so they are equal although all their keys differ. Equal to 1
    // covers more than the empty set of the unknown code 9. Comparing the codes or limits one by
    // one would get these rows wrong.
    const OperatorCase cases[] = {
        // Integers: candidate op reference; the equality test follows.
        {"int <= smaller", Int(7000, 2), {{7000, "300"}}, {{7000, "150"}}, kDiffers},
        {"int <= same", Int(7000, 2), {{7000, "300"}}, {{7000, "300"}}, kSame},
        {"int <= larger", Int(7000, 2), {{7000, "300"}}, {{7000, "301"}}, kStops},
        {"int >= larger", Int(7000, 5), {{7000, "300"}}, {{7000, "301"}}, kDiffers},
        {"int == differs", Int(7000, 3), {{7000, "3"}}, {{7000, "4"}}, kStops},
        {"int absent reads 0", Int(7000, 3), {{7000, "0"}}, {}, kSame},
        {"int bad operator", Int(7000, 9), {{7000, "1"}}, {{7000, "1"}}, kStops},
        {"real < smaller", Real(6001, 1), {{6001, "1.5"}}, {{6001, "1.25"}}, kDiffers},
        {"real < same", Real(6001, 1), {{6001, "1.5"}}, {{6001, "1.5"}}, kStops},
        {"real >= same", Real(6001, 5), {{6001, "1.5"}}, {{6001, "1.50"}}, kSame},
        // On/off keys.
        {"checkbox on/off", Make<GmtPCCheckBox>(3001L), {{3001, "1"}}, {{3001, "0"}}, kStops},
        {"checkbox off/on", Make<GmtPCCheckBox>(3001L), {}, {{3001, "1"}}, kDiffers},
        {"checkbox on/on", Make<GmtPCCheckBox>(3001L), {{3001, "1"}}, {{3001, "5"}}, kSame},
        {"ignore on/off", Make<GmtPCIgnoreCheck>(3001L), {{3001, "1"}}, {}, kDiffers},
        {"ignore off/on", Make<GmtPCIgnoreCheck>(3001L), {}, {{3001, "1"}}, kStops},
        {"ignore off/off", Make<GmtPCIgnoreCheck>(3001L), {}, {}, kSame},
        // Texts.
        {"string same", Make<GmtPCStringValue>(3002L), {{3002, "ISO"}}, {{3002, "ISO"}}, kSame},
        {"string differs", Make<GmtPCStringValue>(3002L), {{3002, "ISO"}}, {{3002, "iso"}}, kStops},
        // Double byte: 2 covers every other value.
        {"double byte same", Make<GmtPCDoubleByte>(), {{34008, "1"}}, {{34008, "1"}}, kSame},
        {"double byte covers", Make<GmtPCDoubleByte>(), {{34008, "1"}}, {{34008, "2"}}, kDiffers},
        {"double byte narrower", Make<GmtPCDoubleByte>(), {{34008, "2"}}, {{34008, "0"}}, kStops},
        // Integer conditions: codes 0 <, 1 <=, 2 ==, 3 !=, 4 >, 5 >=.
        {"range < vs <=",
         Make<GmtPCRange>(8001L, 8002L),
         {{8001, "10"}, {8002, "0"}},
         {{8001, "10"}, {8002, "1"}},
         kDiffers},
        {"range <= vs <",
         Make<GmtPCRange>(8001L, 8002L),
         {{8001, "10"}, {8002, "1"}},
         {{8001, "10"}, {8002, "0"}},
         kStops},
        {"range same", Make<GmtPCRange>(8001L, 8002L), {{8001, "10"}, {8002, "4"}}, {{8001, "10"}, {8002, "4"}}, kSame},
        {"range == inside !=",
         Make<GmtPCRange>(8001L, 8002L),
         {{8001, "5"}, {8002, "2"}},
         {{8001, "6"}, {8002, "3"}},
         kDiffers},
        {"range extreme values",
         Make<GmtPCRange>(8001L, 8002L),
         {{8001, "2147483647"}, {8002, "1"}},
         {{8001, "-2147483648"}, {8002, "5"}},
         kSame},
        {"range unknown code is empty",
         Make<GmtPCRange>(8001L, 8002L),
         {{8001, "1"}, {8002, "9"}},
         {{8001, "1"}, {8002, "2"}},
         kDiffers},
        // Three-state keys.
        {"rendpar 0/2", Make<GmtPCRendPar>(9001L), {{9001, "0"}}, {{9001, "2"}}, kDiffers},
        {"rendpar 0/1", Make<GmtPCRendPar>(9001L), {{9001, "0"}}, {{9001, "1"}}, kStops},
        {"rendpar 1/0", Make<GmtPCRendPar>(9001L), {{9001, "1"}}, {{9001, "0"}}, kStops},
        {"rendpar 2/1", Make<GmtPCRendPar>(9001L), {{9001, "2"}}, {{9001, "1"}}, kStops},
        {"rendpar 2/2", Make<GmtPCRendPar>(9001L), {{9001, "2"}}, {{9001, "2"}}, kSame},
        {"rendpar 1/1", Make<GmtPCRendPar>(9001L), {{9001, "1"}}, {{9001, "1"}}, kSame},
        {"rendpar 5/0", Make<GmtPCRendPar>(9001L), {{9001, "5"}}, {{9001, "0"}}, kSame},
        // On/off key with an integer.
        {"rendint on/off", Make<GmtPCRendInt>(9002L, 9003L), {{9002, "1"}}, {}, kStops},
        {"rendint on/on same",
         Make<GmtPCRendInt>(9002L, 9003L),
         {{9002, "1"}, {9003, "4"}},
         {{9002, "1"}, {9003, "4"}},
         kSame},
        {"rendint on/on differs",
         Make<GmtPCRendInt>(9002L, 9003L),
         {{9002, "1"}, {9003, "4"}},
         {{9002, "1"}, {9003, "3"}},
         kStops},
        {"rendint off/on same value",
         Make<GmtPCRendInt>(9002L, 9003L),
         {{9003, "4"}},
         {{9002, "1"}, {9003, "4"}},
         kStops},
        {"rendint off/on other value",
         Make<GmtPCRendInt>(9002L, 9003L),
         {{9003, "4"}},
         {{9002, "1"}, {9003, "3"}},
         kDiffers},
        {"rendint off/off differs", Make<GmtPCRendInt>(9002L, 9003L), {{9003, "4"}}, {{9003, "3"}}, kStops},
        // Page boxes: "on" narrows the check.
        {"pageboxes on/off", Make<GmtPCPageBoxes>(9004L, 9005L), {{9004, "1"}, {9005, "2"}}, {}, kDiffers},
        {"pageboxes on/on differs",
         Make<GmtPCPageBoxes>(9004L, 9005L),
         {{9004, "1"}, {9005, "2"}},
         {{9004, "1"}, {9005, "3"}},
         kStops},
        {"pageboxes off/on", Make<GmtPCPageBoxes>(9004L, 9005L), {}, {{9004, "1"}}, kStops},
        {"pageboxes off/off", Make<GmtPCPageBoxes>(9004L, 9005L), {{9005, "2"}}, {{9005, "3"}}, kSame},
        // Document information lists with their mode key.
        {"docinfo off/off A,B vs A", Make<GmtPCDocInfo>(9006L, 9007L), {{9007, "A, B"}}, {{9007, "A"}}, kStops},
        {"docinfo off/off A vs A,B", Make<GmtPCDocInfo>(9006L, 9007L), {{9007, "A"}}, {{9007, "A, B"}}, kDiffers},
        {"docinfo off/off same", Make<GmtPCDocInfo>(9006L, 9007L), {{9007, "A ,B"}}, {{9007, "B,A"}}, kSame},
        {"docinfo on/on A vs A,B",
         Make<GmtPCDocInfo>(9006L, 9007L),
         {{9006, "1"}, {9007, "A"}},
         {{9006, "1"}, {9007, "A, B"}},
         kStops},
        {"docinfo on/on A,B vs A",
         Make<GmtPCDocInfo>(9006L, 9007L),
         {{9006, "1"}, {9007, "A, B"}},
         {{9006, "1"}, {9007, "A"}},
         kDiffers},
        {"docinfo on/off", Make<GmtPCDocInfo>(9006L, 9007L), {{9006, "1"}, {9007, "A"}}, {{9007, "A"}}, kStops},
        {"docinfo off/on empty ref", Make<GmtPCDocInfo>(9006L, 9007L), {}, {{9006, "1"}, {9007, "A"}}, kDiffers},
        {"docinfo off/on both empty", Make<GmtPCDocInfo>(9006L, 9007L), {}, {{9006, "1"}}, kStops},
        {"docinfo off/on empty cand", Make<GmtPCDocInfo>(9006L, 9007L), {{9007, "A"}}, {{9006, "1"}}, kDiffers},
        {"docinfo off/on both lists",
         Make<GmtPCDocInfo>(9006L, 9007L),
         {{9007, "A"}},
         {{9006, "1"}, {9007, "A"}},
         kStops},
    };
    // EXPECT lets the loop go on after a failure, so one run reports all failing rows, each by its
    // name.
    for (const auto& c : cases) EXPECT_EQ(Evaluate(c.make, c.reference, c.candidate), c.expected) << c.name;
}

// The key is chosen for each profile separately: 31005 at minor version 8, and 31105 at 9 and 15.
// Two profiles on different sides of that border can therefore be equal although they share no
// key.
TEST(LegacyComparisonOperators, PDFXVersionKeyFollowsEachProfilesMinorVersion) {
    const Factory make = Make<GmtPCPDFXVersion>(31005L, 31105L);
    const Keys oldKey{{31005, "3"}}, newKey{{31105, "3"}};
    EXPECT_EQ(Evaluate(make, oldKey, newKey, 8, 9), kSame);
    EXPECT_EQ(Evaluate(make, newKey, oldKey, 9, 8), kSame);
    // Both profiles hold only 31005. The reference at minor 8 reads 3 from it, but the candidate
    // at minor 9 looks for 31105, finds nothing and no longer matches.
    EXPECT_EQ(Evaluate(make, oldKey, oldKey, 8, 9), kStops);  // the minor-9 profile's key is absent
    EXPECT_EQ(Evaluate(make, newKey, newKey, 15, 15), kSame);
}

TEST(LegacyComparisonOperators, CheckBoxesStopAtTheFirstKeyThatStops) {
    const GTable<long> keys{3001, 3002, 3003};
    // The operator gets the address of the key table, so the table has to live as long as the
    // operator. Both stay within this test.
    const Factory make = [&](const GmProfile& r, const GmProfile& c) { return new GmtPCCheckBoxes(r, c, &keys); };
    // Key 3001 is on in both and changes nothing. Key 3003 is on in the candidate only, which
    // lowers the equal flag without a stop.
    EXPECT_EQ(Evaluate(make, {{3001, "1"}}, {{3001, "1"}, {3003, "1"}}), kDiffers);
    // Key 3001, on in the candidate only, first lowers the equal flag and lets the loop go on. Key
    // 3002, on in the reference only, then stops it, so an earlier gain does not make up for a
    // later loss.
    EXPECT_EQ(Evaluate(make, {{3002, "1"}}, {{3001, "1"}}), kStops);
    EXPECT_EQ(Evaluate(make, {}, {}), kSame);
}

// Counts its evaluations and answers as told.
class Scripted : public GmtPCOperator {
public:
    Scripted(bool stop, bool clearEqual, int& calls) : fStop(stop), fClearEqual(clearEqual), fCalls(calls) {}
    bool Compare(bool& strict, bool& equal) override {
        ++fCalls;
        // Stopping comes before the other setting, so an instance told to do both just stops. The
        // inherited helper lowers both flags and its result is passed on as the return value.
        if (fStop) return Stop(strict, equal);
        // Only lowers the flag and does not write true when there is nothing to report, in keeping
        // with the rule that a flag once down stays down.
        if (fClearEqual) equal = false;
        return false;
    }

private:
    bool fStop, fClearEqual;
    // A reference to the test's own counter, because the combining operator takes over the operand
    // and the count still has to be readable after both are gone. The counter has to outlive this
    // object.
    int& fCalls;
};

TEST(LegacyComparisonOperators, AndAndNot) {
    int first = 0, second = 0;
    Outcome out{false, true, true};
    {
        // The operands are created with new and the test deletes neither, so their ownership
        // passes to the combining operator. The block ends its life before the counters are
        // checked.
        GmtPCAnd both(new Scripted(true, false, first), new Scripted(false, false, second));
        out.stop = both.Compare(out.strict, out.equal);
    }
    EXPECT_EQ(out, kStops);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);  // never evaluated after the first stopped

    // The flags have to be raised again before each part, since the operators do not raise them
    // and the last part left them down.
    out = {false, true, true};
    {
        // The first operand lowers the equal flag but does not stop, so the second one runs too.
        // It reports no difference, and the flag lowered by the first has to survive it.
        GmtPCAnd both(new Scripted(false, true, first), new Scripted(false, false, second));
        out.stop = both.Compare(out.strict, out.equal);
    }
    EXPECT_EQ(out, kDiffers);
    EXPECT_EQ(second, 1);

    out = {false, true, true};
    {
        // The operand does not stop, so its negation does. That the operand also lowers the equal
        // flag plays no part: a negated stop lowers both flags anyway.
        GmtPCNot negated(new Scripted(false, true, first));
        out.stop = negated.Compare(out.strict, out.equal);
    }
    EXPECT_EQ(out, kStops);
    out = {false, true, true};
    {
        // The operand stops and lowers the flags it is given, while the negation goes on with the
        // outer flags still up. The operand therefore cannot be working on the outer flags
        // directly.
        GmtPCNot negated(new Scripted(true, false, first));
        out.stop = negated.Compare(out.strict, out.equal);
    }
    EXPECT_EQ(out, kSame);  // a stopping operand leaves the outer flags alone
}

// When operators run one after another on the same flags, an equal setting must not undo a
// difference found before it. Both profiles hold the same value here, so the operator has nothing
// to report and must leave the lowered flags alone.
TEST(LegacyComparisonOperators, FlagsThatAreDownStayDown) {
    GmProfile r, c;
    Fill(r, {{7000, "1"}}, 15);
    Fill(c, {{7000, "1"}}, 15);
    GmtPCIntValue op(r, c, 7000, 3);
    bool strict = false, equal = false;
    EXPECT_FALSE(op.Compare(strict, equal));
    EXPECT_FALSE(strict);
    EXPECT_FALSE(equal);
}

TEST(LegacyCategoryCheckKeys, RowsAndOrder) {
    const auto& table = LegacyCategoryCheckKeys();
    EXPECT_EQ(table.size(), 32u);
    // These four categories have no row, so code that walks the table does not reach them.
    // Category 1034, which the embedded action list test turns on by hand, is one of them.
    for (long missing : {1006L, 1027L, 1034L, 1035L}) EXPECT_EQ(table.count(missing), 0u) << missing;
    // Vectors compare element by element, so the order of the checks is fixed as well as their
    // number. The row of 1028 shows that the order is not numeric: 37000 stands before 31000.
    EXPECT_EQ(table.at(1000), (std::vector<long>{3000, 3007, 3008, 3010, 3011, 3012, 3014, 3018}));
    EXPECT_EQ(table.at(1028), (std::vector<long>{37000, 31000, 31002, 31003, 31013, 31014, 31018}));
    EXPECT_EQ(table.at(1030), (std::vector<long>{33002}));
    EXPECT_EQ(table.at(1033), (std::vector<long>{34003, 38020}));
    // No check key belongs to two categories.
    std::set<long> seen;
    // The set drops duplicates and the sum of the row sizes does not. A key listed twice, in one
    // row or in two, leaves the set smaller than the total and fails the check below.
    size_t total = 0;
    for (const auto& [category, keys] : table) {
        total += keys.size();
        seen.insert(keys.begin(), keys.end());
    }
    EXPECT_EQ(seen.size(), total);
    // The function has to return the same object on each call, so that callers can keep a
    // reference or an iterator to the table.
    EXPECT_EQ(&LegacyCategoryCheckKeys(), &table);
}

}  // namespace legacy_comparison_test

namespace legacy_setting_operators_test {
using legacy_comparison_test::Evaluate;
using legacy_comparison_test::Factory;
using legacy_comparison_test::kDiffers;
using legacy_comparison_test::kSame;
using legacy_comparison_test::kStops;
using legacy_comparison_test::Make;
using legacy_comparison_test::OperatorCase;

// Keys that belong together are judged together, and one loss outweighs a gain. In the layout rows
// a reference of 10 by 10 against 12 by 10 is stricter, but against 12 by 9 it stops, because the
// second size shrank. In the edge rows 38021 falling from 3 to 2 stops even though 38027 rises to
// 9.
TEST(LegacyComparisonSettingOperators, Cases) {
    // These operators know their keys themselves, so the factories take no arguments and one
    // factory serves all the rows of its operator.
    const Factory versions = Make<GmtPCAcrobatVersions>(), security = Make<GmtPCSecurityType>(),
                  layout = Make<GmtPCPageBoxLayout>(), pages = Make<GmtPCNumberOfPages>(), zone = Make<GmtPCTypeZone>(),
                  edge = Make<GmtPCCloseToPageEdge>(), rot = Make<GmtPCImageRot>(), scale = Make<GmtPCImageScale>(),
                  embed = Make<GmtPCFontEmbed>(), vendor = Make<GmtPCFontVendor>(), opi = Make<GmtPCOPIType>();
    // The direction depends on the setting: 24002 going from 30 to 45 is stricter, but so is 24007
    // going from 200 down to 150. With 8004 at 2, key 8008 is a divisor. Each multiple of 4 is
    // also a multiple of 2, so a candidate with 4 against 2 accepts fewer page counts and is
    // stricter. The reverse stops, since 6 pages would pass the candidate and not the reference.
    const OperatorCase cases[] = {
        // Versions: code 2 is version 5; > 5 against >= 5 reports one version more.
        {"versions > vs >=", versions, {{3002, "4"}, {3003, "2"}}, {{3002, "5"}, {3003, "2"}}, kDiffers},
        {"versions >= vs >", versions, {{3002, "5"}, {3003, "2"}}, {{3002, "4"}, {3003, "2"}}, kStops},
        {"versions second condition",
         versions,
         {{3002, "4"}, {3003, "4"}},
         {{3002, "4"}, {3003, "4"}, {3004, "1"}, {3005, "0"}, {3006, "0"}},
         kDiffers},
        {"versions second condition off",
         versions,
         {{3002, "4"}, {3003, "4"}},
         {{3002, "4"}, {3003, "4"}, {3005, "0"}, {3006, "0"}},
         kSame},
        // Security.
        {"security 5004 covers", security, {{5002, "1"}}, {{5004, "1"}}, kDiffers},
        {"security 5002 dropped", security, {{5002, "1"}}, {}, kStops},
        {"security 5001 dropped", security, {{5001, "1"}}, {{5004, "1"}}, kStops},
        {"security 5004 in both", security, {{5004, "1"}}, {{5004, "1"}, {5002, "1"}}, kSame},
        {"security extra", security, {}, {{34000, "1"}}, kDiffers},
        // Page box layout.
        {"layout kind differs", layout, {{6001, "1"}}, {{6001, "2"}}, kStops},
        {"layout off", layout, {{6004, "1"}}, {{6004, "2"}}, kSame},
        {"layout larger",
         layout,
         {{6001, "1"}, {6002, "10"}, {6003, "10"}},
         {{6001, "1"}, {6002, "12"}, {6003, "10"}},
         kDiffers},
        {"layout smaller",
         layout,
         {{6001, "1"}, {6002, "10"}, {6003, "10"}},
         {{6001, "1"}, {6002, "12"}, {6003, "9"}},
         kStops},
        // Page count.
        {"pages multiple", pages, {{8004, "2"}, {8008, "2"}}, {{8004, "2"}, {8008, "4"}}, kDiffers},
        {"pages not multiple", pages, {{8004, "2"}, {8008, "4"}}, {{8004, "2"}, {8008, "2"}}, kStops},
        {"pages multiple of 0 same", pages, {{8004, "2"}}, {{8004, "2"}}, kSame},
        {"pages multiple of 0 other", pages, {{8004, "2"}}, {{8004, "2"}, {8008, "3"}}, kStops},
        {"pages exact vs even", pages, {{8004, "2"}, {8008, "2"}}, {{8004, "1"}}, kSame},
        {"pages exact vs 4", pages, {{8004, "2"}, {8008, "4"}}, {{8004, "1"}}, kDiffers},
        {"pages exact vs odd", pages, {{8004, "2"}, {8008, "3"}}, {{8004, "1"}}, kStops},
        {"pages exact", pages, {{8004, "1"}, {8007, "3"}}, {{8004, "1"}, {8007, "4"}}, kStops},
        {"pages condition", pages, {{8005, "0"}, {8006, "2"}}, {{8005, "1"}, {8006, "2"}}, kDiffers},
        {"pages condition vs mode", pages, {}, {{8004, "1"}}, kStops},
        // Type zone.
        {"zone off in both", zone, {{8014, "5"}}, {{8014, "1"}}, kSame},
        {"zone larger", zone, {{8013, "1"}, {8014, "5"}}, {{8013, "1"}, {8014, "6"}}, kDiffers},
        {"zone smaller", zone, {{8013, "1"}, {8014, "5"}}, {{8013, "1"}, {8014, "4"}}, kStops},
        {"zone only candidate", zone, {}, {{8013, "1"}, {8014, "4"}}, kDiffers},
        {"zone 8018 differs", zone, {{8013, "1"}}, {{8013, "1"}, {8018, "1"}}, kStops},
        {"zone 8019 candidate", zone, {}, {{8019, "1"}}, kStops},
        // Page edge.
        {"edge same", edge, {{38021, "3"}}, {{38021, "3"}}, kSame},
        {"edge wider", edge, {{38027, "3"}}, {{38027, "4"}}, kDiffers},
        {"edge narrower", edge, {{38021, "3"}}, {{38021, "2"}, {38027, "9"}}, kStops},
        {"edge 38031 differs", edge, {}, {{38031, "1"}}, kStops},
        // Images.
        {"rotation 30 vs 45", rot, {{24001, "1"}, {24002, "30"}}, {{24001, "1"}, {24002, "45"}}, kDiffers},
        {"rotation 30 vs 20", rot, {{24001, "1"}, {24002, "30"}}, {{24001, "1"}, {24002, "20"}}, kStops},
        {"rotation only candidate", rot, {}, {{24001, "1"}, {24002, "10"}}, kStops},
        {"scale smaller", scale, {{24006, "1"}, {24007, "200"}}, {{24006, "1"}, {24007, "150"}}, kDiffers},
        {"scale larger", scale, {{24006, "1"}, {24007, "200"}}, {{24006, "1"}, {24007, "250"}}, kStops},
        // Fonts.
        {"embed weakened", embed, {}, {{21003, "1"}}, kStops},
        {"embed strengthened", embed, {{21002, "1"}}, {}, kDiffers},
        {"embed narrowed", embed, {}, {{21004, "1"}}, kStops},
        {"vendor dropped", vendor, {{18006, "1"}, {18007, "X"}}, {{18007, "X"}}, kStops},
        {"vendor added other text", vendor, {{18007, "X"}}, {{18006, "1"}, {18007, "Y"}}, kDiffers},
        {"vendor added same text", vendor, {{18007, "X"}}, {{18006, "1"}, {18007, "X"}}, kStops},
        {"vendor texts differ", vendor, {{18007, "X"}}, {{18007, "Y"}}, kStops},
        // OPI.
        {"opi 2 vs 0", opi, {{27002, "2"}}, {}, kDiffers},
        {"opi 0 vs 2", opi, {}, {{27002, "2"}}, kStops},
        {"opi 1 vs 1", opi, {{27002, "1"}}, {{27002, "1"}}, kSame},
    };
    // A row that fails is reported by its name and does not keep the rows after it from running.
    for (const auto& c : cases) EXPECT_EQ(Evaluate(c.make, c.reference, c.candidate), c.expected) << c.name;
}
}  // namespace legacy_setting_operators_test

namespace legacy_colour_operators_test {
using legacy_comparison_test::Evaluate;
using legacy_comparison_test::Factory;
using legacy_comparison_test::kDiffers;
using legacy_comparison_test::Keys;
using legacy_comparison_test::kSame;
using legacy_comparison_test::kStops;
using legacy_comparison_test::Make;
using legacy_comparison_test::OperatorCase;

// Remap entry k (0..4) in use with four values and an optional name.
Keys RemapEntry(long k, const char* v0, const char* name = nullptr) {
    // Each entry takes seven keys, from e - 4 to e + 2. Entry 0 gives e as 14006 and uses 14002 to
    // 14008, entry 1 uses 14009 to 14015, and entry 4 gives 14034 and ends at 14036. Key 14037,
    // tested on its own, is the first one after the last entry.
    const long e = 14006 + 7 * k;
    Keys keys{{e - 4, "1"}, {e - 3, v0}, {e - 2, "0.5"}, {e - 1, "0"}, {e, "1"}};
    // The name needs two keys, one that switches it on and one with the text. Without a name both
    // stay absent, which gives the rows where only one side has a name.
    if (name) {
        keys.push_back({e + 1, "1"});
        keys.push_back({e + 2, name});
    }
    return keys;
}
// Puts the parts one after another without removing duplicates. Fill writes the keys in this
// order, so a key in a later part would replace the same key in an earlier one.
Keys Join(std::initializer_list<Keys> parts) {
    Keys all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The rows check that lists are compared by content. Remap entries 0 and 1 of the reference match
// entries 4 and 3 of the candidate, and 0.1 matches 0.1000000001, so values are compared with a
// small tolerance. A name must agree on both sides, and one present on a single side stops. An
// extra remap entry in the candidate stops, while a missing one counts as stricter.
TEST(LegacyComparisonColourOperators, Cases) {
    const Factory icc = Make<GmtPCICCColor>(13001L), remap = Make<GmtPCColorRemap>(),
                  separations = Make<GmtPCSeparations>(), ink = Make<GmtPCProcessInkProblem>(),
                  intent = Make<GmtPCPDFXOutputIntent>();
    // The first name sits in 12013 and the next in 12018. The row with an empty first name leaves
    // 12013 out and still puts Silver in 12018; it equals an empty list, so an empty first name
    // makes the later ones count for nothing.
    const Keys twoNames{{12012, "1"}, {12013, "Gold"}, {12018, "Silver"}};
    const Keys oneName{{12012, "1"}, {12013, "Gold"}};
    // The condition code in 12008 decides which way a list of names may change. Under code 5,
    // going from Gold and Silver to Gold alone is stricter. Under code 1, adding Silver is
    // stricter and dropping it stops. Under code 2, dropping Silver stops. The output intent rows
    // depend on a kind in the same way: with 31007 at 1 the texts A and B in 31201 are ignored,
    // and with 2 the same difference stops.
    const OperatorCase cases[] = {
        {"icc 0 vs 1", icc, {}, {{13001, "1"}}, kDiffers},
        {"icc 1 vs 0", icc, {{13001, "1"}}, {}, kStops},
        {"icc names differ", icc, {{13001, "1"}, {9303, "a.icc"}}, {{13001, "1"}, {9303, "b.icc"}}, kStops},
        {"icc names same", icc, {{13001, "1"}, {9303, "a.icc"}}, {{13001, "1"}, {9303, "a.icc"}}, kSame},
        {"icc mode 2", icc, {{13001, "2"}}, {}, kSame},
        // Remap entries match by value, not by position.
        {"remap moved", remap, Join({RemapEntry(0, "0.1"), RemapEntry(1, "0.2", "Red")}),
         Join({RemapEntry(3, "0.2", "Red"), RemapEntry(4, "0.1")}), kSame},
        {"remap within precision", remap, RemapEntry(0, "0.1"), RemapEntry(2, "0.1000000001"), kSame},
        {"remap name differs", remap, RemapEntry(0, "0.1", "Red"), RemapEntry(0, "0.1", "Blue"), kStops},
        {"remap name only one side", remap, RemapEntry(0, "0.1", "Red"), RemapEntry(0, "0.1"), kStops},
        {"remap extra in candidate", remap, RemapEntry(0, "0.1"), Join({RemapEntry(0, "0.1"), RemapEntry(1, "0.3")}),
         kStops},
        {"remap fewer in candidate", remap, Join({RemapEntry(0, "0.1"), RemapEntry(1, "0.3")}), RemapEntry(0, "0.1"),
         kDiffers},
        {"remap 14037 candidate only", remap, {}, {{14037, "1"}}, kDiffers},
        {"remap 14037 reference only", remap, {{14037, "1"}}, {}, kStops},
        {"remap 14001 differs", remap, {{14001, "1"}}, {}, kStops},
        // Separations: condition code 5 lists names a document may lack.
        {"separations >= fewer names", separations, Join({{{12008, "5"}}, twoNames}), Join({{{12008, "5"}}, oneName}),
         kDiffers},
        {"separations == fewer names", separations, Join({{{12008, "2"}}, twoNames}), Join({{{12008, "2"}}, oneName}),
         kStops},
        {"separations <= more names", separations, Join({{{12008, "1"}}, oneName}), Join({{{12008, "1"}}, twoNames}),
         kDiffers},
        {"separations <= fewer names", separations, Join({{{12008, "1"}}, twoNames}), Join({{{12008, "1"}}, oneName}),
         kStops},
        {"separations empty first name", separations, Join({{{12008, "5"}}, {{12012, "1"}, {12018, "Silver"}}}),
         Join({{{12008, "5"}}, {{12012, "1"}}}), kSame},
        {"separations list dropped mode 0", separations, Join({{{12008, "5"}}, oneName}), {{12008, "5"}}, kDiffers},
        {"separations list added mode 0", separations, {{12008, "5"}}, Join({{{12008, "5"}}, oneName}), kStops},
        {"separations incompatible", separations, Join({{{12008, "2"}}, oneName}), Join({{{12008, "3"}}, oneName}),
         kStops},
        {"separations 12014 differs", separations, {{12014, "1"}}, {}, kStops},
        // Ink.
        {"ink lower limit", ink, {{11005, "300"}}, {{11005, "280"}}, kDiffers},
        {"ink higher limit", ink, {{11005, "300"}}, {{11005, "320"}}, kStops},
        {"ink 36000 off in both", ink, {{11005, "300"}, {36001, "5"}}, {{11005, "300"}, {36001, "1"}}, kSame},
        {"ink 36000 reference only", ink, {{36000, "1"}}, {}, kStops},
        {"ink mode 1", ink, {{40101, "1"}, {40102, "2"}}, {{40101, "1"}, {40102, "3"}}, kDiffers},
        {"ink modes differ", ink, {{40101, "1"}}, {}, kStops},
        // Output intent.
        {"intent kind 1 ignores texts",
         intent,
         {{31006, "1"}, {31007, "1"}, {31201, "A"}},
         {{31006, "1"}, {31007, "1"}, {31201, "B"}},
         kSame},
        {"intent texts differ",
         intent,
         {{31006, "1"}, {31007, "2"}, {31201, "A"}},
         {{31006, "1"}, {31007, "2"}, {31201, "B"}},
         kStops},
        {"intent added", intent, {}, {{31008, "1"}, {31009, "3"}}, kDiffers},
        {"intent dropped", intent, {{31008, "1"}}, {}, kStops},
        {"intent second texts",
         intent,
         {{31008, "1"}, {31009, "2"}, {35006, "x"}},
         {{31008, "1"}, {31009, "2"}},
         kStops},
        {"intent version", intent, {{31005, "1"}}, {{31005, "2"}}, kStops},
    };
    // The reference goes in before the candidate here too, so a row named 0 vs 1 has 0 in the
    // reference and 1 in the candidate.
    for (const auto& c : cases) EXPECT_EQ(Evaluate(c.make, c.reference, c.candidate), c.expected) << c.name;
}
}  // namespace legacy_colour_operators_test
