// The object-stream, layer, N-channel, page-edge and default-colour builders of version-2
// profiles.
#include <gtest/gtest.h>

#include "GmProfile.h"
#include "GpetSmallCategoryBuilders.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"
#include "LegacyBuilderDump.h"
#include "ParamCaseName.h"

namespace {
namespace TARVEX_UNITY_ID {

using SmallCategoryCase = LegacyBuilderCase;

// The builders in the driver's order (their categories are the driver's business).
void RunSmallCategoryBuilders(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    // Order shows only among builders that append to the same list. Checks and fixes are dumped
    // apart, so a builder that takes only fixes can't shift the expected checks.
    AddPageEdgeFixes(fixes, profile);
    AddPageEdgeChecks(checks, profile);
    AddNChannelRemovalFix(fixes, profile);
    AddDefaultColorSpaceCheck(checks, profile);
    AddNChannelCheck(checks, profile);
    // This builder gets both lists because its fix depends on its check: 33103 alone yields
    // nothing, 33002 with 33103 yields both, and adding 2000=1 leaves only the check.
    AddObjectStreamVisitors(checks, fixes, profile);
    AddOptionalContentCheck(checks, profile);
}

// The check and the fix carry the same settings, so both expectations append this text to their
// visitor name, hence the leading space. The sides get different values so that a swap would show:
// 38021 to 38024 hold 0.1 to 0.4 for left, right, top and bottom, and 38027 to 38030 hold 1 to 4
// in the same order.
const char* const kPageEdgeArt =
    " BleedBottom=4 BleedLeft=1 BleedOnly=1 BleedRight=2 BleedSameOnAllSides=0 BleedTop=3 BoxType=5"
    " NearBottom=0.4 NearLeft=0.1 NearRight=0.2 NearSameOnAllSides=1 NearTop=0.3";

// Stands where the other groups have Op1: the default-colour check applies behind this selection.
const char* const kAllICCBased =
    "GOVSelectByColorSpace FillICCSpace=-1 FillType=6 ImageICCSpace=-1 ImageType=6 StrokeICCSpace=-1 StrokeType=6";

// The default-colour rows merge two sources, 1008 with 11003 and 1010 with 35001. One strict
// source is enough for L3, as 11103=1 beside 35002=0 shows. Sign-off needs both: 100040 with
// 100151 gives S1, but 100151 gives S0 when only the second source is active. For scaling, a
// missing 34202 means KeepSize=1 and the value 2 means KeepSize=0.
const SmallCategoryCase kSmallCategoryCases[] = {
    {"NothingOn", {{33103, "1"}, {34200, "1"}, {34201, "1"}, {38033, "1"}}, {}, {}},
    {"ObjectStreamRemovalNeedsTheCheck", {{33103, "1"}}, {}, {}},
    {"ObjectStreamCheckFixesOff",
     {{2000, "1"}, {33002, "1"}, {33103, "1"}},
     {"Op1", "GOVCheckComprObjStreams ReportMissing=0 L2 S0"},
     {}},
    {"ObjectStreamRemovedAndChecked",
     {{2001, "1"}, {33002, "1"}, {33103, "1"}, {33101, "1"}},
     {"Op1", "GOVCheckComprObjStreams ReportMissing=0 L3 S0"},
     {"Op1", "GOVRemoveComprObjStreams log1"}},
    {"OptionalContent",
     {{33003, "1"}, {100147, "1"}},
     {"Op1", "GOVCheckOptionalContent OnlyHidden=0 Requirements=0 L2 S1"},
     {}},
    {"NChannelRemovalNeedsTheCheck", {{34200, "1"}}, {}, {}},
    {"NChannelCheckedAndRemoved",
     {{34002, "1"}, {34200, "1"}},
     {"Op1",
      "GOVCheckColorType ColorKind=15 IncludeImages=1 PaintedOnly=1 Scope=2 SpecialColorRangeIncludesICC=0 L2 S0"},
     {"Op1", "GOVChangeRemoveNChannel {1=6} log0"}},
    {"ScalingKeepsSizeWhen34202IsZero",
     {{34003, "1"}, {34201, "1"}},
     {"Op1", "GOVCheckScalingFactor L2 S0"},
     {"Op1", "GOVRemoveScalingFactor KeepSize=1 log0"}},
    {"ScalingWithoutKeepingSize",
     {{34003, "1"}, {34201, "1"}, {34202, "2"}},
     {"Op1", "GOVCheckScalingFactor L2 S0"},
     {"Op1", "GOVRemoveScalingFactor KeepSize=0 log0"}},
    {"PageEdgeArtBox",
     {{38020, "1"},
      {38033, "1"},
      {38021, "0.1"},
      {38022, "0.2"},
      {38023, "0.3"},
      {38024, "0.4"},
      {38025, "1"},
      {38026, "1"},
      {38027, "1"},
      {38028, "2"},
      {38029, "3"},
      {38030, "4"},
      {38031, "0"},
      {38034, "1"},
      {38032, "1"}},
     {"Op1", std::string("GOVCheckCloseToPageEdge") + kPageEdgeArt + " L3 S0"},
     {"Op1", std::string("GOVChangeCloseToPageEdge") + kPageEdgeArt + " log0"}},
    {"PageEdgeFixesOffOnlyChecks",
     {{2000, "1"}, {38020, "1"}, {38033, "1"}, {38026, "2"}, {34003, "1"}, {34201, "1"}},
     {"Op1", "GOVCheckScalingFactor L2 S0", "Op1",
      "GOVCheckCloseToPageEdge BleedBottom=0 BleedLeft=0 BleedOnly=0 BleedRight=0 BleedSameOnAllSides=0 BleedTop=0"
      " BoxType=4 NearBottom=0 NearLeft=0 NearRight=0 NearSameOnAllSides=0 NearTop=0 L2 S0"},
     {}},
    // Default colour spaces: one check for the device-colour and ICC-tag checks.
    {"DefaultColorsNeitherActive", {{11003, "1"}, {35001, "1"}}, {}, {}},
    {"DefaultColorsStricterLevel",
     {{1008, "1"}, {11003, "1"}, {11103, "1"}, {100040, "1"}, {1010, "1"}, {35001, "1"}, {35002, "0"}},
     {kAllICCBased, "GOVCheckDefaultColors Version=0 L3 S0"},
     {}},
    {"DefaultColorsSignOffWhenBothAllow",
     {{1008, "1"}, {11003, "1"}, {100040, "1"}, {1010, "1"}, {35001, "1"}, {100151, "1"}},
     {kAllICCBased, "GOVCheckDefaultColors Version=0 L2 S1"},
     {}},
    {"DefaultColorsOnlyTagCheckNoSignOff",
     {{1010, "1"}, {35001, "1"}, {100151, "1"}},
     {kAllICCBased, "GOVCheckDefaultColors Version=0 L2 S0"},
     {}},
    {"DefaultColorsLevelNeither", {{1008, "1"}, {11003, "1"}, {11103, "2"}}, {}, {}},
};

// Rows give a name, the keys, the expected checks and the expected fixes; unlike the security
// table they have no column for validity.
LEGACY_BUILDER_TABLE_TEST(SmallCategoryBuilders, kSmallCategoryCases, RunSmallCategoryBuilders);

}  // namespace TARVEX_UNITY_ID
}  // namespace
