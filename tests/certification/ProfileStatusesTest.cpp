/*
 * Tests how a document's profile is rated against configured profiles stored as files, and how
 * several ratings become one code with a list of names. The fixture builds the document's profile
 * in memory and writes configured ones to the test directory; requests then pair a path with a
 * mode. Ratings are 0 for equal, 2 for stricter and 1 for neither; 3 and 4 replace 0 and 2 when
 * profiles of the same name disagree. 5 means that nothing was compared, 6 that the document's
 * profile is missing or invalid.
 */
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ComparisonTestSupport.h"
#include "GmProfileFile.h"
#include "GsmProfileStatuses.h"
#include "PdfBuilderTestDir.h"

namespace {

// The document's profile has a PDF version check "below 1.5" as an error. Configured
// profiles are files: "equal" has the same check, "looser" checks below 1.3 (the document's
// profile is stricter), "stricter" checks below 1.7, "other" has a text-size check besides.
class ProfileStatuses : public PdfBuilderTestDir {
protected:
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        StartProfile(document);
        AddVersionCheck(document, 3, 1);
    }

    enum Kind { kEqual, kLooser, kStricter, kOther };

    // Tests call this repeatedly with the same leaf name and count on the new profile replacing
    // the earlier file.
    GPathName File(const std::string& leaf, const char* name, Kind kind) {
        const GPathName path(Path(leaf));
        GmProfileFile file(path, true);
        GmProfile& profile = *file.GetProfile();
        StartProfile(profile);
        profile.SetName(GString(name));
        // The number 3 means below 1.5, 1 means below 1.3 and 5 means below 1.7. kOther also gets
        // 3, so it differs from the document only by the text-size check added next.
        AddVersionCheck(profile, kind == kLooser ? 1 : kind == kStricter ? 5 : 3, 1);
        if (kind == kOther) AddTextSizeCheck(profile, 6, 1);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed save is
        // recorded and the path is returned anyway.
        EXPECT_TRUE(file.Save());
        return path;
    }

    std::vector<ProfileStatusResult> Evaluate(const std::vector<ProfileStatusRequest>& requests, GmProfile* doc) {
        // The vector starts with an entry whose status 9 no test expects; it must be gone
        // afterwards, which shows that results are replaced and not appended to.
        std::vector<ProfileStatusResult> results{ProfileStatusResult{GString("stale"), 9}};
        EvaluateProfileStatuses(requests, doc, results);
        return results;
    }

    static std::vector<int32_t> StatusesOf(const std::vector<ProfileStatusResult>& results) {
        std::vector<int32_t> statuses;
        for (const ProfileStatusResult& r : results) statuses.push_back(r.status);
        return statuses;
    }

    // Binary mode keeps the bytes as they are on disk, without newline translation, so two reads
    // can be compared exactly.
    static std::string ReadBytes(const GPathName& path) {
        std::ifstream in(path.GetNativePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    GmProfile document;
};

// Mode 1 asks only for equality, so a looser configured profile gives 1; mode 2 also accepts a
// stricter document and gives 2 for the same file. The other modes tried, 0, 3 and -1, ask nothing
// and give 5.
TEST_F(ProfileStatuses, OneProfileByModeAndRelation) {
    struct Case {
        Kind kind;
        int32_t mode;
        int32_t status;
    } cases[] = {
        {kEqual, 1, 0},    {kEqual, 2, 0}, {kLooser, 1, 1}, {kLooser, 2, 2}, {kStricter, 1, 1},
        {kStricter, 2, 1}, {kOther, 2, 1}, {kEqual, 0, 5},  {kEqual, 3, 5},  {kLooser, -1, 5},
    };
    for (const Case& c : cases) {
        const GPathName path = File("p.pdf", "Print", c.kind);
        const std::vector<ProfileStatusResult> results = Evaluate({{path, c.mode}}, &document);
        // Fatal, because the next lines index the first result.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].status, c.status) << "kind " << c.kind << " mode " << c.mode;
        // A mode that asks nothing does not open the file, so the name stays empty.
        EXPECT_EQ(results[0].profileName.GetUTF8(), c.status == 5 ? "" : "Print") << "kind " << c.kind;
    }
}

TEST_F(ProfileStatuses, ListsAndFilesThatGiveNoComparison) {
    EXPECT_TRUE(Evaluate({}, &document).empty()) << "an empty list gives no results";

    const GPathName good = File("good.pdf", "Print", kEqual);
    const std::string goodBytes = ReadBytes(good);
    const GPathName missing(Path("missing.pdf"));
    // This file exists but holds no profile, so it exercises a different failure than the missing
    // path.
    std::FILE* junk = std::fopen(Path("junk.pdf").c_str(), "wb");
    ASSERT_NE(junk, nullptr);
    std::fputs("not a profile", junk);
    std::fclose(junk);
    const std::vector<ProfileStatusResult> results =
        Evaluate({{missing, 1}, {GPathName(Path("junk.pdf")), 2}, {good, 2}}, &document);
    EXPECT_EQ(StatusesOf(results), (std::vector<int32_t>{5, 5, 0}));
    EXPECT_EQ(ReadBytes(good), goodBytes) << "the configured profile's file is only read";
    EXPECT_FALSE(std::filesystem::exists(missing.GetNativePath())) << "and a missing one is not made";
    EXPECT_TRUE(results[0].profileName.IsEmpty());
    EXPECT_TRUE(results[1].profileName.IsEmpty());

    // A file that cannot be read is no namesake of a profile without a name.
    const GPathName unnamed = File("unnamed.pdf", "", kEqual);
    // Both names are empty here, the first because the profile has none, the second because
    // nothing was read. The 0 must stay 0 and not be treated as a conflict with the other request.
    EXPECT_EQ(StatusesOf(Evaluate({{unnamed, 2}, {missing, 2}}, &document)), (std::vector<int32_t>{0, 5}));

    // No valid document profile: 6 for every request that asks something.
    GmProfile invalid{GADict()};
    // The missing file gives 6 and not 5, so the lack of a valid document profile takes precedence
    // over an unreadable file. Mode 0 still gives 5, since it asks nothing in the first place.
    for (GmProfile* doc : {static_cast<GmProfile*>(nullptr), &invalid})
        EXPECT_EQ(StatusesOf(Evaluate({{good, 1}, {good, 2}, {missing, 2}, {good, 0}}, doc)),
                  (std::vector<int32_t>{6, 6, 6, 5}));
}

// Requests are grouped by profile name. An equal result becomes 3 if a namesake is not equal, and
// a stricter one becomes 4 if a namesake is not satisfied; a 1 stays as it is. For looser and
// equal the plain ratings 2 and 0 turn into 2 and 3, because the document is at least as strict as
// both.
TEST_F(ProfileStatuses, ProfilesOfOneNameArePooled) {
    struct Case {
        const char* what;
        Kind first;
        int32_t firstMode;
        Kind second;
        int32_t secondMode;
        std::vector<int32_t> statuses;
    } cases[] = {
        {"one equal, one not: the result depends on the version meant", kEqual, 2, kStricter, 2, {3, 1}},
        {"both equal: no conflict", kEqual, 2, kEqual, 2, {0, 0}},
        {"modes 1 and 2 are both evaluated as 2", kLooser, 1, kEqual, 2, {2, 3}},
        {"two looser versions agree", kLooser, 2, kLooser, 1, {2, 2}},
        {"stricter results that differ", kLooser, 2, kStricter, 2, {4, 1}},
        {"a namesake that asks nothing is left out", kEqual, 1, kStricter, 0, {0, 5}},
    };
    for (const Case& c : cases) {
        const GPathName first = File("first.pdf", "Print", c.first);
        const GPathName second = File("second.pdf", "Print", c.second);
        // Placed between the two namesakes, so they have to be matched by name and not by being
        // neighbours.
        const GPathName elsewhere = File("third.pdf", "Elsewhere", kStricter);
        const std::vector<ProfileStatusResult> results =
            Evaluate({{first, c.firstMode}, {elsewhere, 1}, {second, c.secondMode}}, &document);
        std::vector<int32_t> expected = c.statuses;
        expected.insert(expected.begin() + 1, 1);  // the profile of another name is not affected
        EXPECT_EQ(StatusesOf(results), expected) << c.what;
    }
}

// Equality outranks strictness, and only names that support the winning code are listed: looser A
// with equal B gives 0 and just B. An ambiguous result outranks a plain one, so 3 is returned
// although B is clearly equal. A name shared by two requests appears once.
TEST_F(ProfileStatuses, SummaryCodeAndNames) {
    struct Case {
        const char* what;
        std::vector<std::pair<Kind, const char*>> profiles;
        int32_t code;
        std::vector<std::string> names;
    } cases[] = {
        {"nothing satisfied", {{kStricter, "A"}, {kOther, "B"}}, 1, {}},
        {"an equal profile", {{kStricter, "A"}, {kEqual, "B"}}, 0, {"B"}},
        {"stricter than some", {{kLooser, "A"}, {kStricter, "B"}, {kLooser, "C"}}, 2, {"A", "C"}},
        {"equal beats stricter", {{kLooser, "A"}, {kEqual, "B"}}, 0, {"B"}},
        {"an ambiguous equality ends the fold", {{kEqual, "A"}, {kStricter, "A"}, {kEqual, "B"}}, 3, {"A", "B"}},
        {"an ambiguous strictness", {{kLooser, "A"}, {kStricter, "A"}}, 4, {"A"}},
    };
    for (const Case& c : cases) {
        std::vector<ProfileStatusRequest> requests;
        // The file name comes from the index, because two profiles in one case may share a profile
        // name and still need separate files.
        for (size_t i = 0; i < c.profiles.size(); ++i)
            requests.push_back({File("p" + std::to_string(i) + ".pdf", c.profiles[i].second, c.profiles[i].first), 2});
        GTable<GString> names;
        names.Add(GString("stale"));
        EXPECT_EQ(SummarizeProfileStatuses(requests, &document, names), c.code) << c.what;
        std::vector<std::string> got;
        for (const GString& name : names) got.push_back(name.GetUTF8());
        EXPECT_EQ(got, c.names) << c.what;
    }
}

// The two answers use the rating numbers: equality is 0 or 1, strictness is 2 or 1. An equal pair
// therefore gives 0 and 2, and a null candidate gives 1 and 1.
TEST_F(ProfileStatuses, SingleComparison) {
    GmProfile looser;
    StartProfile(looser);
    AddVersionCheck(looser, 1, 1);
    struct Case {
        GmProfile* candidate;
        GmProfile* reference;
        int32_t equality;
        int32_t strictness;
    } cases[] = {
        {&document, &document, 0, 2},
        {&document, &looser, 1, 2},
        {&looser, &document, 1, 1},
        {nullptr, &document, 1, 1},
    };
    for (const Case& c : cases) {
        // Neither answer can be -1, so a value the call failed to write would show up.
        int32_t equality = -1;
        int32_t strictness = -1;
        CompareProfileStatuses(c.candidate, c.reference, equality, strictness);
        EXPECT_EQ(equality, c.equality);
        EXPECT_EQ(strictness, c.strictness);
    }
}

}  // namespace
