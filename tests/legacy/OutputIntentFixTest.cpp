// The output-intent fix of version-2 profiles: how a profile that names only an output
// condition, or only an ICC profile, becomes the arguments of the output-intent change.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GBuffer.h"
#include "GOColorSupport.h"
#include "GOVOutputIntentVisitors.h"
#include "GString.h"
#include "GpetOutputIntentFix.h"
#include "GpetVisitorList.h"
#include "SRGBProfileBytes.h"

namespace {
namespace TARVEX_UNITY_ID {

// Runs AddOutputIntentFix on hand-written calls and reads back the change it appends. A row holds
// the arguments, then what the change must hold; the first test builds each row without and with
// logging, the second checks the order of two calls on one list. When just one half is named, the
// other is switched on with its data emptied if it is optional, and stays off with its data kept
// if it is not. With neither half named both stay off and the data is kept.
struct Call {
    const char* name;
    bool condition, profileOptional, profile, conditionOptional, last;
    // Whether the call passes a colour space or nullptr. This is the only argument in which the
    // two "neither" rows differ, and it alone decides whether profile data is there afterwards.
    bool giveSpace;
    // What the change holds afterwards.
    bool useCondition, useICC, texts, space;
};

// The texts given name FOGRA39; "texts" says whether the change still holds them.
const Call kCalls[] = {
    {"condition only, profile optional", true, true, false, true, false, true, true, true, true, false},
    {"condition only, profile not optional", true, false, false, true, false, true, true, false, true, true},
    {"profile only, condition optional", false, true, true, true, false, true, true, true, false, true},
    {"profile only, condition not optional", false, true, true, false, false, true, false, true, true, true},
    {"both named", true, true, true, true, true, true, true, true, true, true},
    {"neither", false, true, false, true, false, false, false, false, true, false},
    {"neither, space given", false, true, false, true, false, true, false, false, true, true},
};

TEST(LegacyOutputIntentFix, FillsTheMissingHalfAsTheOptionalFlagsSay) {
    const std::string data = SRGBProfileBytes();
    // Held here through both loops, because the calls below get only the raw pointer from
    // space.get().
    std::shared_ptr<GOColorSpaceResource> space = GOColorSupport::CreateGOICCSpace(GBuffer(data.data(), data.size()));
    ASSERT_TRUE(space);
    for (const Call& c : kCalls) {
        SCOPED_TRACE(c.name);
        for (bool logging : {false, true}) {
            // A fresh list for each call, so the count must be 1 and the change sits at index 0.
            GpetVisitorList list;
            AddOutputIntentFix(list, GOPDFXSupport::kPDFX3_2002, c.condition, c.profileOptional, c.profile,
                               c.conditionOptional, c.last, GString("FOGRA39"), GString("http://www.color.org"),
                               GString("CMYK"), c.giveSpace ? space.get() : nullptr, logging);
            ASSERT_EQ(VisitorListGetCount(list), 1);
            auto* change = dynamic_cast<GOVChangePDFXOutputIntent*>(VisitorListGetVisitors(list)[0]);
            ASSERT_NE(change, nullptr);
            // The version constant passed above reads back as the number 1, whatever the flags of
            // the row.
            EXPECT_EQ(change->GetPDFXVersion(), 1);
            EXPECT_EQ(change->GetUseCondition(), c.useCondition);
            EXPECT_EQ(change->GetUseICC(), c.useICC);
            EXPECT_EQ(change->GetLastFlag(), c.last);
            EXPECT_EQ(change->GetIdentifier().GetUTF8(), c.texts ? "FOGRA39" : "");
            EXPECT_EQ(change->GetRegistry().GetUTF8(), c.texts ? "http://www.color.org" : "");
            EXPECT_EQ(change->GetColorSpace().GetUTF8(), c.texts ? "CMYK" : "");
            EXPECT_EQ(!change->GetProfileData().IsEmpty(), c.space);
            EXPECT_TRUE(change->GetExtraSubtypes().IsEmpty());
            EXPECT_EQ(change->GetLogging(), logging);
        }
    }
}

TEST(LegacyOutputIntentFix, AppendsBehindWhatTheListHolds) {
    GpetVisitorList list;
    // The identifier "A" marks this call, so the checks below can tell which change stands first.
    AddOutputIntentFix(list, GOPDFXSupport::kPDFX4, true, true, false, true, false, GString("A"), GString(), GString(),
                       nullptr, false);
    AddOutputIntentFix(list, GOPDFXSupport::kPDFAPart2Rules, false, true, true, true, true, GString(), GString(),
                       GString(), nullptr, true);
    ASSERT_EQ(VisitorListGetCount(list), 2);
    auto* first = dynamic_cast<GOVChangePDFXOutputIntent*>(VisitorListGetVisitors(list)[0]);
    auto* second = dynamic_cast<GOVChangePDFXOutputIntent*>(VisitorListGetVisitors(list)[1]);
    ASSERT_TRUE(first && second);
    // kPDFX4 reads back as 4 and kPDFAPart2Rules as 7, so a swapped order would fail here.
    EXPECT_EQ(first->GetPDFXVersion(), 4);
    EXPECT_EQ(first->GetIdentifier().GetUTF8(), "A");
    EXPECT_EQ(second->GetPDFXVersion(), 7);
    EXPECT_TRUE(second->GetLastFlag());
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
