// The visitor tables of version-1 profiles, written by hand from the builder's steps.
#include <gtest/gtest.h>

#include "GOVChangeColorRemap.h"
#include "GOVFontNameVisitors.h"
#include "GOVRenderingIntentVisitors.h"
#include "GOVSpotColorCount.h"
#include "GpetLegacyProfiles.h"
#include "GpetVersion1Builder.h"
#include "GpetVersion1Informs.h"
#include "GpetVersion1Support.h"
#include "Version1TestSupport.h"

namespace {
namespace TARVEX_UNITY_ID {

using Labels = std::vector<std::string>;

// Calls only the version-1 builder, so the result lacks the inform visitors that the entry point
// adds behind it. The labels are strings and outlive the table, which ends with this call.
Labels Build(const Version1Keys& keys) {
    GmProfile profile;
    FillVersion1Profile(profile, keys);
    GOVTable table;
    BuildVersion1Visitors(table, &profile);
    return DumpVersion1Table(table);
}

// Labels joined with a part in the middle.
Labels Join(std::initializer_list<Labels> parts) {
    Labels out;
    for (const Labels& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One operator and eight informs, nine visitors in all; the count in
// InformsGoBehindAndLeaveEarlierVisitorsAlone relies on that number.
const Labels kInforms = {"Op1",          "InformPages", "InformFilterFormatCompr", "InformFonts",       "InformColors",
                         "InformImages", "InformOPI",   "InformPageBoxes",         "InformOutputIntent"};

// The only test here that goes through BuildLegacyVisitorTable; it installs the version-1 support
// first, while the others call the builder functions directly. The value 3 of key 11000 reappears
// as the level in CheckPDFVersion@3.
TEST(Version1Builder, VersionCheckAloneThenInformsThroughTheEntryPoint) {
    InstallVersion1ProfileSupport();
    GmProfile profile;
    FillVersion1Profile(profile, {{11000, "3"}, {11001, "2"}});
    GOVTable table;
    EXPECT_EQ(BuildLegacyVisitorTable(table, &profile), 0);
    EXPECT_EQ(DumpVersion1Table(table),
              Join({{"Op1", "CheckPDFVersion@3", "Op1", "Op1", "ChangeSpotColor:nolog", "Op1"}, kInforms}));
    // The builder leaves six visitors, at 0 to 5, and the informs' own Op1 is at 6. The loop
    // therefore starts at 7, the first inform, and expects logging to be on for each of the eight.
    for (size_t i = 7; i < table.GetVisitors().GetCount(); ++i) EXPECT_TRUE(table.GetVisitors()[i]->GetLogging()) << i;
}

// A null profile is accepted by both functions: the builder appends nothing, and the inform step
// still reports success but stops after its first three visitors.
TEST(Version1Builder, WithoutProfileNothingAndTheInformsAreShort) {
    GOVTable table;
    BuildVersion1Visitors(table, nullptr);
    EXPECT_EQ(table.GetVisitors().GetCount(), 0u);
    EXPECT_TRUE(AddVersion1InformVisitors(table, nullptr));
    EXPECT_EQ(DumpVersion1Table(table), (Labels{"Op1", "InformPages", "InformFilterFormatCompr"}));
}

TEST(Version1Builder, InformsGoBehindAndLeaveEarlierVisitorsAlone) {
    GmProfile profile;
    // With 14503 absent the spot-colour fix is built with logging off, so the table holds at least
    // one visitor that would change if the inform step switched logging on for the whole table.
    FillVersion1Profile(profile, {{13500, "2"}});
    GOVTable table;
    BuildVersion1Visitors(table, &profile);
    const size_t built = table.GetVisitors().GetCount();
    std::vector<bool> logging;
    // Logging is recorded before the informs are added, because afterwards the earlier state could
    // no longer be told from a changed one.
    for (size_t i = 0; i < built; ++i) logging.push_back(table.GetVisitors()[i]->GetLogging());
    AddVersion1InformVisitors(table, &profile);
    ASSERT_EQ(table.GetVisitors().GetCount(), built + 9);
    for (size_t i = 0; i < built; ++i) EXPECT_EQ(table.GetVisitors()[i]->GetLogging(), logging[i]) << i;
}

// In the expected labels the number behind @ is the warning level, and log or nolog tells whether
// a fix has logging on.
struct BuilderCase {
    const char* name;
    Version1Keys keys;
    Labels expected;
};

class Version1BuilderCases : public ::testing::TestWithParam<BuilderCase> {};

// Compares the complete list, so a missing, extra or misplaced operator fails as well as a wrong
// check.
TEST_P(Version1BuilderCases, BuildTheStepsInOrder) {
    EXPECT_EQ(Build(GetParam().keys), GetParam().expected);
}

// What a profile without keys builds: a missing 14503 still adds the spot-colour fix, without
// logging. Rows that test something else set 14503 to 1 to keep it out of their lists.
const Labels kEmpty = {"Op1", "Op1", "Op1", "ChangeSpotColor:nolog", "Op1"};
// The four opening operators without the spot-colour fix (14503 = 1).
const Labels kBare = {"Op1", "Op1", "Op1", "Op1"};

// One key often chooses between check and fix by its value. For 18000, the value 3 builds
// CheckAnnotationType@3 and 4 builds DefaultRemove:log. For embedding, 13100=4 gives
// ChangeEmbedFont:log and 13102=5 gives the fix without logging. Some keys only work with others:
// 15012=2 builds CheckOPIType@2 with 15013=4 and nothing with 15013=5. A group goes in at its own
// place: 17005=3 alone puts Type(Image) and CheckTransfer@3 before the last of the four opening
// operators.
INSTANTIATE_TEST_SUITE_P(
    Steps, Version1BuilderCases,
    ::testing::Values(
        BuilderCase{"Empty", {}, kEmpty},
        BuilderCase{"UnlistedVersionAndFormat", {{11000, "2"}, {11001, "4"}, {11003, "2"}, {11004, "3"}}, kEmpty},
        BuilderCase{"PageSizeGatedBySameSize", {{12004, "1"}, {12005, "3"}, {12007, "2"}, {14503, "1"}}, kBare},
        BuilderCase{"SubstitutionOffOrWithoutPairs",
                    {{13000, "1"}, {200000, "Arial"}, {200001, "Helvetica"}, {14503, "1"}},
                    kBare},
        BuilderCase{"SubstitutionWithoutPairs", {{13000, "2"}, {14503, "1"}}, kBare},
        BuilderCase{"BlackTextOffAtZero", {{13505, "0"}, {14503, "1"}}, kBare},
        BuilderCase{"DocumentAndPages",
                    {{11002, "2"}, {11003, "3"},   {11004, "2"}, {11005, "2"},       {11006, "3"}, {11007, "2"},
                     {11008, "3"}, {11009, "1"},   {11014, "2"}, {12000, "5"},       {12001, "3"}, {12002, "2"},
                     {12003, "4"}, {12004, "2"},   {12005, "3"}, {12006, "595 842"}, {12011, "2"}, {12012, "500 700"},
                     {12013, "3"}, {12014, "9 9"}, {12010, "4"}, {14503, "1"}},
                    {"Op1",
                     "CheckModernCompression@2",
                     "CheckDocDataFormat@3",
                     "CheckDocumentFlags@2",
                     "CheckDocumentFlags@3",
                     "CheckInfoString@2",
                     "CheckDocPermissions@3",
                     "CheckDocPermissions@2",
                     "RemoveEmptyPages:nolog",
                     "CheckNumPages@3",
                     "CheckPagesSameSize@2",
                     "CheckPageBox@3",
                     "ChangePageBox:nolog",
                     "CheckPageBox@2",
                     "CheckDiffPageBoxes@3",
                     "Type(PostScript)",
                     "DefaultRemove:log",
                     "Op1",
                     "Op1",
                     "Op1"}},
        BuilderCase{"FontsAndText",
                    {{13000, "2"}, {200000, "Arial"}, {200001, "Helvetica"}, {13100, "0"}, {13101, "3"}, {13102, "5"},
                     {13103, "4"}, {13104, "2"},      {13105, "2"},          {13106, "3"}, {13108, "2"}, {13110, "1"},
                     {13111, "1"}, {13112, "3"},      {13500, "2"},          {13501, "6"}, {13502, "3"}, {13503, "2"},
                     {13504, "8"}, {13505, "2"},      {14503, "1"}},
                    Join({{"Op1", "Op1", "ChangeSubstituteFont:log"},
                          {"Type(Text)", "SelectFontStandard14", "Op5", "Op4", "CheckFontEmbedded@3"},
                          {"Type(Text)", "SelectFontStandard14", "Op5", "SelectFontCanBeEmulated", "Op5",
                           "SelectFontEmbedded", "Op5", "Op4", "Op4", "Op4", "ChangeEmbedFont:nolog"},
                          {"SelectFontCanBeEmulated", "SelectFontEmbedded", "Op4", "UnEmbedFont:log"},
                          {"SelectFontEmbedded", "CheckFontComplSubset@2"},
                          {"Type(Text)", "CheckFontType@3", "CheckFontType@2"},
                          {"CheckFontArtificial@3"},
                          {"Op1", "CheckTextPointSize@2"},
                          {"SelectNumOfColorPlates", "CheckTextPointSize@3"},
                          {"Type(Text)", "SelectColorRange", "SelectColorRange", "SelectColorRange", "Op3", "Op3",
                           "Op4", "ChangeOverprint:log"},
                          {"Type(Text)", "SelectColorRange", "SelectColorRange", "SelectColorRange", "Op3", "Op3",
                           "Op4", "ChangeOverprint:log"},
                          {"Op1", "Op1"}})},
        BuilderCase{
            "AllFontsEmbeddedIgnoresTheKinds",
            {{13100, "4"}, {13101, "3"}, {13103, "2"}, {14503, "1"}},
            {"Op1", "Op1", "Type(Text)", "SelectFontEmbedded", "Op5", "Op4", "ChangeEmbedFont:log", "Op1", "Op1"}},
        BuilderCase{
            "ColourImagesAndObjects",
            {{14004, "3"},   {14013, "2"}, {14014, "5"},    {14015, "2"}, {14500, "3"}, {14501, "2"}, {14502, "2"},
             {14503, "3"},   {17000, "2"}, {17001, "300"},  {17004, "4"}, {17005, "3"}, {15000, "1"}, {15002, "3"},
             {15003, "600"}, {15004, "2"}, {15005, "1200"}, {15008, "2"}, {15010, "3"}, {15011, "5"}, {15012, "2"},
             {15013, "4"},   {16000, "3"}, {16001, "500"},  {18000, "4"}},
            {"Op1",
             "Op1",
             "Op1",
             "CheckColorType(0,0)@3",
             "CheckColorType(1,4)@2",
             "ChangeRenderingIntent:log",
             "ChangeSpotColor:nolog",
             "CheckNumSpotColors@3",
             "CheckSpotAmbiguity@2",
             "Type(Text)",
             "Type(Path)",
             "Op3",
             "CheckCMYKInkCoverage@2",
             "ChangeRemoveTR:log",
             "Type(Image)",
             "CheckTransfer@3",
             "Type(Image)",
             "SelectImageType",
             "Op5",
             "Op4",
             "CheckImageResolution@3",
             "SelectImageType",
             "CheckImageResolution@2",
             "Type(Image)",
             "CheckSkewed@2",
             "CheckRotated@2",
             "CheckXYScalingDifference@3",
             "Op1",
             "CheckOPIType@2",
             "CheckPathLength@3",
             "SelectAnnotation",
             "DefaultRemove:log"}},
        BuilderCase{"AnnotationCheckAndOPIOutsideItsList",
                    {{18000, "3"}, {15012, "2"}, {15013, "5"}, {14503, "1"}},
                    {"Op1", "Op1", "Op1", "Op1", "SelectAnnotation", "CheckAnnotationType@3"}},
        BuilderCase{"ImagesAloneOpenTheirGroup",
                    {{17005, "3"}, {14503, "1"}},
                    {"Op1", "Op1", "Op1", "Type(Image)", "CheckTransfer@3", "Op1"}}),
    [](const ::testing::TestParamInfo<BuilderCase>& info) { return std::string(info.param.name); });

// Arguments the labels do not show.
TEST(Version1Builder, ArgumentsReachTheVisitors) {
    GmProfile profile;
    // Two substitution pairs follow each other, 200000 with 200001 and 200002 with 200003, and
    // both have the same font name on the left. That name is split into two literals because a hex
    // escape takes in as many hex digits as follow, and the "a" after \xaf would become part of
    // it.
    FillVersion1Profile(profile, {{14014, "5"},
                                  {14015, "2"},
                                  {14500, "2"},
                                  {14501, "7"},
                                  {14503, "2"},
                                  {13000, "3"},
                                  {200000,
                                   "Ar\xc3\xaf"
                                   "al"},
                                  {200001, "Helvetica"},
                                  {200002,
                                   "Ar\xc3\xaf"
                                   "al"},
                                  {200003, "Times-Roman"}});
    GOVTable table;
    BuildVersion1Visitors(table, &profile);
    // These pointers refer to visitors inside the table and own nothing, so they may be used only
    // while the table exists.
    const GOVChangeRenderingIntent* intent = nullptr;
    const GOVCheckNumSpotColors* count = nullptr;
    const GOVChangeSpotColor* spots = nullptr;
    const GOVChangeSubstituteFont* fonts = nullptr;
    // Finds visitors by type, not by position, so the test does not depend on how many operators
    // stand between them. If a type occurred twice, the later visitor would be kept.
    for (size_t i = 0; i < table.GetVisitors().GetCount(); ++i) {
        GOVisitorBase* v = table.GetVisitors()[i];
        if (auto* p = dynamic_cast<GOVChangeRenderingIntent*>(v)) intent = p;
        if (auto* p = dynamic_cast<GOVCheckNumSpotColors*>(v)) count = p;
        if (auto* p = dynamic_cast<GOVChangeSpotColor*>(v)) spots = p;
        if (auto* p = dynamic_cast<GOVChangeSubstituteFont*>(v)) fonts = p;
    }
    // Stops the test if one of the four is missing, since the lines below dereference them all.
    ASSERT_TRUE(intent && count && spots && fonts);
    // The rendering-intent fix counts like an error check and keeps its logging as built.
    EXPECT_EQ(intent->GetName().GetUTF8(), "Perceptual");
    // Level 3 comes with 14014=5, although the keys used for checks carry their level directly, as
    // 14500=2 does for the count below.
    EXPECT_EQ(int(intent->GetWarningLevel()), 3);
    EXPECT_FALSE(intent->GetAllowSignOff());
    EXPECT_EQ(count->GetNumber(), 7);
    EXPECT_EQ(int(count->GetWarningLevel()), 2);
    // 14503=2 turns logging on; the table above shows nolog for 3 and for a missing key, and no
    // fix at all for 1.
    EXPECT_TRUE(spots->GetLogging());
    EXPECT_FALSE(spots->GetIncludeAllAndNone());
    // The pairs arrive as UTF-16 and are matched in the platform form; a later equal name
    // replaces the earlier replacement.
    ASSERT_EQ(fonts->GetTable().GetSize(), 1u);
    // The lookup key is the same byte sequence that was put into the profile, so finding it shows
    // that the name survived the way through UTF-16 and back.
    const GBuffer* replacement =
        fonts->GetTable().Get(GBuffer("Ar\xc3\xaf"
                                      "al"));
    // Ends the test on a failed lookup, because the next line reads through the pointer.
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->Str(), "Times-Roman");
    // 13000=3 substitutes without logging, while the value 2 in the FontsAndText row gives
    // ChangeSubstituteFont:log.
    EXPECT_FALSE(fonts->GetLogging());
}

// The PostScript check gets no level of its own: 2 and 3 build the same visitor.
TEST(Version1Builder, PostScriptCheckKeepsItsOwnLevel) {
    const Labels two = Build({{12010, "2"}});
    EXPECT_EQ(two, Build({{12010, "3"}}));
    // Guards the access to the second label. The first is the opening operator, so the PostScript
    // check is expected at index 1.
    ASSERT_GT(two.size(), 1u);
    // A result of 0 means the label starts with this text. The level behind it is left open; what
    // matters is that it is the same for 2 and 3.
    EXPECT_EQ(two[1].rfind("CheckPS@", 0), 0u) << two[1];
}

// Values of the wrong kind (texts, huge and negative numbers, a dictionary) build what their
// kind allows and never fail.
TEST(Version1Builder, DamagedValuesBuildWithoutFailing) {
    GmProfile profile;
    Version1Keys keys;
    // The remainder of the key by 3 picks the kind of damage, which spreads the three values over
    // all sections: 11001 gets the text, 13000 the negative number beyond 32 bits, and 11000 the
    // value near the upper end of a double.
    for (long key : {11000, 11001, 11003, 11004, 12000, 12001, 12002, 12003, 12004, 12005, 12006, 12007, 12008,
                     12009, 12010, 12011, 12012, 12013, 12014, 13000, 13100, 13104, 13500, 13501, 13502, 13503,
                     13504, 14014, 14015, 14500, 14501, 15000, 15001, 15012, 15013, 17000, 17001, 18000})
        keys.emplace_back(key, key % 3 == 0 ? "garbage" : key % 3 == 1 ? "-99999999999" : "1e308");
    // A left-hand font name without the 200001 that would complete the pair.
    keys.emplace_back(200000, "");
    FillVersion1Profile(profile, keys);
    // Must come after the fill, which also writes 12004. The length is passed explicitly because
    // the bytes begin with a zero, where a C string would already end.
    profile.Put(12004, GBuffer("\x00\xff\x32", 3));
    GOVTable table;
    EXPECT_NO_THROW(BuildVersion1Visitors(table, &profile));
    // Copies the finished table and expects the same number of visitors. The copy is a temporary
    // that is destroyed at the end of this statement, while the original lives until the test
    // ends, so the destruction of both is exercised too.
    EXPECT_EQ(GOVTable(table).GetVisitors().GetCount(), table.GetVisitors().GetCount());
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
