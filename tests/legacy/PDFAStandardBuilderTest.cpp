// The PDF/A section of version-2 profiles: the visitor lists it compiles, written by hand
// from the section's rows, and what its keys change.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "GOVTable.h"
#include "GmProfile.h"
#include "GpetPDFAStandardBuilder.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"
#include "PDFAVisitorText.h"

namespace {
namespace TARVEX_UNITY_ID {

using Texts = std::vector<std::string>;

// The rows of the groups one after another.
Texts Joined(std::initializer_list<Texts> groups) {
    Texts all;
    for (const Texts& group : groups) all.insert(all.end(), group.begin(), group.end());
    return all;
}

struct PDFALists {
    GpetVisitorList checks, fixes, finalFixes, finalChecks;
};

void Put(GmProfile& profile, long key, const char* value) {
    profile.Put(key, GString(value));
}

// A version-2 profile with the PDF/A section on, errors as errors, the version given.
void PDFAProfile(GmProfile& profile, const char* version, bool fixes) {
    profile.SetVersion(2, 15);
    Put(profile, 1035, "1");
    Put(profile, 40200, "1");
    Put(profile, 40201, "1");
    Put(profile, 40202, version);
    if (fixes) Put(profile, 40203, "1");
}

void Build(GmProfile& profile, PDFALists& lists) {
    BuildPDFAVisitors(lists.checks, lists.fixes, lists.finalFixes, lists.finalChecks, profile);
}

// The rows that several of the lists below share, group by group.
// Document checks and the image-alternates check; the object-stream check under PDF/A-1
// only (PDF/A-2 allows compressed object streams).
const Texts kDocumentChecks = {"SelectOperator(1)",
                               "CheckSeparatedPage W3 st",
                               "CheckDocumentFlags(1,true) W3 st",
                               "CheckComprObjStreams(false) W3 st",
                               "CheckScalingFactor W3 st",
                               "CheckImageAlternates(false) W3 st"};
const Texts kPart2DocumentChecks = {"SelectOperator(1)", "CheckSeparatedPage W3 st", "CheckDocumentFlags(1,true) W3 st",
                                    "CheckScalingFactor W3 st", "CheckImageAlternates(false) W3 st"};
// ICC-based colour compared with the output intent, then bits per channel.
const Texts kICCDiffChecks = {"SelectByOutputIntentCS(4)", "CheckICCDiffOutputIntent(true,true) W3 st",
                              "SelectOperator(1)", "CheckBitsPerChannel(16) W3 st"};
// Glyph widths, embedding and missing characters.
const Texts kFontEmbeddingChecks = {
    "CheckFontWidths W3 st",    "SelectFontEmbedded(false)",           "CheckFontEmbedded(true,false,false) W3 st",
    "SelectFontEmbedded(true)", "CheckMissingCharacters(false,false) W3 st", "SelectOperator(1)"};
// CMaps, CIDToGIDMaps and glyph sets (between the encoding and ToUnicode checks).
// (the CMap and glyph-set checks judge by the section's PDF/A version)
Texts FontMapChecks(long v) {
    const std::string V = std::to_string(v);
    return {"CheckType0CMap(1," + V + ") W3 st", "CheckType2CIDToGIDMap W3 st", "CheckGlyphSet(" + V + ") W3 st"};
}
const Texts kExternalStreamChecks = {"CheckExternalStreams W3 st", "CheckReferenceXObjects W3 st"};
// Presence, well-formedness, type and deprecated attributes of the XMP metadata.
const Texts kXMPChecks = {"CheckMetadataPresent W3 st", "CheckMetadataWellFormed W3 st", "CheckMetadataType(false) W3 st",
                          "CheckDeprecatedXMPAttr W3 st"};
const Texts kSecurityChecks = {"SelectOperator(1)", "CheckDocEncryption(0,(),true) W3 st"};
// The annotations in the page of every box (after the annotation-type check) and their flags.
// Every annotation is selected; a popup without /F is exempt from the print flag under
// PDF/A-2 only.
Texts AnnotationFlagChecks(bool part1) {
    return {"SelectAnnotation(1342177279)",
            "SelectPages(3,1,3)",
            "SelectOperator(3)",
            std::string("CheckAnnotFlags(4,true,") + (part1 ? "false" : "true") + ") W3 st",
            "CheckAnnotFlags(2,false,true) W3 st",
            "CheckAnnotFlags(1,false,true) W3 st",
            "CheckAnnotFlags(32,false,true) W3 st"};
}
// The bytes of the header, PostScript, unknown objects and garbage before the header.
// (and, after the unknown-object check, the content-stream rules of the PDF/A version)
Texts HeaderChecks(long v) {
    return {"CheckHighASCIIBytesInHeader W3 st", "CheckPS W3 st", "CheckUnknown W3 st",
            "CheckPDFAContentRules(" + std::to_string(v) + ") W3 st", "CheckHeaderGarbage W3 st"};
}

// The check list of PDF/A-1b (parent rules 6) with the fixes off, row by row.
const Texts kPart1ChecksFixesOff = Joined({
    {"SetReportContext(4310263)"},
    kDocumentChecks,
    // colour
    {"CheckPDFXOutputIntent(6,false,false,(),(),(),()) W3 st", "CheckNChannel W3 st", "CheckDefaultColors(6) W3 st",
     "CheckICCProfileVersion(4,-1,-1,false) W3 st"},
    kICCDiffChecks,
    // fonts
    {"CheckOpenTypeEmbedded(false) W3 st"},
    kFontEmbeddingChecks,
    {"CheckFontEncoding(1) W3 st"},
    FontMapChecks(1),
    {"CheckFontToUnicode(1) W3 st"},
    // external content
    {"SelectOperator(1)", "CheckOPIType(0) W3 st"},
    kExternalStreamChecks,
    {"CheckFileSpecs(0,0) W3 st", "CheckNameTree((EmbeddedFiles)) W3 st"},
    // compression
    {"SelectOperator(1)", "SelectOperator(1)", "CheckPDFXStreamFilters(6) W3 st", "CheckImageFilters(288,false) W3 st"},
    // metadata: the version-key check takes no shared status
    kXMPChecks,
    {"CheckMetadataConsistent(true,1,false,true) W3 st", "CheckPDFAXMPSchemas(6) W3 st", "CheckFontMetadata W3 st",
     "CheckMetadataFilter(false) W3 st", "CheckPDFX4XMPPrefixes W3 st", "CheckPDFAVersionKey(1) W3", "CheckDocumentID W3 st"},
    // rendering
    {"CheckTransfer(3) W3 st", "CheckRenderingIntent(5241856,(),6973) W3 st",
     "CheckTransparency(false,false,false) W3 st", "CheckImageInterpolate(false) W3 st"},
    kSecurityChecks,
    // interactive content
    {"CheckAnnotationType(1303585160) W3 st"},
    AnnotationFlagChecks(true),
    {"CheckAppearances(1) W3 st", "SelectOperator(1)", "SelectOperator(1)", "CheckActions([ 1 2 4 5 9 14 ]) W3 st",
     "CheckAdditionalActions(1) W3 st", "CheckJavascript W3 st", "CheckOptionalContent(false,3) W3 st"},
    // file structure
    HeaderChecks(1),
    {"CheckTrailingGarbage W3 st", "CheckPDFAFileStructure(1) W3 st", "ResetReportContext"},
});

// The check list of PDF/A-2b (parent rules 7) with the fixes on.
const Texts kPart2ChecksFixesOn = Joined({
    {"SetReportContext(4310265)"},
    kPart2DocumentChecks,
    // colour: DeviceN rules, then three overprint groups in report contexts of their own
    {"CheckPDFXOutputIntent(7,false,false,(),(),(),()) W3 st", "CheckDeviceNColorants(32) W3 st",
     "CheckDeviceNProcessCS W3 st", "CheckSolidities W3 st", "CheckSpotAmbiguity(true) W3 st",
     "CheckPrintingOrder W3 st", "CheckDeviceNAttr(2,32) W3 st", "CheckDefaultColors(7) W3 st",
     "CheckICCProfileVersion(4,-1,-1,false) W3 st"},
    // (the colour-space selection stores its three types, then its three counts)
    {"SetReportContext(4310990)", "SelectByOutputIntentCS(4)", "SelectByColorSpace(6,-1,-1,4,-1,-1)",
     "SelectOperator(4)", "CheckOverprintMode(true,false,0) W3 st", "ResetReportContext"},
    {"SetReportContext(4310991)", "SelectByOutputIntentCS(4)", "SelectByColorSpace(-1,6,-1,-1,4,-1)",
     "SelectOperator(4)", "CheckOverprintMode(false,true,0) W3 st", "ResetReportContext"},
    {"SetReportContext(4310992)", "SelectByOutputIntentCS(4)", "SelectByColorSpace(-1,-1,6,-1,-1,4)",
     "SelectOperator(4)", "SelectImageType(4)", "SelectOperator(4)", "CheckOverprintMode(true,true,0) W3 st",
     "ResetReportContext"},
    kICCDiffChecks,
    // fonts
    {"CheckInvalidCharacters(true,true,true,true) W3 st"},
    kFontEmbeddingChecks,
    {"CheckFontEncoding(3) W3 st"},
    FontMapChecks(3),
    {"CheckFontToUnicode(3) W3 st"},
    // external content: OPI is removed, not checked
    {"SelectOperator(1)"},
    kExternalStreamChecks,
    {"CheckFileSpecKeys W3 st"},
    // compression
    {"SelectOperator(1)", "SelectOperator(1)", "CheckPDFXStreamFilters(7) W3 st", "CheckImageFilters(32,false) W3 st"},
    // metadata: the version key is checked in the final-check list
    kXMPChecks,
    {"CheckPDFAXMPSchemas(7) W3 st", "CheckFontMetadata W3 st", "CheckPDFX4XMPPrefixes W3 st", "CheckDocumentID W3 st"},
    // rendering
    {"CheckTransfer(4) W3 st", "CheckHalftonePhase W3 st", "CheckPDFXHalftone W3 st",
     "CheckRenderingIntent(5241856,(),6973) W3 st", "CheckBlendModes W3 st", "CheckImageInterpolate(false) W3 st"},
    // security
    kSecurityChecks,
    {"CheckAccessControl(11) W3 st"},
    // interactive content
    {"CheckAnnotationType(1293025288) W3 st"},
    AnnotationFlagChecks(false),
    {"CheckAnnotFlags(256,false,true) W3 st", "CheckAppearances(3) W3 st", "SelectOperator(1)",
     "CheckActions([ 1 2 4 5 9 14 15 ]) W3 st", "CheckAdditionalActions(3) W3 st", "CheckJavascript W3 st",
     "CheckAltPresentations W3 st", "CheckXFAForm(true) W3 st", "CheckSubPageNavigation W3 st",
     "CheckOptionalContent(false,120) W3 st"},
    // file structure
    HeaderChecks(3),
    {"CheckNameEncoding(0) W3 st", "CheckNameEncoding(1) W3 st", "CheckNameEncoding(2) W3 st",
     "CheckTrailingGarbage W3 st", "CheckPDFAFileStructure(3) W3 st", "ResetReportContext"},
});

// The 1-bit (CCITT) and other-image (JPEG, quality level 2) recompressions of the fixture.
const char* const kOneBitRecompression =
    "ChangeImageCompression([ 0 0 0 0 0 0 0 0 0 0 ],[ 0 0 0 0 0 0 0 0 0 0 ],[ 8 0 1728 0 0 0 0 0 1 0 ],"
    "[ 0 0 0 0 0 0 0 0 0 0 ],[ 0 0 0 0 0 0 0 0 0 0 ],false,false,true,false) L";
const char* const kJPEGRecompression =
    "ChangeImageCompression([ 6 -1 0 0 1 50 0 0 0 0 ],[ 6 -1 0 0 1 50 0 0 0 0 ],[ 0 0 0 0 0 0 0 0 0 0 ],"
    "[ 0 0 0 0 0 0 0 0 0 0 ],[ 0 0 0 0 0 0 0 0 0 0 ],true,true,false,false) L";

// The fix rows that the fix lists below share, group by group.
// Object streams and page scaling, then image alternates.
const Texts kDocumentFixes = {"SelectOperator(1)", "RemoveComprObjStreams L", "RemoveScalingFactor(true) L",
                              "SelectImageAlternates(true)", "ChangeRemoveAlternates(0) L"};
// Device colours, then ICC-based colour that differs from the output intent.
const Texts kICCTagColourFixes = {"SelectOperator(1)",         "ChangePDFX3DeviceColors(0) L",
                                  "SelectByOutputIntentCS(4)", "SelectICCDiffOutputIntent(true,false)",
                                  "SelectOperator(4)",         "ChangeRemoveICCTagColor(2) L",
                                  "SelectByOutputIntentCS(4)", "SelectICCDiffOutputIntent(false,true)",
                                  "SelectOperator(4)",         "ChangeRemoveICCTagColor(3) L"};
// Glyph widths and the embedding of fonts used in content.
const Texts kFontEmbeddingFixes = {"SelectOperator(1)",         "ChangeFontWidths L", "SelectFontEmbedded(false)",
                                   "SelectParentContentObject", "SelectOperator(3)",  "ChangeEmbedFont(0,true,true,false) L"};
const Texts kExternalContentFixes = {"SelectOperator(1)", "SelectObjectsWithOPI", "ChangeRemoveOPI L",
                                     "ChangeRemoveExternalStreams L"};
// 1-bit images (text and paths joined in), other images, streams.
const Texts kCompressionFixes = {"SelectImageByFilterType(160,false)",
                                 "SelectImageType(1)",
                                 "SelectOperator(4)",
                                 "SelectType([ 4 0 0 ])",
                                 "SelectType([ 80 0 0 ])",
                                 "SelectOperator(3)",
                                 "SelectOperator(3)",
                                 kOneBitRecompression,
                                 "SelectImageByFilterType(416,false)",
                                 "SelectImageType(2)",
                                 "SelectImageType(3)",
                                 "SelectOperator(3)",
                                 "SelectOperator(4)",
                                 kJPEGRecompression,
                                 "SelectOperator(1)",
                                 "CompressStreams(true,false,true,true) L"};
// Applying the transfer functions (their removal follows in each list).
const Texts kApplyTransferFix = {"SelectOperator(1)", "ChangeApplyTR(15,0) L"};
const Texts kJavaScriptFix = {"SelectOperator(1)", "ChangeRemoveJavascript L", "SelectOperator(1)"};
// PostScript XObjects and inline PostScript, then the end of the report context.
const Texts kPostScriptFixes = {"SelectType([ 12288 0 0 ])", "RemovePSX L", "ResetReportContext"};

// The metadata fixes: the consistency selection with the arguments given, the silent
// version-key change (it logs nothing) of the version given, the document ID and schemas.
Texts MetadataFixes(const std::string& consistency, long version) {
    return {"SelectMetadataConsistent(" + consistency + ")",
            "ChangeMetadataConsistent(false) L",
            "SelectOperator(1)",
            "ChangeFontMetadata L",
            "SelectOperator(1)",
            "ChangePDFAVersionKey(" + std::to_string(version) + ")",
            "SelectOperator(1)",
            "ChangeDocumentID L",
            "ChangePDFAXMPSchemas L"};
}

// The fix list of PDF/A-2b with every fix key of the fixture on.
const Texts kPart2FixesOn = Joined({
    {"SetReportContext(4310265)"},
    kDocumentFixes,
    // colour
    {"SelectPDFXOutputIntent(7,false,false,(),(),(),())", "ChangePDFXOutputIntent(7,true,true,(),(),(),(),(),false) L"},
    kICCTagColourFixes,
    // fonts
    {"SelectOperator(1)", "ChangeInvalidCharacters L"},
    kFontEmbeddingFixes,
    kExternalContentFixes,
    kCompressionFixes,
    MetadataFixes("false,0,false,true", 3),
    // rendering: applying the transfer functions brings their removal
    kApplyTransferFix,
    {"ChangeRemoveTR(4) L", "ChangeRemoveHTP L", "SelectExtGState(1)", "ChangeRemoveHT(0) L"},
    // interactive content
    {"SelectOperator(1)", "ChangeRemoveActions([ 0 3 6 7 8 10 11 12 13 16 17 18 19 20 21 22 23 ]) L"},
    kJavaScriptFix,
    {"ChangeOptionalContent(15) L"},
    kPostScriptFixes,
});

// The fix list of PDF/A-1b with every fix key of the fixture on.
const Texts kPart1FixesOn = Joined({
    {"SetReportContext(4310263)"},
    kDocumentFixes,
    {"SelectPDFXOutputIntent(6,false,false,(),(),(),())", "ChangePDFXOutputIntent(6,true,true,(),(),(),(),(),false) L",
     "SelectOperator(1)", "ChangeRemoveNChannel(4) L"},
    kICCTagColourFixes,
    {"SelectOpenTypeEmbedded(true)", "ChangeStripOpenType L"},
    kFontEmbeddingFixes,
    kExternalContentFixes,
    kCompressionFixes,
    MetadataFixes("true,1,false,true", 1),
    // rendering: transparency removed on key 40254
    kApplyTransferFix,
    {"ChangeRemoveTR(3) L", "SelectTransparency(false,false,false)", "ChangeRemoveTrans(false,false,false) L"},
    {"SelectOperator(1)", "ChangeRemoveActions([ 0 3 6 7 8 10 11 12 13 15 16 17 18 19 20 21 22 23 ]) L"},
    kJavaScriptFix,
    {"ChangeOCFlatten(2,false) L"},
    kPostScriptFixes,
});

// A version outside the known ones: no report context is opened (every list is still
// closed), the parent rules are none, and every version-dependent visitor takes the code.
const Texts kUnknownVersionChecksFixesOn = Joined({
    kDocumentChecks,
    {"CheckPDFXOutputIntent(-1,false,false,(),(),(),()) W3 st", "CheckNChannel W3 st", "CheckDefaultColors(-1) W3 st",
     "CheckICCProfileVersion(4,-1,-1,false) W3 st"},
    kICCDiffChecks,
    {"CheckOpenTypeEmbedded(false) W3 st"},
    kFontEmbeddingChecks,
    {"CheckFontEncoding(5) W3 st"},
    FontMapChecks(5),
    {"CheckFontToUnicode(5) W3 st", "SelectOperator(1)"},
    kExternalStreamChecks,
    {"SelectOperator(1)", "SelectOperator(1)", "CheckPDFXStreamFilters(-1) W3 st", "CheckImageFilters(32,false) W3 st"},
    kXMPChecks,
    {"CheckPDFAXMPSchemas(-1) W3 st", "CheckFontMetadata W3 st", "CheckDocumentID W3 st"},
    {"CheckTransfer(3) W3 st", "CheckRenderingIntent(5241856,(),6973) W3 st", "CheckImageInterpolate(false) W3 st"},
    kSecurityChecks,
    {"CheckAnnotationType(1293025288) W3 st"},
    AnnotationFlagChecks(false),
    {"CheckAppearances(5) W3 st", "SelectOperator(1)", "CheckActions([ 1 2 4 5 9 14 15 ]) W3 st",
     "CheckAdditionalActions(5) W3 st", "CheckJavascript W3 st", "CheckOptionalContent(false,120) W3 st"},
    HeaderChecks(5),
    {"CheckTrailingGarbage W3 st", "CheckPDFAFileStructure(5) W3 st", "ResetReportContext"},
});

const Texts kUnknownVersionFixesOn = Joined({
    kDocumentFixes,
    {"SelectPDFXOutputIntent(-1,false,false,(),(),(),())",
     "ChangePDFXOutputIntent(-1,true,true,(),(),(),(),(),false) L", "SelectOperator(1)", "ChangeRemoveNChannel(4) L"},
    kICCTagColourFixes,
    {"SelectOpenTypeEmbedded(true)", "ChangeStripOpenType L"},
    kFontEmbeddingFixes,
    kExternalContentFixes,
    kCompressionFixes,
    MetadataFixes("false,0,false,true", 5),
    // neither the halftone rows of parent 7 nor the transparency rows of parent 6
    kApplyTransferFix,
    {"ChangeRemoveTR(3) L"},
    {"SelectOperator(1)", "ChangeRemoveActions([ 0 3 6 7 8 10 11 12 13 16 17 18 19 20 21 22 23 ]) L"},
    kJavaScriptFix,
    {"ChangeOptionalContent(15) L"},
    kPostScriptFixes,
});
// Every fix key of the section on, with logging: the scaling fix keeping the size (40251
// 0), 1-bit images to CCITT, other images to JPEG of level 2, transfer functions applied,
// transparency removed, the output-intent fix.
void FixesOnFixture(GmProfile& profile, const char* version) {
    PDFAProfile(profile, version, true);
    for (long key : {2001L, 40250L, 40216L, 40217L, 40213L, 40253L, 40254L, 40204L}) Put(profile, key, "1");
    Put(profile, 40215, "2");
}

// The lists of a profile of the version given with every fix key of the section on.
void BuildFixesOn(const char* version, PDFALists& lists) {
    GmProfile profile;
    FixesOnFixture(profile, version);
    Build(profile, lists);
}

// The list without the entries given.
Texts Without(Texts list, const Texts& removed) {
    for (const std::string& text : removed) {
        auto at = std::find(list.begin(), list.end(), text);
        EXPECT_NE(at, list.end()) << text;
        if (at != list.end()) list.erase(at);
    }
    return list;
}

// The texts of another version of the same parent rules: the report context and the
// version arguments of the visitors that take the PDF/A version itself.
Texts WithVersion(Texts list, long from, long to) {
    const std::string fromArg = "(" + std::to_string(from) + ")", toArg = "(" + std::to_string(to) + ")";
    for (std::string& text : list) {
        if (text == "SetReportContext(" + std::to_string(4310262 + from) + ")")
            text = "SetReportContext(" + std::to_string(4310262 + to) + ")";
        for (const char* name : {"CheckFontEncoding", "CheckFontToUnicode", "CheckPDFAFileStructure",
                                 "CheckPDFAVersionKey", "ChangePDFAVersionKey", "CheckGlyphSet", "CheckAppearances",
                                 "CheckAdditionalActions", "CheckPDFAContentRules"}) {
            const std::string old = name + fromArg;
            if (text.rfind(old, 0) == 0) text = name + toArg + text.substr(old.size());
        }
        const std::string cmap = "CheckType0CMap(1," + std::to_string(from) + ")";
        if (text.rfind(cmap, 0) == 0) text = "CheckType0CMap(1," + std::to_string(to) + ")" + text.substr(cmap.size());
    }
    return list;
}

TEST(PDFAStandardBuilder, Part1RulesFixesOff) {
    GmProfile profile;
    PDFAProfile(profile, "1", false);
    PDFALists lists;
    Build(profile, lists);
    EXPECT_EQ(PDFAListText(lists.checks), kPart1ChecksFixesOff);
    // The document, external-content and JavaScript selections open whatever the fixes.
    EXPECT_EQ(PDFAListText(lists.fixes), (Texts{"SetReportContext(4310263)", "SelectOperator(1)", "SelectOperator(1)",
                                                "SelectOperator(1)", "ResetReportContext"}));
    EXPECT_EQ(PDFAListText(lists.finalFixes), (Texts{"SetReportContext(4310263)", "ResetReportContext"}));
    EXPECT_EQ(PDFAListText(lists.finalChecks), (Texts{"SetReportContext(4310263)", "ResetReportContext"}));
}

// With every fix key on, by parent rules: the check and fix lists, and the final version-key
// fix and check in the version's report context.
TEST(PDFAStandardBuilder, FixesOnByParentRules) {
    struct Case {
        const char* version;
        Texts checks, fixes;
        std::string context;
    } const cases[] = {
        // OPI is removed instead of checked; the version key is checked in the final list.
        {"1", Without(kPart1ChecksFixesOff, {"CheckOPIType(0) W3 st", "CheckPDFAVersionKey(1) W3"}), kPart1FixesOn,
         "SetReportContext(4310263)"},
        {"3", kPart2ChecksFixesOn, kPart2FixesOn, "SetReportContext(4310265)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        PDFALists lists;
        BuildFixesOn(c.version, lists);
        EXPECT_EQ(PDFAListText(lists.checks), c.checks);
        EXPECT_EQ(PDFAListText(lists.fixes), c.fixes);
        const std::string v = "(" + std::string(c.version) + ")";
        EXPECT_EQ(PDFAListText(lists.finalFixes),
                  (Texts{c.context, "SelectOperator(1)", "ChangePDFAVersionKey" + v + " L", "ResetReportContext"}));
        EXPECT_EQ(PDFAListText(lists.finalChecks),
                  (Texts{c.context, "SelectOperator(1)", "CheckPDFAVersionKey" + v + " W3", "ResetReportContext"}));
    }
}

TEST(PDFAStandardBuilder, Part2RulesFixesOff) {
    GmProfile profile;
    PDFAProfile(profile, "3", false);
    PDFALists lists;
    Build(profile, lists);
    Texts expected = kPart2ChecksFixesOn;
    expected.insert(std::find(expected.begin(), expected.end(), "CheckExternalStreams W3 st"), "CheckOPIType(0) W3 st");
    expected.insert(std::find(expected.begin(), expected.end(), "CheckDocumentID W3 st"), "CheckPDFAVersionKey(3) W3");
    EXPECT_EQ(PDFAListText(lists.checks), expected);
    EXPECT_EQ(PDFAListText(lists.fixes), (Texts{"SetReportContext(4310265)", "SelectOperator(1)", "SelectOperator(1)",
                                                "SelectOperator(1)", "ResetReportContext"}));
}

TEST(PDFAStandardBuilder, UnknownVersionOpensNoContext) {
    for (const char* version : {"5", "-1", "99999"}) {
        SCOPED_TRACE(version);
        PDFALists lists;
        BuildFixesOn(version, lists);
        const long code = std::stol(version);
        EXPECT_EQ(PDFAListText(lists.checks), WithVersion(kUnknownVersionChecksFixesOn, 5, code));
        EXPECT_EQ(PDFAListText(lists.fixes), WithVersion(kUnknownVersionFixesOn, 5, code));
        const std::string v = "(" + std::string(version) + ")";
        EXPECT_EQ(PDFAListText(lists.finalFixes),
                  (Texts{"SelectOperator(1)", "ChangePDFAVersionKey" + v + " L", "ResetReportContext"}));
        EXPECT_EQ(PDFAListText(lists.finalChecks),
                  (Texts{"SelectOperator(1)", "CheckPDFAVersionKey" + v + " W3", "ResetReportContext"}));
    }
}

// Versions of the same parent rules differ only in their report context and the version
// the version-dependent visitors take.
TEST(PDFAStandardBuilder, EveryVersionFollowsItsParentRules) {
    struct Case {
        const char* version;
        long code, like;
    } cases[] = {{"0", 0, 1}, {"2", 2, 3}, {"4", 4, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        GmProfile off;
        PDFAProfile(off, c.version, false);
        PDFALists withFixes, withoutFixes;
        BuildFixesOn(c.version, withFixes);
        Build(off, withoutFixes);
        if (c.like == 1) {
            EXPECT_EQ(PDFAListText(withoutFixes.checks), WithVersion(kPart1ChecksFixesOff, 1, c.code));
            EXPECT_EQ(PDFAListText(withFixes.fixes), WithVersion(kPart1FixesOn, 1, c.code));
        } else {
            EXPECT_EQ(PDFAListText(withFixes.checks), WithVersion(kPart2ChecksFixesOn, 3, c.code));
            EXPECT_EQ(PDFAListText(withFixes.fixes), WithVersion(kPart2FixesOn, 3, c.code));
        }
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
