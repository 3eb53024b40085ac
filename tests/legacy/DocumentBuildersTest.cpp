// The document and document-information builders of version-2 profiles.
#include <gtest/gtest.h>

#include "GmProfile.h"
#include "GpetDocumentBuilders.h"
#include "GpetDocumentInfoBuilders.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"
#include "LegacyBuilderDump.h"
#include "ParamCaseName.h"

namespace {
namespace TARVEX_UNITY_ID {

using DocumentCase = LegacyBuilderCase;

// The builders of both categories in the driver's order.
void RunDocumentBuilders(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    // The order of these calls is part of what the table tests, because the dumped lists are
    // compared element by element: swapping two calls breaks a row that switches both on. The PDF
    // version visitors use different operator numbers in the two lists. In
    // VersionTwoConditionsFixed the checks carry Operator 4 and 1, while the fix selects the same
    // versions 3 and 14 with Operator 3 and 5, joined by Op3.
    AddPDFVersionVisitors(checks, fixes, profile);
    AddCompressionVisitors(checks, fixes, profile);
    // When compression is fixed too, the data format's selection and change follow the compression
    // fix without a second Op1. Key 3009 picks the pair: "1" gives DataFormat=1 with Encoding=111,
    // "0" gives DataFormat=2 with Encoding=112. As a check alone, "1" looks for the opposite,
    // DataFormat=2.
    AddDataFormatVisitors(checks, fixes, profile);
    // This check, the damaged-document check and the PostScript 3 check receive no fix list, so
    // they can only report.
    AddFastWebViewCheck(checks, profile);
    AddDamagedDocumentCheck(checks, profile);
    // The check looks for the binding that is not wanted and the fix sets the wanted one: key 3013
    // = "1" gives Binding=2 in the check but Binding=1 in the change. With the fix on, no check is
    // appended.
    AddBindingVisitors(checks, fixes, profile);
    // Keys 3015, 3016 and 3017 select Flag 1, 3 and 2, one visitor for each value that is on. The
    // target in key 3204 has its own mapping: "1" sets Flag=3 and "2" sets Flag=2. A target of "3"
    // makes the profile invalid and drops the fix, but the check stays.
    AddTrappedFlagVisitors(checks, fixes, profile);
    AddPostScript3Check(checks, profile);
    // The InfoType numbers run from 1 to 6 in the order of these six calls, but ChangeCode is
    // numbered differently: title 1, keywords 5, creator 4, producer 0. An active title fix
    // replaces the check, and the compare mode shifts with it: the same key 4001 = "1" reads
    // Operation=4 in the check and Operation=5 in the selection.
    AddTitleInfoVisitors(checks, fixes, profile);
    AddSubjectInfoVisitors(checks, fixes, profile);
    AddAuthorInfoVisitors(checks, fixes, profile);
    AddKeywordsInfoVisitors(checks, fixes, profile);
    // Unlike the title, the producer keeps its check beside the fix. The fix ignores the text to
    // compare: it selects with Operation=3 and an empty text, then writes 'Unknown'.
    AddProducerInfoVisitors(checks, fixes, profile);
    AddCreatorInfoVisitors(checks, fixes, profile);
    AddDocumentDatesVisitors(checks, fixes, profile);
}

// Each row holds its name, the profile keys, the expected checks, the expected fixes and whether
// the profile stays valid. An invalid value does not empty the lists: key 3009 = "4" still yields
// a check with DataFormat=1, and only the last field turns false. NothingOn sets fix keys without
// their category switches and expects both lists empty.
const DocumentCase kDocumentCases[] = {
    {"NothingOn", {{3203, "1"}, {31208, "1"}, {3200, "1"}, {4200, "1"}}, {}, {}, true},
    // PDF version.
    {"VersionSecondFamily",
     {{3000, "1"}, {3001, "1"}, {3003, "4"}, {3002, "0"}},
     {"Op1", "GOVCheckPDFVersion Operator=5 Version=11 L2 S0"},
     {},
     true},
    {"VersionFirstFamily",
     {{3000, "1"}, {3001, "2"}, {3003, "4"}, {3002, "0"}},
     {"Op1", "GOVCheckPDFVersion Operator=5 Version=12 L2 S0"},
     {},
     true},
    {"VersionTwoConditionsFixed",
     {{3000, "1"},
      {3003, "1"},
      {3002, "2"},
      {3004, "1"},
      {3006, "9"},
      {3005, "7"},
      {31208, "1"},
      {31209, "1"},
      {2001, "1"}},
     {"Op1", "GOVCheckPDFVersion Operator=4 Version=3 L2 S0", "GOVCheckPDFVersion Operator=1 Version=14 L2 S0"},
     {"GOVSelectByPDFVersion Operator=3 Version=3", "GOVSelectByPDFVersion Operator=5 Version=14", "Op3",
      "GOVChangePDFVersion Major=1 Minor=3 log1"},
     true},
    {"VersionFixesOff",
     {{2000, "1"}, {3000, "1"}, {31208, "1"}},
     {"Op1", "GOVCheckPDFVersion Operator=5 Version=2 L2 S0"},
     {},
     true},
    // Compression and data format.
    {"CompressionWithoutDataFormat",
     {{3007, "1"}, {3200, "1"}, {3201, "1"}, {3009, "1"}},
     {"Op1", "GOVCheckModernCompression ReportUncompressed=0 L2 S0"},
     {"Op1", "GOVCompressStreams CompressUncompressed=0 EncodeASCII=0 KeepASCII=1 KeepFlate=1 log0"},
     true},
    {"CompressionKeepsTheASCIIFormatFixed",
     {{3007, "1"}, {35000, "1"}, {3200, "1"}, {3008, "1"}, {3201, "1"}, {3009, "1"}},
     {"Op1", "GOVCheckModernCompression ReportUncompressed=1 L2 S0"},
     {"Op1", "GOVCompressStreams CompressUncompressed=1 EncodeASCII=1 KeepASCII=1 KeepFlate=1 log0",
      "GOVSelectByDocDataFormat DataFormat=1", "GOVChangeDocumentEncoding Encoding=111 log0"},
     true},
    {"CompressionBinaryFormatFixed",
     {{3007, "1"}, {3200, "1"}, {3008, "1"}, {3201, "1"}, {3009, "0"}},
     {"Op1", "GOVCheckModernCompression ReportUncompressed=0 L2 S0"},
     {"Op1", "GOVCompressStreams CompressUncompressed=0 EncodeASCII=0 KeepASCII=0 KeepFlate=0 log0",
      "GOVSelectByDocDataFormat DataFormat=2", "GOVChangeDocumentEncoding Encoding=112 log0"},
     true},
    {"DataFormatChecked",
     {{3008, "1"}, {3009, "1"}, {3102, "1"}},
     {"Op1", "GOVCheckDocDataFormat DataFormat=2 L3 S0"},
     {},
     true},
    {"DataFormatInvalidStillChecked",
     {{3008, "1"}, {3009, "4"}},
     {"Op1", "GOVCheckDocDataFormat DataFormat=1 L2 S0"},
     {},
     false},
    // Flags and binding.
    {"FastWebViewDamagedPostScript3",
     {{3010, "1"}, {3011, "1"}, {3018, "1"}, {100007, "1"}},
     {"Op1", "GOVCheckDocumentFlags Flag=2 ReportPresent=1 L2 S0", "Op1",
      "GOVCheckDocumentFlags Flag=1 ReportPresent=1 L2 S0", "Op1", "GOVCheckDocNeedsPostScript3 L2 S1"},
     {},
     true},
    {"BindingRightChecked", {{3012, "1"}, {3013, "1"}}, {"Op1", "GOVCheckBinding Binding=2 L2 S0"}, {}, true},
    {"BindingFixSetsTheOther",
     {{3012, "1"}, {3013, "1"}, {3202, "1"}},
     {},
     {"Op1", "GOVChangeBinding Binding=1 log0"},
     true},
    {"BindingUnknownCodeIsLeft", {{3012, "1"}, {3013, "5"}}, {"Op1", "GOVCheckBinding Binding=1 L2 S0"}, {}, true},
    // Trapped key.
    {"TrappedTwoValuesFixed",
     {{3014, "1"}, {3015, "1"}, {3017, "1"}, {3203, "1"}, {3204, "1"}},
     {"Op1", "GOVCheckTrappedFlag Flag=1 Location=0 L2 S0", "GOVCheckTrappedFlag Flag=2 Location=0 L2 S0"},
     {"Op1", "GOVSelectByTrappedFlag Flag=1 Location=0", "GOVSelectByTrappedFlag Flag=2 Location=0", "Op3",
      "GOVChangeTrappedFlag Flag=3 OnlyWhenUnknown=0 log0"},
     true},
    {"TrappedFixWithoutValues",
     {{3014, "1"}, {3203, "1"}, {3204, "2"}},
     {},
     {"Op1", "GOVChangeTrappedFlag Flag=2 OnlyWhenUnknown=0 log0"},
     true},
    {"TrappedInvalidTargetChecksOnly",
     {{3014, "1"}, {3016, "1"}, {3203, "1"}, {3204, "3"}},
     {"Op1", "GOVCheckTrappedFlag Flag=3 Location=0 L2 S0"},
     {},
     false},
    {"TrappedOffFixIgnored", {{3016, "1"}, {3203, "1"}}, {}, {}, true},
    // Document information.
    {"TitleFixed",
     {{4000, "1"}, {4001, "1"}, {4002, "Draft"}, {4200, "1"}, {4201, "Final"}},
     {},
     {"Op1", "GOVSelectByDocInfo IgnoreCase=0 InfoType=1 Location=0 Missing=0 Operation=5 Text='Draft'",
      "GOVChangeDocumentInfo ChangeCode=1 Missing=0 Value='Final' log0"},
     true},
    {"TitleFixesOffChecked",
     {{2000, "1"}, {4000, "1"}, {4001, "1"}, {4002, "Draft"}, {4200, "1"}, {4201, "Final"}},
     {"Op1", "GOVCheckInfoString IgnoreCase=0 InfoType=1 Location=0 Missing=0 Operation=4 Text='Draft' L2 S0"},
     {},
     true},
    {"KeywordsAndCreatorChangeFields",
     {{4009, "1"}, {4206, "1"}, {4207, "k"}, {4015, "1"}, {4209, "1"}, {4210, "c"}},
     {},
     {"Op1", "GOVSelectByDocInfo IgnoreCase=0 InfoType=4 Location=0 Missing=0 Operation=4 Text=''",
      "GOVChangeDocumentInfo ChangeCode=5 Missing=0 Value='k' log0", "Op1",
      "GOVSelectByDocInfo IgnoreCase=0 InfoType=6 Location=0 Missing=0 Operation=4 Text=''",
      "GOVChangeDocumentInfo ChangeCode=4 Missing=0 Value='c' log0"},
     true},
    {"ProducerFixedAndChecked",
     {{4012, "1"}, {4013, "1"}, {4014, "Writer"}, {4208, "1"}, {4104, "1"}},
     {"Op1", "GOVCheckInfoString IgnoreCase=0 InfoType=5 Location=0 Missing=0 Operation=4 Text='Writer' L3 S0"},
     {"Op1", "GOVSelectByDocInfo IgnoreCase=0 InfoType=5 Location=0 Missing=0 Operation=3 Text=''",
      "GOVChangeDocumentInfo ChangeCode=0 Missing=0 Value='Unknown' log0"},
     true},
    {"SubjectInvalidCompareMode",
     {{4003, "1"}, {4004, "2"}, {4005, "s"}},
     {"Op1", "GOVCheckInfoString IgnoreCase=0 InfoType=2 Location=0 Missing=0 Operation=3 Text='s' L2 S0"},
     {},
     false},
    {"AuthorChecked",
     {{4006, "1"}, {4008, "me"}},
     {"Op1", "GOVCheckInfoString IgnoreCase=0 InfoType=3 Location=0 Missing=0 Operation=3 Text='me' L2 S0"},
     {},
     true},
    {"DatesFixedNoCheck", {{4018, "1"}, {4211, "1"}}, {}, {"Op1", "GOVChangeDocumentDates log0"}, true},
    {"DatesChecked", {{4018, "1"}}, {"Op1", "GOVCheckDocumentDates Location=0 L2 S0"}, {}, true},
};

// Every row runs through all fifteen builders, so it also proves that the builders whose keys are
// absent append nothing.
LEGACY_BUILDER_TABLE_TEST(DocumentBuilders, kDocumentCases, RunDocumentBuilders);

// With fixes off nothing reaches the fix list, whatever fix keys are set.
TEST(DocumentBuildersFixesOff, NoFixListVisitors) {
    // The setup of RunLegacyBuilders is repeated here because that helper returns only text, and
    // this test needs the visitors themselves to ask for their type. Validity is not examined, and
    // the helper resets LegacyProfileValid before each of its own runs, so nothing carries over to
    // the table rows.
    GmProfile profile;
    profile.SetVersion(2, 15);
    PutLegacyKeys(profile, {{2000, "1"}});
    // The list mixes the category switches with the keys that would turn their fixes on. Key 3015
    // is neither: it names one Trapped value, without which the Trapped category would have
    // nothing to check.
    for (long key : {3000L, 3007L, 3008L, 3012L, 3014L, 3015L, 3200L, 3201L, 3202L, 3203L, 31208L, 4000L, 4003L,
                     4006L, 4009L, 4012L, 4015L, 4018L, 4200L, 4202L, 4204L, 4206L, 4208L, 4209L,  4211L})
        profile.Put(key, GString("1"));
    GpetVisitorList checks, fixes;
    RunDocumentBuilders(checks, fixes, profile);
    // The count covers selection operators as well as changes, so even a lone Op1 left in the fix
    // list fails here.
    EXPECT_EQ(VisitorListGetCount(fixes), 0);
    // Version, compression, data format, binding, Trapped, six info fields and dates.
    long checkVisitors = 0;
    // The check list also holds the operators that open each group, such as Op1, so its plain size
    // would exceed the number of checks.
    for (GOVisitorBase* v : VisitorListGetVisitors(checks))
        if (v->GetType() == GOVisitorBase::kCheck) ++checkVisitors;
    // Each of the twelve switches set above yields one check: five document categories, six info
    // fields and the dates. A second Trapped value, such as key 3017, would make it 13, and keys
    // 3010, 3011 and 3018 are left unset, so their checks add nothing.
    EXPECT_EQ(checkVisitors, 12);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
