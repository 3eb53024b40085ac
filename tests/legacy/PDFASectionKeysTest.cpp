// What the keys of the PDF/A section of a version-2 profile change in the compiled lists, and
// how the driver and the syntax check take the section.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GCICCProfile.h"
#include "GOVOutputIntentVisitors.h"
#include "GOVTable.h"
#include "GOVXMPSchemaVisitors.h"
#include "GmProfile.h"
#include "GmtLegacyICCProfiles.h"
#include "GpetLegacyProfiles.h"
#include "GpetPDFAStandardBuilder.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"
#include "PDFAVisitorText.h"

namespace {
namespace TARVEX_UNITY_ID {

using Texts = std::vector<std::string>;

// The four lists of one build, in the order in which BuildPDFAVisitors takes them.
struct SectionLists {
    GpetVisitorList checks, fixes, finalFixes, finalChecks;
};

void Put(GmProfile& profile, long key, const std::string& value) {
    profile.Put(key, GString(value.c_str()));
}

// The PDF/A section on for PDF/A-2b, errors as errors, with the keys given.
void Section(GmProfile& profile, const std::vector<std::pair<long, std::string>>& keys) {
    // The defaults are written first and the case's keys last, so a case can replace a default:
    // {40201, "0"} turns the errors set here into warnings. Fixes stay off, since 40203 is not
    // among the defaults.
    profile.SetVersion(2, 15);
    Put(profile, 1035, "1");
    Put(profile, 40200, "1");
    Put(profile, 40201, "1");
    Put(profile, 40202, "3");
    for (const auto& key : keys) Put(profile, key.first, key.second);
}

// Builds the section; whether the build marked the profile invalid.
bool BuildMarksInvalid(GmProfile& profile, SectionLists& lists) {
    // Both flags are globals that outlive a build. They are set to a known state first, so that an
    // earlier test cannot colour the result, and put back at the end for the tests that follow.
    LegacySyntaxError = false;
    LegacyProfileValid = true;
    BuildPDFAVisitors(lists.checks, lists.fixes, lists.finalFixes, lists.finalChecks, profile);
    const bool invalid = !LegacyProfileValid;
    // The two flags must move together: an invalid value raises the syntax error and clears the
    // valid flag, and a good section does neither.
    EXPECT_EQ(LegacySyntaxError, invalid);
    LegacySyntaxError = false;
    LegacyProfileValid = true;
    return invalid;
}

// The texts of the list whose visitor names begin with the prefix.
Texts Starting(const Texts& texts, const std::string& prefix) {
    // Keeps the order of the list. The prefix must match at position 0, and case counts.
    Texts out;
    for (const std::string& text : texts)
        if (text.rfind(prefix, 0) == 0) out.push_back(text);
    return out;
}

// The expected texts of the filters. A filter slot that a recompression leaves alone prints as the
// empty filter.
const std::string kEmptyFilter = "[ 0 0 0 0 0 0 0 0 0 0 ]";
const std::string kFlate = "[ 1 1 1 1 8 0 0 0 0 0 ]";
const std::string kCCITT = "[ 8 0 1728 0 0 0 0 0 1 0 ]";
std::string JPEG(int quality) {
    // The quality is the sixth entry: JPEG(5) gives "[ 6 -1 0 0 1 5 0 0 0 0 ]".
    return "[ 6 -1 0 0 1 " + std::to_string(quality) + " 0 0 0 0 ]";
}

TEST(PDFASectionKeys, RecompressionChoices) {
    // A compression text lists five filters and then four flags. The 1-bit fix (40216, method
    // 40217) fills the third filter and the third flag; the fix of the other images (40213, method
    // 40214, JPEG level 40215) fills the first two of each.
    struct Case {
        const char* name;
        std::vector<std::pair<long, std::string>> keys;
        Texts compressions;  // the recompression changes of the fix list
        // An unknown value marks the profile invalid but does not stop the build. JPEG level 7,
        // for example, still gives a change, with quality 100, while the known level 4 gives
        // quality 5.
        bool invalid;
    } cases[] = {
        {"OneBitFlate",
         {{40216, "1"}, {40217, "0"}},
         {"ChangeImageCompression(" + kEmptyFilter + "," + kEmptyFilter + "," + kFlate + "," + kEmptyFilter + "," +
          kEmptyFilter + ",false,false,true,false)"},
         false},
        {"OneBitUnknownMethodTakesCCITT",
         {{40216, "1"}, {40217, "2"}},
         {"ChangeImageCompression(" + kEmptyFilter + "," + kEmptyFilter + "," + kCCITT + "," + kEmptyFilter + "," +
          kEmptyFilter + ",false,false,true,false)"},
         true},
        {"OtherImagesFlate",
         {{40213, "1"}, {40214, "1"}},
         {"ChangeImageCompression(" + kFlate + "," + kFlate + "," + kEmptyFilter + "," + kEmptyFilter + "," +
          kEmptyFilter + ",true,true,false,false)"},
         false},
        {"JPEGLevel4",
         {{40213, "1"}, {40214, "0"}, {40215, "4"}},
         {"ChangeImageCompression(" + JPEG(5) + "," + JPEG(5) + "," + kEmptyFilter + "," + kEmptyFilter + "," +
          kEmptyFilter + ",true,true,false,false)"},
         false},
        {"JPEGUnknownLevelTakes100",
         {{40213, "1"}, {40214, "0"}, {40215, "7"}},
         {"ChangeImageCompression(" + JPEG(100) + "," + JPEG(100) + "," + kEmptyFilter + "," + kEmptyFilter + "," +
          kEmptyFilter + ",true,true,false,false)"},
         true},
        {"UnknownMethodGivesEmptyFilters",
         {{40213, "1"}, {40214, "2"}},
         {"ChangeImageCompression(" + kEmptyFilter + "," + kEmptyFilter + "," + kEmptyFilter + "," + kEmptyFilter +
          "," + kEmptyFilter + ",true,true,false,false)"},
         true},
        {"KeysNotReadWhileTheirFixIsOff", {{40217, "9"}, {40214, "9"}, {40215, "9"}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GmProfile profile;
        Section(profile, c.keys);
        // Turns the fixes on; without this key none of the recompression keys would be read.
        Put(profile, 40203, "1");
        SectionLists lists;
        EXPECT_EQ(BuildMarksInvalid(profile, lists), c.invalid);
        // Compares the whole set of changes, so the empty list of the last case proves that no
        // recompression was built.
        EXPECT_EQ(Starting(PDFAListText(lists.fixes), "ChangeImageCompression"), c.compressions);
    }
}

// With fixes off no key of the fixes is read: invalid values mark nothing, and no change or
// remove visitor is built anywhere in the section.
TEST(PDFASectionKeys, FixesOffReadsNoFixKey) {
    // Key 2000 wins over 40203, which is on below: both values, the negative one too, keep the
    // fixes off.
    for (const char* fixesOff : {"1", "-4"}) {
        GmProfile profile;
        // Methods 5 and 7 would mark the profile invalid if they were read, so a valid result
        // shows that the build never reached them.
        Section(profile, {{2000, fixesOff},
                          {40203, "1"},
                          {40216, "1"},
                          {40217, "5"},
                          {40213, "1"},
                          {40214, "7"},
                          {40204, "1"},
                          {40218, "1"},
                          {40250, "1"},
                          {40253, "1"}});
        SectionLists lists;
        EXPECT_FALSE(BuildMarksInvalid(profile, lists));
        // Selections and report contexts may remain, as they change nothing by themselves; only
        // the change and remove types are ruled out.
        for (GpetVisitorList* list : {&lists.checks, &lists.fixes, &lists.finalFixes, &lists.finalChecks})
            for (GOVisitorBase* v : VisitorListGetVisitors(*list))
                EXPECT_TRUE(v->GetType() != GOVisitorBase::kChange && v->GetType() != GOVisitorBase::kRemove)
                    << PDFAVisitorText(*v);
        // The report context still opens and closes around an empty list. Its number follows the
        // version: 4310262 + 3 = 4310265 for version key 3.
        EXPECT_EQ(PDFAListText(lists.finalFixes), (Texts{"SetReportContext(4310265)", "ResetReportContext"}));
    }
}

TEST(PDFASectionKeys, WarningLevelAndSignOff) {
    struct Case {
        const char* name;
        std::vector<std::pair<long, std::string>> keys;
        // The end of the visitor's text: the level after W, S for sign-off, and st for the shared
        // status.
        const char* settings;  // of every check but the version key's
    } cases[] = {
        {"ErrorKey0Warns", {{40201, "0"}}, " W2 st"},
        {"ErrorKey1Errs", {{40201, "1"}}, " W3 st"},
        {"OtherErrorKeyNeither", {{40201, "7"}}, " W1 st"},
        {"SignOffKey1", {{100155, "1"}}, " W3 S st"},
        {"SignOffKey2IsNoSignOff", {{100155, "2"}}, " W3 st"},
        {"SignOffOffForTheProfile", {{100155, "1"}, {38100, "1"}}, " W3 st"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GmProfile profile;
        Section(profile, c.keys);
        SectionLists lists;
        // The returned validity is not judged here; the call serves to fill the lists and reset
        // the global flags.
        BuildMarksInvalid(profile, lists);
        for (GOVisitorBase* v : VisitorListGetVisitors(lists.checks)) {
            // Selections and report contexts carry no such settings, so their texts would not end
            // this way.
            if (v->GetType() != GOVisitorBase::kCheck) continue;
            const std::string text = PDFAVisitorText(*v);
            std::string expected = c.settings;
            // The version-key check has no shared status, so the three characters " st" are cut
            // off: " W3 S st" becomes " W3 S".
            if (dynamic_cast<GOVCheckPDFAVersionKey*>(v)) expected = expected.substr(0, expected.size() - 3);
            // Only the end is compared, because the name and arguments in front differ from check
            // to check: "CheckFontWidths W3 st" matches " W3 st".
            EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << text;
        }
    }
}

// Every check of the section shares one status flag with the final version-key fix; the
// version-key check has none; the silent and the final version-key fixes share their log.
TEST(PDFASectionKeys, SharedFlags) {
    GmProfile profile;
    Section(profile, {{40203, "1"}});
    SectionLists lists;
    BuildMarksInvalid(profile, lists);
    // The four entries are the opening of the report context, a selection, the version-key change
    // and the reset, which puts the change at index 2.
    ASSERT_EQ(VisitorListGetCount(lists.finalFixes), 4);
    auto* final = dynamic_cast<GOVChangePDFAVersionKey*>(VisitorListGetVisitors(lists.finalFixes)[2]);
    ASSERT_NE(final, nullptr);
    const GSmartPtr<bool> status = final->GetSharedPDFXCheckStatus();
    ASSERT_TRUE(status);
    // Nothing has run yet, so the flag must start as false.
    EXPECT_FALSE(*status);
    long checks = 0;
    for (GpetVisitorList* list : {&lists.checks, &lists.finalChecks})
        for (GOVisitorBase* v : VisitorListGetVisitors(*list)) {
            // The lists mix checks with selections and report contexts; the cast gives null for
            // those and they are skipped.
            auto* check = dynamic_cast<GOVCheck*>(v);
            if (!check) continue;
            ++checks;
            if (dynamic_cast<GOVCheckPDFAVersionKey*>(v))
                EXPECT_FALSE(check->GetSharedPDFXCheckStatus());
            else
                EXPECT_EQ(check->GetSharedPDFXCheckStatus(), status) << PDFAVisitorText(*v);
        }
    // Guards against a loop that passes because it found hardly any checks.
    EXPECT_GT(checks, 50);
    std::vector<GOVChangePDFAVersionKey*> versionChanges;
    for (GOVisitorBase* v : VisitorListGetVisitors(lists.fixes))
        if (auto* change = dynamic_cast<GOVChangePDFAVersionKey*>(v)) versionChanges.push_back(change);
    ASSERT_EQ(versionChanges.size(), 1u);
    // The silent fix in the fix list takes no status; only the final one does.
    EXPECT_FALSE(versionChanges[0]->GetSharedPDFXCheckStatus());
    // Asserted first, since two null pointers would also pass the comparison below.
    ASSERT_TRUE(final->GetSharedLogVersionChangeStatus());
    EXPECT_EQ(versionChanges[0]->GetSharedLogVersionChangeStatus(), final->GetSharedLogVersionChangeStatus());
    // The log flag and the check status are separate flags, so setting one must not set the other.
    EXPECT_NE(final->GetSharedLogVersionChangeStatus(), status);
}

TEST(PDFASectionKeys, TransferAndScalingChoices) {
    struct Case {
        const char* name;
        std::vector<std::pair<long, std::string>> keys;
        // The value of key 40202. "1" stands for PDF/A-1b and "3" for PDF/A-2b, and transparency
        // is removed under the first only.
        const char* version;
        Texts rendering;  // the fixes named ChangeApplyTR, ChangeRemoveTR, ChangeRemoveTrans, RemoveScalingFactor
    } cases[] = {
        {"ApplyBringsRemoval", {{40253, "1"}}, "3", {"ChangeApplyTR(15,0)", "ChangeRemoveTR(4)"}},
        {"RemoveOnly", {{40252, "1"}}, "3", {"ChangeRemoveTR(4)"}},
        {"Neither", {}, "3", {}},
        {"TransparencyRemovalOnlyForPart1", {{40254, "1"}}, "3", {}},
        {"Part1TransparencyRemoval", {{40254, "1"}}, "1", {"ChangeRemoveTrans(false,false,false)"}},
        {"ScalingKeepsSizeFor0", {{40250, "1"}, {40251, "0"}}, "3", {"RemoveScalingFactor(true)"}},
        {"ScalingOtherModes", {{40250, "1"}, {40251, "2"}}, "3", {"RemoveScalingFactor(false)"}},
        {"ScalingModeWithoutFix", {{40251, "1"}}, "3", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GmProfile profile;
        Section(profile, c.keys);
        // Written after Section, so it replaces the version 3 set there.
        Put(profile, 40202, c.version);
        Put(profile, 40203, "1");
        SectionLists lists;
        // No case is invalid, not even scaling mode 2, which is simply taken as not keeping the
        // size.
        EXPECT_FALSE(BuildMarksInvalid(profile, lists));
        // Gathers the texts name by name. "ChangeRemoveTR" does not also catch
        // "ChangeRemoveTrans", because the capital R differs. The texts have no " L" at the end,
        // as these profiles do not turn logging on.
        Texts found;
        for (const char* name : {"ChangeApplyTR", "ChangeRemoveTR", "ChangeRemoveTrans", "RemoveScalingFactor"})
            for (const std::string& text : Starting(PDFAListText(lists.fixes), name)) found.push_back(text);
        // The search follows the order of the names, not that of the list, so both sides are
        // sorted and only the contents are compared.
        std::sort(found.begin(), found.end());
        Texts expected = c.rendering;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
}

// Makes a new profile on each call. The lcms handle goes straight into the GCICCProfile, and no
// copy of it is kept here.
std::shared_ptr<GCICCProfile> SRGB() {
    return std::make_shared<GCICCProfile>(cmsCreate_sRGBProfile(), GString("sRGB test"));
}

// Gives the first output-intent change of the fix list, or null when the section built none. The
// pointer is borrowed from the list.
const GOVChangePDFXOutputIntent* OutputIntentFix(SectionLists& lists) {
    for (GOVisitorBase* v : VisitorListGetVisitors(lists.fixes))
        if (auto* change = dynamic_cast<GOVChangePDFXOutputIntent*>(v)) return change;
    return nullptr;
}

TEST(PDFASectionKeys, OutputIntentFix) {
    struct Case {
        const char* name;
        std::vector<std::pair<long, std::string>> keys;
        // Whether an ICC profile is stored at key 40205 before the build.
        bool icc;
        // Either key, 40204 or 40218, is enough to build the fix; a condition text or a profile
        // alone is not. lastFlag follows 40218.
        bool built, lastFlag, profileData;
        const char* identifier;
    } cases[] = {
        {"ConditionWithTexts",
         {{40204, "1"}, {40207, "FOGRA39"}, {40208, "http://www.color.org"}},
         false,
         true,
         false,
         false,
         "FOGRA39"},
        {"ConditionAndProfile", {{40204, "1"}, {40207, "FOGRA39"}}, true, true, false, true, "FOGRA39"},
        // The last flag alone: the texts are not read, the profile still is.
        {"LastFlagAlone", {{40218, "1"}, {40207, "FOGRA39"}}, true, true, true, true, ""},
        {"Neither", {{40207, "FOGRA39"}}, true, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GmProfile profile;
        Section(profile, c.keys);
        Put(profile, 40203, "1");
        if (c.icc) WriteLegacyICCProfile(profile, 40205, SRGB());
        SectionLists lists;
        EXPECT_FALSE(BuildMarksInvalid(profile, lists));
        const GOVChangePDFXOutputIntent* change = OutputIntentFix(lists);
        EXPECT_EQ(change != nullptr, c.built);
        // The selection comes and goes with the change: one of each, or neither.
        EXPECT_EQ(Starting(PDFAListText(lists.fixes), "SelectPDFXOutputIntent").size(), c.built ? 1u : 0u);
        // In the case without a fix the null is the expected result, and the checks below would
        // read through it.
        if (!change) continue;
        // Version key 3 takes the parent rules of PDF/A-2, so the change holds that constant and
        // not the 3.
        EXPECT_EQ(change->GetPDFXVersion(), GOPDFXSupport::kPDFAPart2Rules);
        // Both halves are on in each built case, even where the profile or the texts are missing;
        // the missing half shows only as empty data.
        EXPECT_TRUE(change->GetUseCondition());
        EXPECT_TRUE(change->GetUseICC());
        EXPECT_EQ(change->GetLastFlag(), c.lastFlag);
        EXPECT_EQ(!change->GetProfileData().IsEmpty(), c.profileData);
        EXPECT_EQ(change->GetIdentifier().GetUTF8(), c.identifier);
    }
}

TEST(PDFASectionKeys, DefaultColourSpacesOfTheDeviceColourFix) {
    struct Case {
        const char* name;
        const char* flags[3];  // keys 40210 to 40212
        bool profiles[3];      // an ICC profile at 40300 to 40302
        // A space needs both its flag and its profile: a profile without the flag is ignored, and
        // a flag without a profile leaves the space empty.
        bool spaces[3];
    } cases[] = {
        {"NoneAsked", {"0", "0", "0"}, {true, true, true}, {false, false, false}},
        {"AskedWithoutProfile", {"0", "1", "0"}, {false, false, false}, {false, false, false}},
        {"AskedWithProfile", {"0", "1", "0"}, {false, true, false}, {false, true, false}},
        {"AllAsked", {"1", "1", "1"}, {true, true, true}, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GmProfile profile;
        Section(profile, {{40203, "1"}});
        for (int i = 0; i < 3; ++i) {
            // The index ties the three together: i = 1 means flag 40211, profile 40301 and
            // GetSpace(1).
            Put(profile, 40210 + i, c.flags[i]);
            if (c.profiles[i]) WriteLegacyICCProfile(profile, 40300 + i, SRGB());
        }
        SectionLists lists;
        BuildMarksInvalid(profile, lists);
        const GOVChangePDFX3DeviceColors* change = nullptr;
        for (GOVisitorBase* v : VisitorListGetVisitors(lists.fixes))
            if (auto* found = dynamic_cast<GOVChangePDFX3DeviceColors*>(v)) change = found;
        // The fix itself must be there in each case, also when no default space was asked for.
        ASSERT_NE(change, nullptr);
        // A qpdf handle that was never given an object reports false here, which stands for "no
        // default space".
        for (int i = 0; i < 3; ++i) EXPECT_EQ(QPDFObjectHandle(change->GetSpace(i)).isInitialized(), c.spaces[i]) << i;
    }
}

// The driver runs the section only when both its keys are on; a section whose key cannot
// be mapped makes the build result 2; the syntax check accepts every version's table, also
// the closing report-context resets of a version that opened none.
TEST(PDFASectionKeys, DriverAndSyntaxCheck) {
    // Counts the version-key checks and changes of the whole table, as a sign of whether the
    // section ran and with which lists.
    auto pdfaCount = [](GOVTable& table) {
        long count = 0;
        for (GOVisitorBase* v : table.GetVisitors())
            if (dynamic_cast<GOVCheckPDFAVersionKey*>(v) || dynamic_cast<GOVChangePDFAVersionKey*>(v)) ++count;
        return count;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<long, std::string>> keys;
        // One visitor with the fixes off, the check in the check list. Three with them on: the
        // silent change, the final change and the final check, which then replaces the early one.
        // Zero means that the section did not run.
        long result, versionKeyVisitors;
    } cases[] = {
        {"CategoryOnly", {{40200, "0"}}, 0, 0},
        {"CheckKeyOnly", {{1035, "0"}}, 0, 0},
        {"FixesOff", {}, 0, 1},
        {"FixesOn", {{40203, "1"}}, 0, 3},
        {"UnknownVersion", {{40203, "1"}, {40202, "5"}}, 0, 3},
        {"InvalidKey", {{40203, "1"}, {40216, "1"}, {40217, "4"}}, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GmProfile profile;
        Section(profile, c.keys);
        GOVTable table;
        // Method 4 for key 40217 gives result 2, yet the table is still filled and holds its three
        // version-key visitors.
        EXPECT_EQ(BuildVersion2Visitors(table, profile), c.result);
        EXPECT_EQ(pdfaCount(table), c.versionKeyVisitors);
        GString message;
        long index = 0;
        // The compiled table is well-formed in each case, the invalid key included, since the
        // build falls back to a known choice.
        EXPECT_EQ(table.CheckSyntax(message, index, true), 0) << message.GetUTF8() << " at " << index;
        // Unlike the check of the table, this one judges the profile's keys, so it must fail
        // exactly where the build result is not 0.
        EXPECT_EQ(CheckLegacyProfileSyntax(&profile, true), c.result == 0);
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
