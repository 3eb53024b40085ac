// The whole visitor table of version-2 fixture profiles (factory defaults with categories
// and checks turned on), written by hand from the builders' rows, in the driver's order:
// fix list, check list, then the inform visitors.
#include <gtest/gtest.h>

#include "GOVTable.h"
#include "GmProfile.h"
#include "GpetLegacyMigration.h"
#include "GpetLegacyProfiles.h"
#include "GpetVersion2Driver.h"
#include "LegacyBuilderDump.h"

namespace {
namespace TARVEX_UNITY_ID {

// Factory defaults with the categories of these builders on and a set of their checks.
void MakeGoldenFixture(GmProfile& profile, bool fixes) {
    profile.SetVersion(2, 0);
    SetVersion2FactoryDefaults(profile);
    for (long category : {1000L, 1001L, 1002L, 1019L, 1020L, 1028L, 1029L, 1030L, 1031L, 1032L, 1033L})
        profile.Put(category, GString("1"));
    for (long check : {3000L, 3007L, 3014L, 3016L, 4012L, 5000L, 5004L, 5005L, 22000L, 22002L, 22009L, 23000L, 23005L,
                       31000L, 31003L, 33002L, 33003L, 34002L, 34003L})
        profile.Put(check, GString("1"));
    profile.Put(2000, GString(fixes ? "0" : "1"));
    if (fixes)
        for (long fix : {31208L, 3200L, 3203L, 4208L, 22202L, 23200L, 33103L, 34201L, 30200L, 30205L})
            profile.Put(fix, GString("1"));
}

// The check list of both fixtures and the inform visitors behind it. Levels: every error key
// of the defaults holds 0 or is missing (warning); no sign-off key is set.
const LegacyDump kGoldenChecksAndInforms = {
    // page edge (1033): scaling
    "Op1",
    "GOVCheckScalingFactor L2 S0",
    // text (1019): small text, small text on two plates, invisible text
    "Op1",
    "GOVCheckTextPointSize Mode=1 Plates=-1 Size=5 L2 S0",
    "Op1",
    "GOVSelectNumOfColorPlates Operator=5 Plates=2 {11=5 12=2 13=true 14=true}",
    "GOVCheckTextPointSize Mode=3 Plates=2 Size=8 L2 S0",
    "GOVSelectType(Text)",
    "GOVCheckInvisible L2 S0",
    // line art (1020): width 0.14, paths of more than 1000 points
    "GOVSelectLineWidth Operator=1 Width=0.14",
    "GOVCheckLineWidth Operator=1 Width=0.14 L2 S0",
    "Op1",
    "GOVCheckPathLength Limit=1000 L2 S0",
    // N-channel (1032)
    "Op1",
    "GOVCheckColorType ColorKind=15 IncludeImages=1 PaintedOnly=1 Scope=2 SpecialColorRangeIncludesICC=0 L2 S0",
    // document (1000): version 1.3 of the second family, compression, Trapped Unknown
    "Op1",
    "GOVCheckPDFVersion Operator=3 Version=7 L2 S0",
    "Op1",
    "GOVCheckModernCompression ReportUncompressed=0 L2 S0",
    "Op1",
    "GOVCheckTrappedFlag Flag=3 Location=0 L2 S0",
    // PDF/X basics (1028): PostScript; the version key gathered behind its own selection
    "Op1",
    "GOVCheckPS L2 S0",
    "Op1",
    "GOVCheckPDFXVersionKey PDFXVersion=0 L2 S0",
    // information (1001): Producer
    "Op1",
    "GOVCheckInfoString IgnoreCase=0 InfoType=5 Location=0 Missing=0 Operation=3 Text='PDFWriter' L2 S0",
    // security (1002): any encryption, printing allowed
    "Op1",
    "GOVCheckDocEncryption AnyEncryption=1 Kind=0 L2 S0",
    "Op1",
    "GOVCheckDocPermissions Permission=1 ReportDenied=1 L2 S0",
    // object streams (1030), layers (1031)
    "Op1",
    "GOVCheckComprObjStreams ReportMissing=0 L2 S0",
    "Op1",
    "GOVCheckOptionalContent OnlyHidden=0 Requirements=0 L2 S0",
    // the inform visitors
    "Op1",
    "GOVInformPages",
    "GOVInformFilterFormatCompr",
    "GOVInformFonts",
    "GOVInformColors",
    "GOVInformImages",
    "GOVInformOPI",
    "GOVInformPageBoxes",
    "GOVInformOutputIntent",
};

// The fix list with fixes on: page edge, invisible text (early), line width, PDF version
// (the selection takes the inverted operator), compression, Trapped, PDF/X PostScript
// removal and version key, Producer, object streams.
const LegacyDump kGoldenFixes = {
    "Op1",
    "GOVRemoveScalingFactor KeepSize=1 log1",
    "GOVSelectType(Text)",
    "GOVRemoveInvisible log1",
    "GOVSelectLineWidth Operator=1 Width=0.14",
    "GOVChangeLineWidth Width=0.14 log1",
    "GOVSelectByPDFVersion Operator=4 Version=7",
    "GOVChangePDFVersion Major=1 Minor=3 log1",
    "Op1",
    "GOVCompressStreams CompressUncompressed=0 EncodeASCII=0 KeepASCII=1 KeepFlate=1 log1",
    "Op1",
    "GOVSelectByTrappedFlag Flag=3 Location=0",
    "GOVChangeTrappedFlag Flag=3 OnlyWhenUnknown=0 log1",
    "GOVSelectType(PSXObject|InlinePS)",
    "GOVDefaultRemove {1=false} log1",
    "Op1",
    "GOVChangePDFXVersionKey PDFXVersion=0 log1",
    "Op1",
    "GOVSelectByDocInfo IgnoreCase=0 InfoType=5 Location=0 Missing=0 Operation=3 Text=''",
    "GOVChangeDocumentInfo ChangeCode=0 Missing=0 Value='Unknown' log1",
    "Op1",
    "GOVRemoveComprObjStreams log1",
};

TEST(Version2Golden, DefaultsWithChecksReportOnly) {
    GmProfile profile;
    MakeGoldenFixture(profile, false);
    GOVTable table;
    EXPECT_EQ(BuildLegacyVisitorTable(table, &profile), 0);
    EXPECT_EQ(DumpLegacyVisitors(table), kGoldenChecksAndInforms);
}

TEST(Version2Golden, DefaultsWithChecksAndFixes) {
    GmProfile profile;
    MakeGoldenFixture(profile, true);
    GOVTable table;
    EXPECT_EQ(BuildLegacyVisitorTable(table, &profile), 0);
    LegacyDump expected = kGoldenFixes;
    expected.insert(expected.end(), kGoldenChecksAndInforms.begin(), kGoldenChecksAndInforms.end());
    EXPECT_EQ(DumpLegacyVisitors(table), expected);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
