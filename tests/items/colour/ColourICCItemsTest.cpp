// The ICC colour-space items: which of the two appends the shared default-colour check and
// with what level, their fixes, stored form and older profiles, and the checks and fixes run
// over a file with ICC-based colour and a default colour space.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "ColourItemRunTest.h"
#include "ColourVisitorText.h"
#include "SavedPdfCheck.h"
#include "GCColorManipulation.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVCheckColorType.h"
#include "GOVCheckfixStrings.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetColorICCItems.h"
#include "GpetColourItems.h"
#include "GpetDocumentItems.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"
#include "PdfBuilder.h"
#include "SRGBProfileBytes.h"
#include "../document/DocumentItemRun.h"
#include "../document/ScopedLegacyKeys.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {
// Writes the warning level as a number and adds S when sign-off is allowed, so level 3 with
// sign-off becomes " W3 S". The leading space lets it follow a visitor's name directly.
std::string Level(const GrDefaultLogging& l) {
    return " W" + std::to_string(int(l.GetWarningLevel())) + (l.GetAllowSignOff() ? " S" : "");
}

// DescribeVisitor with the default-colour visitors spelt out.
Strings Describe(GpetVisitorList& list) {
    // Keeps the order of the list, so the expected strings also fix the order in which an item
    // appends its visitors. Types not spelt out here fall through to the shared DescribeVisitor.
    Strings out;
    for (GOVisitorBase* v : VisitorListGetVisitors(list)) {
        if (auto* s = dynamic_cast<GOVSelectByColorSpace*>(v))
            out.push_back("bycs(" + std::to_string(s->GetFillType()) + "," + std::to_string(s->GetStrokeType()) + "," +
                          std::to_string(s->GetImageType()) + ")");
        else if (auto* c = dynamic_cast<GOVCheckDefaultColors*>(v))
            out.push_back("defaults" + Level(*c));
        else if (auto* f = dynamic_cast<GOVChangeDefaultColors*>(v))
            out.push_back(std::string("cdefaults") + (f->GetLogging() ? " L" : ""));
        else
            out.push_back(DescribeVisitor(*v));
    }
    return out;
}

class ColourICCItems : public ColourItemRunTest {};

// Severity 0 gives level 2, severity 1 level 3, and severity 2 level 3 with sign-off for the ICC
// check. The default-colour check goes to the defaults item if the profile has one, otherwise to
// the ICC item. It takes the higher of the two levels and is dropped when that is only 1. Sign-off
// survives only if both items have severity 2: 2 with 0 gives "defaults W3" without S, and so does
// the defaults item alone with 2.
TEST_F(ColourICCItems, DefaultColourCheckGoesToOneItemWithTheStricterLevel) {
    // Severities: -1 no such item in the profile; 7 is outside 0..2 (level 1).
    struct Case {
        const char* name;
        long iccSeverity, defaultsSeverity;
        Strings icc, defaults;
    } cases[] = {
        {"ICCAlone", 0, -1, {"sel(1)", "check(2,10 W2)", "check(3,10 W2)", "bycs(6,6,6)", "defaults W2"}, {}},
        {"ICCAloneOutOfRange", 7, -1, {"sel(1)", "check(2,10 W1)", "check(3,10 W1)"}, {}},
        {"BothErrorWins", 0, 1, {"sel(1)", "check(2,10 W2)", "check(3,10 W2)"}, {"bycs(6,6,6)", "defaults W3"}},
        {"BothSignOff", 2, 2, {"sel(1)", "check(2,10 W3 S)", "check(3,10 W3 S)"}, {"bycs(6,6,6)", "defaults W3 S"}},
        {"OneSignOff", 2, 0, {"sel(1)", "check(2,10 W3 S)", "check(3,10 W3 S)"}, {"bycs(6,6,6)", "defaults W3"}},
        {"DefaultsAlone", -1, 2, {}, {"bycs(6,6,6)", "defaults W3"}},
        {"DefaultsOutOfRangeICCHigher",
         0,
         9,
         {"sel(1)", "check(2,10 W2)", "check(3,10 W2)"},
         {"bycs(6,6,6)", "defaults W2"}},
        {"BothOutOfRange", 5, 9, {"sel(1)", "check(2,10 W1)", "check(3,10 W1)"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpetColorICCBased icc;
        GpetColorICCDefaultColorSpaces defaults;
        icc.SetDefaults();
        defaults.SetDefaults();
        ItemTestProfile profile;
        // An item with severity -1 is kept out of the profile itself, not just out of the
        // comparison, because the other item's visitors depend on whether its partner is there.
        if (c.iccSeverity >= 0) {
            icc.SetParameter(100004, GValue(c.iccSeverity));
            profile.Add(icc);
        }
        if (c.defaultsSeverity >= 0) {
            defaults.SetParameter(100004, GValue(c.defaultsSeverity));
            profile.Add(defaults);
        }
        // One list for each item shows which of the two appended the shared check. A common list
        // would hide that.
        GpetVisitorList iccList, defaultsList;
        // Runs after both items have been added. If the ICC item were asked before the defaults
        // item is in the profile, it would take the check as if it were alone.
        if (c.iccSeverity >= 0) icc.CreateCheckVisitors(&profile.Get(), iccList);
        if (c.defaultsSeverity >= 0) defaults.CreateCheckVisitors(&profile.Get(), defaultsList);
        EXPECT_EQ(Describe(iccList), c.icc);
        EXPECT_EQ(Describe(defaultsList), c.defaults);
    }
}

// After SetDefaults neither item appends a fix visitor. Each does so once its own fix parameter is
// true.
TEST_F(ColourICCItems, FixesOnlyWithTheirParameter) {
    GpetColorICCBased icc;
    GpetColorICCDefaultColorSpaces defaults;
    icc.SetDefaults();
    defaults.SetDefaults();
    EXPECT_EQ(icc.GetCheckSelectionGroup(), kGpetGroupNone);
    EXPECT_EQ(icc.GetFixSelectionGroup(), kGpetGroupAll);
    EXPECT_EQ(defaults.GetFixSelectionGroup(), kGpetGroupAll);
    GpetVisitorList off;
    // The fixes do not depend on other items, so they are created here without a profile.
    icc.CreateFixVisitors(nullptr, true, off);
    defaults.CreateFixVisitors(nullptr, true, off);
    EXPECT_EQ(VisitorListGetCount(off), 0);

    icc.SetParameter(GpetColorICCBased::kFixOn, GValue(true));
    defaults.SetParameter(GpetColorICCDefaultColorSpaces::kFixOn, GValue(true));
    GpetVisitorList on, quiet;
    // Both items append to the same list, so the order of these two calls is the order expected
    // below.
    icc.CreateFixVisitors(nullptr, true, on);
    defaults.CreateFixVisitors(nullptr, true, on);
    // The second argument asks for logging. With false the same visitor is appended, but its text
    // loses the L.
    defaults.CreateFixVisitors(nullptr, false, quiet);
    EXPECT_EQ(Describe(on), (Strings{"remap[s7>s3; end] L", "cdefaults L"}));
    EXPECT_EQ(Describe(quiet), (Strings{"cdefaults"}));
}

TEST_F(ColourICCItems, StoredFormOlderProfilesAndSummary) {
    struct Case {
        // fixKey is the parameter of today's item, while section, checkKey and fixLegacyKey are
        // keys of an older profile. The last two columns are the IDs of the summary lines.
        long type, fixKey, section, checkKey, fixLegacyKey, checkLine, fixLine;
    } cases[] = {{64, 11006, 1008, 11003, 11203, 201413, 201440}, {67, 11073, 1010, 35001, 35003, 201718, 201733}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(c.type));
        ASSERT_TRUE(item);
        // Turns the fix on so that the stored form carries a value other than the default, which a
        // load that did nothing would not reproduce.
        item->SetParameter(c.fixKey, GValue(true));
        GOVisitorSettings settings{GOPDFDict(GAScratchDoc::GetInstance())};
        item->Save(settings);
        std::unique_ptr<GpetProfileItem> back(GetProfileItemManager()->CreateItem(c.type));
        back->Load(settings);
        EXPECT_TRUE(SameItemParameters(*item, *back));

        GpetItemSummary summary;
        item->DescribeSettings(summary);
        ASSERT_EQ(summary.checkLines.GetCount(), 1);
        EXPECT_EQ(summary.checkLines[0].GetID(), c.checkLine);
        ASSERT_EQ(summary.fixLines.GetCount(), 1);
        EXPECT_EQ(summary.fixLines[0].GetID(), c.fixLine);

        // Section off: nothing imported, the check and fix keys go all the same.
        ScopedLegacyKeys legacyKeys;
        // Both passes set the check and fix keys to "1", so the section switch alone decides the
        // result: 0 and no fix when off, 1 and the fix when on.
        for (bool sectionOn : {false, true}) {
            GmProfile legacy;
            legacy.Put(c.section, GString(sectionOn ? "1" : "0"));
            legacy.Put(c.checkKey, GString("1"));
            legacy.Put(c.fixLegacyKey, GString("1"));
            // A new item in each pass, so that a fix imported with the section on cannot come from
            // an earlier pass.
            std::unique_ptr<GpetProfileItem> imported(GetProfileItemManager()->CreateItem(c.type));
            EXPECT_EQ(imported->ImportFromLegacyProfile(legacy), sectionOn ? 1 : 0);
            EXPECT_EQ(imported->GetBoolParameter(c.fixKey), sectionOn);
            ExpectLegacyKeysRemoved(legacy, {c.checkKey, c.fixLegacyKey});
            EXPECT_TRUE(legacy.Has(c.section));
        }
    }
}

// A page with device RGB that a DefaultRGB space makes ICC-based, a rectangle in an
// ICC-based space and one in plain CMYK; a second page without defaults paints device RGB.
std::string WriteICCPdf(const std::string& path) {
    PdfBuilder pdf;
    // AddStream returns the object number, which the colour space array then refers to as "n 0 R".
    // /N 3 is the number of components and has to match the RGB profile.
    const int icc = pdf.AddStream("/N 3", SRGBProfileBytes());
    const std::string space = "[/ICCBased " + std::to_string(icc) + " 0 R]";
    // DefaultRGB and CS0 share one profile stream. The first rectangle uses rg and reaches the
    // profile through the default space, the second names CS0 itself. There is no DefaultCMYK, so
    // the k rectangle stays device colour.
    pdf.AddPage(
        "/MediaBox [0 0 100 100] /Resources << /ColorSpace << /DefaultRGB " + space + " /CS0 " + space + " >> >>",
        "1 0 0 rg 0 0 20 20 re f /CS0 cs 0 0 1 sc 30 0 20 20 re f 0 0 0 1 k 60 0 20 20 re f");
    // Default spaces belong to the resources of a page, so the one of page 1 has no effect on this
    // green rectangle.
    pdf.AddPage("/MediaBox [0 0 100 100]", "0 1 0 rg 0 0 20 20 re f");
    pdf.WriteTo(path);
    return path;
}

class ColourICCItemsOnFiles : public ColourICCItems {
protected:
    std::vector<int32_t> RunItems(long iccSeverity, bool iccFix, long defaultsSeverity, bool defaultsFix,
                                  const std::string& output = std::string()) {
        // Fixing is enabled in the profile for all runs. Whether a fix really runs is left to the
        // two item switches.
        ItemTestProfile profile(true);
        auto icc = ItemWithValues<GpetColorICCBased>(
            {{100004, GValue(iccSeverity)}, {GpetColorICCBased::kFixOn, GValue(iccFix)}});
        profile.Add(icc);
        // A negative severity leaves the defaults item out, as in the table above, and the ICC
        // item then makes the default-colour check itself.
        if (defaultsSeverity >= 0) {
            auto defaults = ItemWithValues<GpetColorICCDefaultColorSpaces>(
                {{100004, GValue(defaultsSeverity)}, {GpetColorICCDefaultColorSpaces::kFixOn, GValue(defaultsFix)}});
            profile.Add(defaults);
        }
        return RunItemProfile(profile, fPath, output);
    }
    // Writes the file anew for each test, so a test may point fPath elsewhere without affecting
    // the next one.
    void SetUp() override {
        ColourICCItems::SetUp();
        fPath = WriteICCPdf(::testing::TempDir() + "icc-items.pdf");
    }
    std::string fPath;
};

TEST_F(ColourICCItemsOnFiles, ChecksFindTaggedColourAndColourOfDefaultSpaces) {
    const int32_t iccFound = int32_t(GOVCheckColorType::MessageID(GOVCheckColorType::kICCBased));
    // Only the ICC item is in this profile, so both findings below come from its visitors.
    const std::vector<int32_t> ids = RunItems(0, false, -1, false);
    EXPECT_EQ(CountFindings(ids, iccFound), 1u);                        // the CS0 rectangle
    EXPECT_EQ(CountFindings(ids, int32_t(kStrDefaultColorsUsed)), 1u);  // the rg rectangle of page 1 only
}

TEST_F(ColourICCItemsOnFiles, FixesRemoveDefaultSpacesAndConvertTaggedColour) {
    const std::string out = ::testing::TempDir() + "icc-items-fixed.pdf";
    // Both fixes run in one pass. The run must report the change to the default spaces and none of
    // the colours that the checks would have found.
    const std::vector<int32_t> ids = RunItems(0, true, 1, true, out);
    EXPECT_EQ(CountFindings(ids, int32_t(kStrDefaultColorsChanged)), 1u);
    EXPECT_EQ(CountFindings(ids, int32_t(GOVCheckColorType::MessageID(GOVCheckColorType::kICCBased))), 0u);
    EXPECT_EQ(CountFindings(ids, int32_t(kStrDefaultColorsUsed)), 0u);
    EXPECT_TRUE(QpdfCheck(out));

    QPDF pdf;
    pdf.processFile(out.c_str());
    QPDFObjectHandle page = pdf.getAllPages()[0];
    QPDFObjectHandle spaces = page.getKey("/Resources").getKey("/ColorSpace");
    // The fix may remove the whole /ColorSpace dictionary or just its entry. hasKey is asked only
    // if a dictionary is left.
    EXPECT_FALSE(spaces.isDictionary() && spaces.hasKey("/DefaultRGB"));

    // Running the checks again over the saved file finds nothing left.
    const std::string saved = fPath;
    // RunItems reads from fPath, so it is pointed at the saved file for this run and put back
    // afterwards. Both fix switches are off here, so the checks themselves look at the result.
    fPath = out;
    const std::vector<int32_t> again = RunItems(0, false, 1, false);
    fPath = saved;
    EXPECT_EQ(CountFindings(again, int32_t(GOVCheckColorType::MessageID(GOVCheckColorType::kICCBased))), 0u);
    EXPECT_EQ(CountFindings(again, int32_t(kStrDefaultColorsUsed)), 0u);
}

// DefaultRGB refers to an object 99 that the file does not have, and DefaultGray is a name that is
// no colour space. The content uses both gray and RGB, so both entries come into play.
TEST_F(ColourICCItemsOnFiles, DamagedDefaultSpaceIsNoCrash) {
    PdfBuilder pdf;
    pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /ColorSpace << /DefaultRGB 99 0 R /DefaultGray /Nonsense >> >>",
                "0.5 g 0 0 20 20 re f 1 0 0 rg 30 0 20 20 re f");
    fPath = ::testing::TempDir() + "icc-damaged.pdf";
    ASSERT_TRUE(pdf.WriteTo(fPath));
    const std::string out = ::testing::TempDir() + "icc-damaged-fixed.pdf";
    const std::vector<int32_t> ids = RunItems(0, true, 0, true, out);
    // Both broken entries sit in one page's resources and lead to a single change finding, and
    // qpdf must accept the saved file.
    EXPECT_EQ(CountFindings(ids, int32_t(kStrDefaultColorsChanged)), 1u);
    EXPECT_TRUE(QpdfCheck(out));
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
