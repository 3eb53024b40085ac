// The PDF/X section of version-2 profiles compiled for every PDF/X version (and versions
// outside them), fixes on and off, against the rows of its builders written out by hand.
#include <gtest/gtest.h>

#include "ItemPDFXRows.h"
#include "ItemRowDiff.h"

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GCICCProfile.h"
#include "GOPDFXSupport.h"
#include "GOVOutputIntentVisitors.h"
#include "GOVTable.h"
#include "GmProfile.h"
#include "GpetPDFXStandard.h"
#include "GpetVersion2Driver.h"
#include "GmtLegacyICCProfiles.h"
#include "GpetVisitorList.h"
#include "LegacyVisitorText.h"
#include "SRGBProfileBytes.h"

namespace {
namespace TARVEX_UNITY_ID {

using Strings = std::vector<std::string>;

// The versions compiled: the six PDF/X versions and values outside them (7 is the parent of
// PDF/A-2, which the shared security checks single out).
const Versions kAll = {-1, 0, 1, 2, 3, 4, 5, 6, 7};
// The rows treat 4 and 5 alike except in two places: 5 gets neither the output-intent fix nor the
// viewer-preference fix and check. The report context and the "{v}" arguments also differ between
// them.
const Versions kX4 = {4, 5};

// Rows built with AllBut pick up a value that is later added to kAll, while rows built with Only
// do not. When kAll grows, each AllBut row therefore has to be checked against what the section
// builds for the new value.
Versions AllBut(std::initializer_list<long> versions) {
    return Without(kAll, versions);
}
// Seven values: the older versions 0 to 3 and also -1, 6 and 7. Versions outside the six thus
// follow the older ones wherever a row uses this set, though not in the sets built with Only.
const Versions kNotX4 = AllBut({4, 5});

// A kFixesOff row holds a check that is built only while no fix does the work: GOVCheckOPIType(0)
// disappears once the fixes are on and GOVChangeRemoveOPI() stands in the fix list.
enum class When { kAlways, kFixesOn, kFixesOff };
// The order is part of the contract: Expected casts the value to an index into its four lists, and
// Built::List and kListNames use the same order. Reordering one of them alone would compare the
// wrong lists.
enum class In { kCheck, kFix, kFinalFix, kFinalCheck };

// One row adds its visitors to a single list for a set of versions. Where a builder's sequence
// varies by version, it is cut into several rows, so a row need not be a complete selection with
// its action.
struct Row {
    // Tested for each version on its own, so several rows may hold the same version and contribute
    // in turn.
    Versions versions;
    When when;
    In list;
    // An entry is not always one visitor: "AAS" and the words known to Words are replaced by
    // stored text, and "AAS" can give a different sequence for each version.
    Strings visitors;
};

// The rows of every builder of the section in the order the section calls them, for the
// profile of MakeProfile: checks report as errors with sign-off, fixes log. A visitor named
// GOVCheck… gets " W3 S F" (the level, sign-off and shared check status), "capped:" gives
// " W2" instead (a capped check's warnings do not withhold the version key); GOVChange…, GOVRemove…, GOVMove… and
// GOVCompress… get " L"; "raw:" takes the text as it stands. "{v}" is the version.
std::vector<Row> SectionRows() {
    // The PDF/X-1a versions, the ones whose colours are converted to CMYK and whose colour types
    // are checked.
    const Versions x1a = Only({0, 2});
    // The complement of x1a within kAll, so each version gets either the conversion rows or the
    // device-colour rows and never both.
    const Versions managed = AllBut({0, 2});
    // Holds -1, 4, 5, 6 and 7. The versions outside the six go with PDF/X-4 here, whereas kNotX4
    // puts them with the older versions, so a version such as 6 draws rows from both sets.
    const Versions overprint = AllBut({0, 1, 2, 3});
    // Used three times, once before the embedding fix and twice before the font checks, and only
    // for versions 4 and 5. It stays one constant because the three places have to hold the same
    // visitors in the same order.
    const Strings invisible = {"GOVSelectInvisible(1)", "GOVSelectOperator(5)", "GOVSelectOperator(4)"};
    using W = When;
    // Order counts only among rows of the same list, since each list is filled separately. The
    // font embedding fix shows how split rows join. Version 1 gets GOVSelectFontEmbedded(false),
    // GOVSelectParentContentObject(), GOVSelectOperator(3) and GOVChangeEmbedFont(0 true false
    // false). Version 4 gets the three visitors of invisible after the first of these, the "AAS"
    // sequence after GOVSelectOperator(3), and true as the last argument of the change.
    return {
        // document checks
        {kAll, W::kAlways, In::kCheck, {"GOVSelectOperator(1)"}},
        {kAll, W::kAlways, In::kFix, {"GOVSelectOperator(1)"}},
        {kAll, W::kAlways, In::kCheck, {"GOVCheckSeparatedPage()", "GOVCheckDocumentFlags(1 true)"}},
        {kNotX4, W::kFixesOn, In::kFix, {"GOVRemoveComprObjStreams()"}},
        {kNotX4, W::kAlways, In::kCheck, {"GOVCheckComprObjStreams(false)"}},
        {kNotX4, W::kFixesOn, In::kFix, {"GOVRemoveScalingFactor(true)"}},
        {kNotX4, W::kAlways, In::kCheck, {"GOVCheckScalingFactor()"}},
        // image alternates
        {kAll, W::kFixesOn, In::kFix, {"GOVSelectImageAlternates(true)", "GOVChangeRemoveAlternates(0)"}},
        {kAll, W::kAlways, In::kCheck, {"GOVCheckImageAlternates(true)"}},

        // colour: output intent and DeviceN
        {kAll, W::kAlways, In::kCheck, {"GOVSelectOperator(1)", "AAS"}},
        {AllBut({5}),
         W::kFixesOn,
         In::kFix,
         {"GOVSelectPDFXOutputIntent({v} false false () () () ())",
          "raw:GOVChangePDFXOutputIntent({v} true true (FOGRA39) (http://www.color.org) (CMYK) () () false) L"}},
        {kAll, W::kAlways, In::kCheck, {"GOVCheckPDFXOutputIntent({v} false false () () () ())"}},
        {kX4,
         W::kAlways,
         In::kCheck,
         {"GOVCheckDeviceNColorants(32)", "GOVCheckDeviceNProcessCS()", "GOVCheckSolidities()",
          "GOVCheckSpotAmbiguity(true)", "GOVCheckPrintingOrder()", "GOVCheckDeviceNAttr(2 32)"}},
        {kNotX4, W::kFixesOn, In::kFix, {"GOVSelectOperator(1)", "AAS", "GOVChangeRemoveNChannel(4)"}},
        {kNotX4, W::kAlways, In::kCheck, {"GOVCheckNChannel()"}},
        // colour: device colours, ICC versions, overprint mode
        {managed, W::kFixesOn, In::kFix, {"GOVSelectOperator(1)", "AAS", "GOVChangePDFX3DeviceColors(0)"}},
        {managed, W::kAlways, In::kCheck, {"GOVCheckDefaultColors({v})"}},
        {overprint,
         W::kAlways,
         In::kCheck,
         {"GOVCheckICCProfileVersion(4 -1 -1 false)",
          "raw:GOVSetReportContext(4310990)",
          "GOVSelectByOutputIntentCS(4)",
          "GOVSelectByColorSpace(6 -1 -1 4 -1 -1)",
          "GOVSelectOperator(4)",
          "AAS",
          "GOVCheckOverprintMode(true false 0)",
          "raw:GOVResetReportContext()",
          "raw:GOVSetReportContext(4310991)",
          "GOVSelectByOutputIntentCS(4)",
          "GOVSelectByColorSpace(-1 6 -1 -1 4 -1)",
          "GOVSelectOperator(4)",
          "AAS",
          "GOVCheckOverprintMode(false true 0)",
          "raw:GOVResetReportContext()",
          "raw:GOVSetReportContext(4310992)",
          "GOVSelectByOutputIntentCS(4)",
          "GOVSelectByColorSpace(-1 -1 6 -1 -1 4)",
          "GOVSelectOperator(4)",
          "GOVSelectImageType(4)",
          "GOVSelectOperator(4)",
          "AAS",
          "GOVCheckOverprintMode(true true 0)",
          "raw:GOVResetReportContext()"}},
        {overprint,
         W::kFixesOn,
         In::kFix,
         {"GOVSelectByOutputIntentCS(4)", "GOVSelectICCDiffOutputIntent(true false)", "GOVSelectOperator(4)", "AAS",
          "GOVChangeRemoveICCTagColor(2)", "GOVSelectByOutputIntentCS(4)", "GOVSelectICCDiffOutputIntent(false true)",
          "GOVSelectOperator(4)", "AAS", "GOVChangeRemoveICCTagColor(3)"}},
        {overprint,
         W::kAlways,
         In::kCheck,
         {"GOVSelectByOutputIntentCS(4)", "AAS", "GOVCheckICCDiffOutputIntent(true true)"}},
        {Only({1, 3}), W::kAlways, In::kCheck, {"GOVCheckICCProfileVersion(2 -1 -1 false)"}},
        // colour: colour types and their conversion (PDF/X-1a)
        {x1a, W::kFixesOn, In::kFix, {"GOVSelectOperator(1)", "AAS", "GOVSelectOperator(1)", "REMAP"}},
        {x1a, W::kFixesOn, In::kFix, {"GOVSelectOperator(1)", "AAS", "GOVChangeConvertAltToCMYK(true)"}},
        {x1a,
         W::kAlways,
         In::kCheck,
         {"GOVCheckColorType(2 0 true true false)", "GOVCheckColorType(2 7 true true false)",
          "GOVCheckColorType(2 8 true true false)", "GOVCheckColorType(2 9 true true false)",
          "GOVCheckColorType(2 10 true true false)", "GOVCheckSpotAltSpace()"}},
        {kNotX4, W::kAlways, In::kCheck, {"GOVSelectOperator(1)", "AAS", "GOVCheckBitsPerChannel(16)"}},

        // fonts
        {kAll, W::kAlways, In::kCheck, {"GOVSelectOperator(1)"}},
        {kX4, W::kAlways, In::kCheck, {"AAS"}},
        {kX4, W::kFixesOn, In::kFix, {"GOVSelectOperator(1)", "GOVChangeInvalidCharacters()"}},
        {kX4, W::kAlways, In::kCheck, {"GOVCheckInvalidCharacters(true true true true)"}},
        {kX4, W::kFixesOn, In::kFix, {"AAS", "GOVChangeFontWidths()"}},
        {kX4, W::kAlways, In::kCheck, {"GOVCheckFontWidths()", "GOVCheckPDFX4TrueTypeFont()"}},
        {kNotX4, W::kFixesOn, In::kFix, {"GOVSelectOpenTypeEmbedded(true)", "GOVChangeStripOpenType()"}},
        {kNotX4, W::kAlways, In::kCheck, {"GOVCheckOpenTypeEmbedded(false)"}},
        {kAll, W::kFixesOn, In::kFix, {"GOVSelectFontEmbedded(false)"}},
        {kX4, W::kFixesOn, In::kFix, invisible},
        {kAll, W::kFixesOn, In::kFix, {"GOVSelectParentContentObject()", "GOVSelectOperator(3)"}},
        {kX4, W::kFixesOn, In::kFix, {"AAS"}},
        // the third argument: whether the version stands for PDF/A (6 and 7 do); the last:
        // whether the widths of the fonts embedded are taken from their programs (PDF/X-4)
        {AllBut({4, 5, 6, 7}), W::kFixesOn, In::kFix, {"GOVChangeEmbedFont(0 true false false)"}},
        {kX4, W::kFixesOn, In::kFix, {"GOVChangeEmbedFont(0 true false true)"}},
        {Only({6, 7}), W::kFixesOn, In::kFix, {"GOVChangeEmbedFont(0 true true false)"}},
        {kAll, W::kAlways, In::kCheck, {"GOVSelectFontEmbedded(false)"}},
        {kX4, W::kAlways, In::kCheck, invisible},
        {kX4, W::kAlways, In::kCheck, {"AAS"}},
        {kAll, W::kAlways, In::kCheck, {"GOVCheckFontEmbedded(true false false)", "GOVSelectFontEmbedded(true)"}},
        {kX4, W::kAlways, In::kCheck, invisible},
        {kX4, W::kAlways, In::kCheck, {"AAS"}},
        {kAll, W::kAlways, In::kCheck, {"GOVCheckMissingCharacters(false false)"}},

        // external content
        {kAll, W::kAlways, In::kCheck, {"GOVSelectOperator(1)"}},
        {kX4, W::kAlways, In::kCheck, {"AAS"}},
        {kAll, W::kFixesOn, In::kFix, {"GOVSelectObjectsWithOPI()"}},
        {kX4, W::kFixesOn, In::kFix, {"AAS"}},
        {kAll, W::kFixesOn, In::kFix, {"GOVChangeRemoveOPI()", "GOVSelectOperator(1)"}},
        {kX4, W::kFixesOn, In::kFix, {"AAS"}},
        {kAll, W::kFixesOn, In::kFix, {"GOVChangeRemoveExternalStreams()"}},
        {kAll, W::kFixesOff, In::kCheck, {"GOVCheckOPIType(0)"}},
        {kAll, W::kAlways, In::kCheck, {"GOVCheckExternalStreams()"}},
        {kX4,
         W::kAlways,
         In::kCheck,
         {"GOVCheckReferenceXObjects()", "GOVCheckFileSpecs(0 1)", "GOVCheckFileSpecs(1 1)"}},
        {Only({1, 2, 3}), W::kAlways, In::kCheck, {"GOVCheckFileSpecs(0 2)", "GOVCheckFileSpecs(1 2)"}},

        // compression
        {kAll, W::kAlways, In::kCheck, {"GOVSelectOperator(1)"}},
        {kX4, W::kAlways, In::kCheck, {"AAS"}},
        {kX4, W::kFixesOn, In::kFix, {"GOVSelectImageByFilterType(32 false)"}},
        {kNotX4, W::kFixesOn, In::kFix, {"GOVSelectImageByFilterType(160 false)"}},
        {kAll,
         W::kFixesOn,
         In::kFix,
         {"GOVSelectImageType(1)", "GOVSelectOperator(4)", "TEXTTYPE", "PATHTYPE", "GOVSelectOperator(3)",
          "GOVSelectOperator(3)"}},
        {kX4, W::kFixesOn, In::kFix, {"AAS"}},
        {kAll, W::kFixesOn, In::kFix, {"ONEBIT"}},
        {kX4, W::kFixesOn, In::kFix, {"GOVSelectImageByFilterType(32 false)"}},
        {kNotX4, W::kFixesOn, In::kFix, {"GOVSelectImageByFilterType(416 false)"}},
        {kAll,
         W::kFixesOn,
         In::kFix,
         {"GOVSelectImageType(2)", "GOVSelectImageType(3)", "GOVSelectOperator(3)", "GOVSelectOperator(4)"}},
        {kX4, W::kFixesOn, In::kFix, {"AAS"}},
        {kAll, W::kFixesOn, In::kFix, {"IMAGES"}},
        {kAll, W::kFixesOn, In::kFix, {"GOVSelectOperator(1)", "GOVCompressStreams(true false true true)"}},
        {kAll, W::kAlways, In::kCheck, {"GOVCheckPDFXStreamFilters({v})"}},
        {kX4, W::kAlways, In::kCheck, {"GOVCheckImageFilters(32 false)", "GOVCheckPDFXJPXImage()"}},
        {kNotX4, W::kAlways, In::kCheck, {"GOVCheckImageFilters(416 false)"}},

        // metadata
        {kAll, W::kAlways, In::kCheck, {"GOVSelectOperator(1)"}},
        {Only({0}), W::kFixesOn, In::kFix, {"GOVSelectByPDFVersion(7 6)", "GOVChangePDFVersion(1 3)"}},
        {Only({0}), W::kAlways, In::kCheck, {"GOVCheckPDFVersion(7 2)"}},
        {kNotX4, W::kFixesOn, In::kFix, {"GOVSelectOperator(1)", "GOVChangeDocumentDates()"}},
        {kNotX4, W::kAlways, In::kCheck, {"GOVCheckDocumentDates(2)"}},
        {kNotX4,
         W::kFixesOn,
         In::kFix,
         {"GOVSelectByDocInfo(1 3 () false 2 false)", "GOVChangeDocumentInfo(1 false (Sample title))"}},
        {kNotX4, W::kAlways, In::kCheck, {"GOVCheckInfoString(1 3 () false 2 false)"}},
        {kX4,
         W::kAlways,
         In::kCheck,
         {"capped:GOVCheckMetadataFilter(false)", "GOVCheckMetadataWellFormed()",
          "capped:GOVCheckMetadataType(false)"}},
        {kX4, W::kFixesOn, In::kFix, {"GOVSelectPDFX4XMPPrefixes()", "GOVChangePDFX4XMPPrefixes()"}},
        {kX4, W::kAlways, In::kCheck, {"GOVCheckPDFX4XMPPrefixes()", "capped:GOVCheckDeprecatedXMPAttr()"}},
        {kX4,
         W::kFixesOn,
         In::kFix,
         {"GOVSelectXMPFileIdentifiers()", "GOVChangeXMPFileIdentifiers()", "GOVChangeDocumentDates()",
          "GOVSelectByDocInfo(1 3 () false 1 false)", "GOVChangeDocumentInfo(1 false (Sample title))"}},
        {kX4,
         W::kAlways,
         In::kCheck,
         {"GOVCheckXMPFileIdentifiers()", "GOVCheckInfoString(1 3 () false 1 false)", "GOVCheckDocumentDates(1)",
          "capped:GOVCheckMetadataDate()"}},
        {kX4,
         W::kFixesOn,
         In::kFix,
         {"GOVSelectMetadataConsistent(false 0 false true)", "GOVChangeMetadataConsistent(false)"}},
        {kX4, W::kAlways, In::kCheck, {"GOVCheckMetadataConsistent(false 0 false true)"}},
        {kAll,
         W::kFixesOn,
         In::kFix,
         {"GOVSelectOperator(1)", "raw:GOVChangePDFXVersionKey({v}) V", "GOVSelectOperator(1)",
          "GOVChangeDocumentID()"}},
        {kAll, W::kFixesOff, In::kCheck, {"raw:GOVCheckPDFXVersionKey({v}) W3 S"}},
        {kAll, W::kAlways, In::kCheck, {"GOVCheckDocumentID()"}},

        // trapping
        {kX4, W::kFixesOn, In::kFix, {"GOVSelectByTrappedFlag(1 1)", "GOVChangeTrappedFlag(3 false)"}},
        {Only({0, 1, 2, 3}), W::kFixesOn, In::kFix, {"GOVSelectByTrappedFlag(1 2)", "GOVChangeTrappedFlag(3 false)"}},
        {kX4, W::kAlways, In::kCheck, {"GOVCheckTrappedFlag(1 1)"}},
        {kNotX4, W::kAlways, In::kCheck, {"GOVCheckTrappedFlag(1 2)"}},
        // page boxes
        {kAll, W::kFixesOn, In::kFix, {"GOVSelectOperator(1)", "PAGEBOXES"}},
        {kAll, W::kAlways, In::kCheck, {"GOVSelectOperator(1)", "GOVCheckPageBoxLayout(779 0 0 7778 {v})"}},
        // rendering
        {kAll, W::kAlways, In::kCheck, {"GOVSelectOperator(1)"}},
        {kX4, W::kAlways, In::kCheck, {"AAS"}},
        {kAll, W::kFixesOn, In::kFix, {"GOVSelectOperator(1)"}},
        {kX4, W::kFixesOn, In::kFix, {"AAS"}},
        {kAll, W::kFixesOn, In::kFix, {"GOVChangeApplyTR(15 0)"}},
        {kX4, W::kFixesOn, In::kFix, {"GOVChangeRemoveTR(4)"}},
        {kNotX4, W::kFixesOn, In::kFix, {"GOVChangeRemoveTR(3)"}},
        {kX4, W::kAlways, In::kCheck, {"GOVCheckTransfer(4)"}},
        {kNotX4, W::kAlways, In::kCheck, {"GOVCheckTransfer(3)"}},
        {kAll, W::kFixesOn, In::kFix, {"GOVChangeRemoveHTP()"}},
        {kAll, W::kAlways, In::kCheck, {"GOVCheckHalftonePhase()"}},
        {kAll, W::kFixesOn, In::kFix, {"GOVSelectExtGState(1)"}},
        {kX4, W::kFixesOn, In::kFix, {"AAS"}},
        {kAll, W::kFixesOn, In::kFix, {"GOVChangeRemoveHT(0)"}},
        {kAll, W::kAlways, In::kCheck, {"GOVCheckPDFXHalftone()"}},
        {kX4, W::kAlways, In::kCheck, {"GOVCheckRenderingIntent(5241856 () 6973)", "GOVCheckBlendModes()"}},
        {kNotX4,
         W::kFixesOn,
         In::kFix,
         {"GOVSelectTransparency(false false false)", "GOVChangeRemoveTrans(false false false)"}},
        {kNotX4, W::kAlways, In::kCheck, {"GOVCheckTransparency(false false false)"}},

        // security
        {kAll, W::kAlways, In::kCheck, {"GOVSelectOperator(1)", "GOVCheckDocEncryption(0 () true)"}},
        {kX4, W::kAlways, In::kCheck, {"GOVCheckAccessControl(13)"}},
        {Only({7}), W::kAlways, In::kCheck, {"GOVCheckAccessControl(11)"}},

        // interactive content
        {Only({2, 3, 4, 5}), W::kFixesOn, In::kFix, {"GOVSelectAnnotation(1304428543)"}},
        {AllBut({2, 3, 4, 5}), W::kFixesOn, In::kFix, {"GOVSelectAnnotation(1308622847)"}},
        {kAll, W::kFixesOn, In::kFix, {"PRINTINGAREA", "GOVSelectOperator(4)", "MOVE"}},
        {Only({2, 3, 4, 5}),
         W::kFixesOn,
         In::kFix,
         {"GOVSelectAnnotation(4194304)", "TRIMBOX", "GOVSelectOperator(4)", "MOVE"}},
        {Only({2, 3, 4, 5}), W::kAlways, In::kCheck, {"GOVSelectAnnotation(4194304)", "GOVCheckAnnotInArea(1)"}},
        {Only({2, 3, 4, 5}), W::kAlways, In::kCheck, {"GOVSelectAnnotation(1304428543)"}},
        {AllBut({2, 3, 4, 5}), W::kAlways, In::kCheck, {"GOVSelectAnnotation(1308622847)"}},
        {kAll, W::kAlways, In::kCheck, {"GOVCheckAnnotInArea(0)", "GOVSelectOperator(1)", "GOVCheckPDFXTrapnet({v})"}},
        {kAll, W::kFixesOn, In::kFix, {"GOVSelectOperator(1)", "REMOVEACTIONS"}},
        {kAll, W::kAlways, In::kCheck, {"GOVCheckActions([ 12 ])"}},
        {kAll, W::kFixesOn, In::kFix, {"GOVChangeRemoveJavascript()"}},
        {kAll, W::kAlways, In::kCheck, {"GOVCheckJavascript()"}},
        {AllBut({0, 1, 5}), W::kFixesOn, In::kFix, {"VIEWERPREFS"}},
        {AllBut({0, 1, 5}), W::kAlways, In::kCheck, {"GOVCheckViewerPreferences()"}},
        {kX4, W::kAlways, In::kCheck, {"GOVCheckAltPresentations()", "GOVCheckXFAForm(false)"}},
        {kX4, W::kFixesOn, In::kFix, {"GOVSelectOperator(1)", "GOVChangeOptionalContent(15)"}},
        {kX4, W::kAlways, In::kCheck, {"GOVCheckOptionalContent(false 120)"}},
        {kNotX4, W::kFixesOn, In::kFix, {"GOVSelectOperator(1)", "GOVChangeOCFlatten(2 false)"}},
        {kNotX4, W::kAlways, In::kCheck, {"GOVCheckOptionalContent(false 0)"}},

        // file structure
        {kAll, W::kAlways, In::kCheck, {"GOVSelectOperator(1)"}},
        {kX4, W::kAlways, In::kCheck, {"GOVCheckNameEncoding(0)", "GOVCheckNameEncoding(1)"}},
        {kAll, W::kFixesOn, In::kFix, {"POSTSCRIPT", "GOVRemovePSX()"}},
        {kAll, W::kAlways, In::kCheck, {"GOVCheckPS()", "GOVCheckUnknown()", "GOVCheckHeaderGarbage()"}},

        // the final version key
        {kAll, W::kFixesOn, In::kFinalFix, {"GOVSelectOperator(1)", "raw:GOVChangePDFXVersionKey({v}) L F V"}},
        {kAll, W::kFixesOn, In::kFinalCheck, {"GOVSelectOperator(1)", "raw:GOVCheckPDFXVersionKey({v}) W3 S"}},
    };
}

// Takes the text by value because it edits its own copy; the row or word it came from keeps its
// placeholder.
std::string WithVersion(std::string text, long v) {
    const std::string key = "{v}";
    // The search restarts at the front after each replacement. It ends because the decimal form of
    // a number never contains the key, and a text without the key comes back unchanged. For -1 the
    // minus sign is written too, as in "GOVCheckDefaultColors(-1)".
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
        text.replace(at, key.size(), std::to_string(v));
    return text;
}

bool StartsWith(const std::string& text, const char* prefix) {
    // With a start position of 0, rfind can match at the front only, so a prefix that occurs later
    // in the text does not count and the rest of the text is not searched.
    return text.rfind(prefix, 0) == 0;
}

// Visitors whose stored form the rows name by a word (filled in by the test from what the
// rows of the builders say they are).
struct Words {
    // A word may stand for several visitors. UnmappableValuesMarkTheProfileInvalid takes just the
    // last of them, so a word named in its cases should map to a single text.
    std::vector<std::pair<std::string, Strings>> map;
    // Returns a pointer into map, valid while this object lives and map is not changed. The first
    // entry wins if a word is listed twice.
    const Strings* Find(const std::string& word) const {
        for (const auto& entry : map)
            if (entry.first == word) return &entry.second;
        // Null tells the caller that the text is an ordinary visitor or a plain name, not that
        // something failed.
        return nullptr;
    }
};

// The four lists expected for the version: the report contexts, the rows, the resets.
std::vector<Strings> Expected(long v, bool fixesOn, const Words& words) {
    // Indexed by the values of In: checks, fixes, final fixes, final checks. Lists that no row
    // touches still get their context and reset below.
    std::vector<Strings> lists(4);
    // Indexed directly by the version, so it has entries for 0 to 5 only; the range test in the
    // loop below keeps -1, 6 and 7 from reading outside it.
    const long contexts[] = {4309996, 4309997, 4309998, 4309999, 4310260, 4310261};
    // All four lists open with the same context, ahead of the rows. For -1, 6 and 7 no context is
    // set, yet the reset at the end is still expected.
    for (Strings& list : lists)
        if (v >= 0 && v <= 5) list.push_back("GOVSetReportContext(" + std::to_string(contexts[v]) + ")");
    // One pass over the rows fills all four lists, so the order of the table becomes the order
    // within each list.
    for (const Row& row : SectionRows()) {
        if (!row.versions.count(v)) continue;
        // The two tests drop a row only when the state contradicts it; a kAlways row passes both.
        // With fixes off the final lists therefore hold no rows, just the context, if there is
        // one, and the reset.
        if (row.when == When::kFixesOn && !fixesOn) continue;
        if (row.when == When::kFixesOff && fixesOn) continue;
        // A reference, so the appends below land in lists itself.
        Strings& list = lists[static_cast<int>(row.list)];
        // A copy, because the text is rewritten before it is appended and the row must stay as it
        // is.
        for (std::string visitor : row.visitors) {
            // Handled apart from the words because its expansion depends on the version;
            // AnnotationSelection gives the whole sequence, which is appended without suffixes.
            if (visitor == "AAS") {
                for (const std::string& s : AnnotationSelection(v)) list.push_back(s);
                continue;
            }
            // Words are looked up before the prefix tests, as their stored texts already carry the
            // " L" where one is due. Passing them on to the tests below would add it a second
            // time.
            if (const Strings* word = words.Find(visitor)) {
                for (const std::string& s : *word) list.push_back(WithVersion(s, v));
                continue;
            }
            // The version goes in before the prefix is examined, so "raw:" and "capped:" rows can
            // use the placeholder as well.
            visitor = WithVersion(visitor, v);
            // Used where the usual suffix would be wrong. In the fix list the version-key change
            // ends in " V" without " L", and its check ends in " W3 S" without the " F" of the
            // other checks.
            if (StartsWith(visitor, "raw:")) {
                list.push_back(visitor.substr(4));
            } else if (StartsWith(visitor, "capped:")) {
                // The 7 is the length of "capped:", as the 4 above is that of "raw:". For example
                // "capped:GOVCheckMetadataDate()" becomes "GOVCheckMetadataDate() W2", with
                // neither sign-off nor shared status.
                list.push_back(visitor.substr(7) + " W2");
            } else if (StartsWith(visitor, "GOVCheck")) {
                // For version 4 the row text "GOVCheckPDFXStreamFilters({v})" ends up as
                // "GOVCheckPDFXStreamFilters(4) W3 S F".
                list.push_back(visitor + " W3 S F");
            } else if (StartsWith(visitor, "GOVChange") || StartsWith(visitor, "GOVRemove") ||
                       StartsWith(visitor, "GOVMove") || StartsWith(visitor, "GOVCompress")) {
                // These four prefixes are the ones of visitors that log. A visitor of another
                // prefix that logs would need its own branch here or a "raw:" row with the suffix
                // written out.
                list.push_back(visitor + " L");
            } else {
                // Selections and other plain visitors have no level, sign-off or logging to show,
                // so their text is compared as it stands.
                list.push_back(visitor);
            }
        }
    }
    // The reset closes every list, including those of versions for which no context was set.
    for (Strings& list : lists) list.push_back("GOVResetReportContext()");
    return lists;
}

// Also used after MakeProfile to replace single values, which is how the tests vary one setting
// while the rest of the profile stays as the rows expect.
void PutKeys(GmProfile& profile, std::initializer_list<std::pair<long, const char*>> keys) {
    // Values are stored as text, numbers included, so the tests can also give an empty value.
    for (const auto& key : keys) profile.Put(key.first, GString(key.second));
}

// A profile of the section with every fix key set (fixes off unless asked): errors with
// sign-off, fixes logged.
void MakeProfile(GmProfile& profile, long version, bool fixesOn) {
    profile.SetVersion(2, 15);
    PutKeys(profile, {{1028, "1"}, {37000, "1"}, {37100, "1"}, {100152, "1"}, {2001, "1"}});
    // The version is stored even when it lies outside the six, since the rows also say what such a
    // value builds.
    profile.Put(39000, GString(std::to_string(version)));
    // The key works in reverse: "0" turns fixes on and "1" turns them off.
    profile.Put(2000, GString(fixesOn ? "0" : "1"));
    // These keys are set whether fixes are on or off, so a run with fixes off also shows that they
    // build nothing by themselves. The values are tied to the rows and to RowWords: "1.5", "2",
    // "3" and "4" return as arguments of PAGEBOXES, and "Sample title" returns in
    // GOVChangeDocumentInfo. Changing one here means changing the expected text too.
    PutKeys(profile, {{37200, "1"},
                      // document: page scaling removed keeping the size
                      {37231, "1"},
                      {37232, "0"},
                      // output intent: a condition, no profile
                      {37201, "1"},
                      {37203, "0"},
                      {37204, "FOGRA39"},
                      {37205, "http://www.color.org"},
                      {37206, "CMYK"},
                      // a first default space asked for, with no profile stored
                      {37207, "1"},
                      // PDF/X-1a remaps of spaces 2, 5 and 4, alternates to CMYK
                      {37234, "1"},
                      {37235, "1"},
                      {37238, "1"},
                      // 1-bit images to CCITT, others to DCT at quality 50
                      {37216, "1"},
                      {37217, "1"},
                      {37213, "1"},
                      {37214, "0"},
                      {37215, "2"},
                      // metadata
                      {37233, "1"},
                      {37220, "1"},
                      {37221, "Sample title"},
                      {39202, "1"},
                      // Trapped set to True
                      {37218, "1"},
                      {37219, "1"},
                      // page boxes
                      {37241, "1"},
                      {37242, "1.5"},
                      {37243, "2"},
                      {37244, "3"},
                      {37245, "4"},
                      // transfer functions applied (and removed)
                      {37240, "1"},
                      // transparency removed
                      {37246, "1"},
                      // ViewArea to the crop box, PrintArea to the media box
                      {37223, "1"},
                      {37227, "1"},
                      {37225, "1"},
                      {37229, "0"}});
}

// The result of one run of the builder together with the two flags its visitors share. Fill it
// through Build, because Describe needs the flags that FindFlags looks up.
struct Built {
    GpetVisitorList checks, fixes, finalFixes, finalChecks;
    // Both stay null until FindFlags meets a visitor that holds such a status. They serve as the
    // reference against which Describe has the visitors of all four lists written out.
    GSmartPtr<bool> checkStatus, versionStatus;

    // Takes 0 to 3 in the order of In; the index is not checked. The order is not that of the
    // driver's table, which puts the fixes before the checks.
    GpetVisitorList& List(int i) {
        // Made anew on each call, so the pointers refer to the lists of this very object even
        // after a Built has been copied.
        GpetVisitorList* lists[] = {&checks, &fixes, &finalFixes, &finalChecks};
        return *lists[i];
    }
    // The check status that the first check holds and the version-change status of the first
    // version-key change: the builder's two flags.
    void FindFlags() {
        // Goes through all four lists because no single list is certain to hold both kinds of
        // visitor: with fixes off, for instance, the rows have no version-key change at all.
        for (int i = 0; i < 4; ++i)
            for (GOVisitorBase* v : VisitorListGetVisitors(List(i))) {
                // The status belongs to a support class and not to the visitor base, so the cast
                // yields null for every visitor that does not derive from it, selections among
                // them. A check without a status is passed over and the search goes on.
                if (auto* check = dynamic_cast<GOPDFXSupport::GOPartialPDFXCheck*>(v))
                    if (!checkStatus && check->GetSharedPDFXCheckStatus())
                        checkStatus = check->GetSharedPDFXCheckStatus();
                // Same search for the other flag. Only the first status found is kept; a later
                // visitor with a different one does not replace it, so the difference can show in
                // the text that Describe returns.
                if (auto* change = dynamic_cast<GOPDFXVersionSupport::GOPartialPDFXVersionChange*>(v))
                    if (!versionStatus && change->GetSharedLogVersionChangeStatus())
                        versionStatus = change->GetSharedLogVersionChangeStatus();
            }
    }
    // Gives the texts that Expected is compared with. Before FindFlags has run both flags are
    // null, and the shared-status marks could not be worked out.
    Strings Describe(int i) { return DescribeLegacyList(List(i), checkStatus, versionStatus); }
};

void Build(Built& built, GmProfile& profile) {
    // Calls the section's builder directly, without the driver, so the lists hold nothing from
    // other builders. The argument order matches In: checks, fixes, final fixes, final checks.
    BuildPDFXVisitors(built.checks, built.fixes, built.finalFixes, built.finalChecks, profile);
    // Has to follow the build, since the flags are read from the visitors just made.
    built.FindFlags();
}

// Indexed like Built::List, for failure messages only.
const char* const kListNames[] = {"check list", "fix list", "final-fix list", "final-check list"};

// Keeps no state between tests; the fixture only gives them the static RowWords. The global
// LegacyProfileValid is shared, however, and each test that reads it sets it first.
class PDFXStandardGolden : public ::testing::Test {
protected:
    // The stored form of the visitors that the rows name by a word, as the builders' rows give
    // their arguments.
    static Words RowWords() {
        // Filters as stored: kind (1 Flate, 6 DCT, 8 CCITT), five parameters, four flags.
        const std::string none = "[ 0 0 0 0 0 0 0 0 0 0 ]";
        // Compared with the list above, the leading 1 is the kind, the next four numbers are
        // parameters, the fifth parameter is 0, and the last four are flags, all off.
        const std::string flate = "[ 1 1 1 1 8 0 0 0 0 0 ]";  // predictor 1, colours 1, columns 1, 8 bits
        // K 0, 1728 columns, rows 0, no damaged rows; EndOfLine, EncodedByteAlign off,
        // EndOfBlock on, BlackIs1 off
        const std::string ccitt = "[ 8 0 1728 0 0 0 0 0 1 0 ]";
        // colour transform -1, not progressive, no smoothing, subsampling 1, the quality
        auto dct = [](int quality) { return "[ 6 -1 0 0 1 " + std::to_string(quality) + " 0 0 0 0 ]"; };
        // Of the five filter slots the third takes the filter and the others stay empty; of the
        // four flags likewise only the third is on. The two image changes therefore touch
        // different slots.
        auto oneBit = [&](const std::string& filter) {
            return "GOVChangeImageCompression(" + none + " " + none + " " + filter + " " + none + " " + none +
                   " false false true false) L";
        };
        // Fills the first two slots with the same filter and turns on the first two flags. With
        // none as the filter the flags stay on, which is the text expected when the filter value
        // cannot be mapped.
        auto images = [&](const std::string& filter) {
            return "GOVChangeImageCompression(" + filter + " " + filter + " " + none + " " + none + " " + none +
                   " true true false false) L";
        };
        // The outer braces build Words and the inner ones its map. Names with a suffix such as
        // "ONEBIT-FLATE" do not occur in SectionRows; they are the variants wanted by
        // UnmappableValuesMarkTheProfileInvalid.
        return {{
            // the remap entries of 37234 and 37235 (device spaces 2, 5, 4 to CMYK) and the end entry
            {"REMAP",
             {"GOVChangeColorRemap(2 [ << /1 1000 /2 2 /3 0 /4 false /5 2002 /6 3 /7 true /8 true /9 true >> "
              "<< /1 1000 /2 5 /3 0 /4 false /5 2002 /6 3 /7 true /8 true /9 true >> "
              "<< /1 1000 /2 4 /3 0 /4 false /5 2002 /6 3 /7 true /8 true /9 true >> "
              "<< /1 1004 /2 0 /3 0 /4 false /5 2000 /6 0 /7 true /8 true /9 true >> ]) L"}},
            // the class types of texts, of paths with their subpaths, of PostScript XObjects
            // with inline PostScript
            {"TEXTTYPE", {"GOVSelectType([ 4 0 0 ])"}},
            {"PATHTYPE", {"GOVSelectType([ 80 0 0 ])"}},
            {"POSTSCRIPT", {"GOVSelectType([ 12288 0 0 ])"}},
            {"ONEBIT", {oneBit(ccitt)}},
            {"ONEBIT-FLATE", {oneBit(flate)}},
            {"IMAGES", {images(dct(50))}},
            {"IMAGES-100", {images(dct(100))}},
            {"IMAGES-25", {images(dct(25))}},
            {"IMAGES-FLATE", {images(flate)}},
            {"IMAGES-EMPTY", {images(none)}},
            // purpose 779, the version, key 37241 set, the measures of 37242 to 37245
            {"PAGEBOXES", {"GOVChangePageBoxLayout(779 0 0 7778 {v} true 1.5 2 3 4 0 0 0 0 0) L"}},
            // inside or across, content objects, annotations, pages, edges not inside; the
            // printing area, or the trim box (4)
            {"PRINTINGAREA", {"GOVSelectInRegion(4 true true true false true 4)"}},
            {"TRIMBOX", {"GOVSelectInRegion(4 true true true false false 4)"}},
            {"MOVE", {"GOVMoveObjectsInOutBox(4 false true true) L"}},
            {"REMOVEACTIONS",
             {"GOVChangeRemoveActions([ 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 ]) L"}},
            // ViewArea to the crop box (1), PrintArea to the media box (0)
            {"VIEWERPREFS", {"GOVChangeViewerPreferences(1 -1 0 -1) L"}},
            {"VIEWERPREFS-VIEWAREA", {"GOVChangeViewerPreferences(1 -1 -1 -1) L"}},
        }};
    }
};

// Runs 18 combinations, nine versions with fixes off and on, and compares all four lists in full,
// so an extra, missing or misplaced visitor fails as surely as a wrong argument.
TEST_F(PDFXStandardGolden, EveryVersionWithFixesOnAndOff) {
    for (bool fixesOn : {false, true})
        for (long v : kAll) {
            // Names the combination in every failure inside the loop, which the list name alone
            // would not identify.
            SCOPED_TRACE("version " + std::to_string(v) + (fixesOn ? ", fixes on" : ", fixes off"));
            GmProfile profile;
            MakeProfile(profile, v, fixesOn);
            // The flag is global and a build reports trouble by clearing it. It is set first so
            // that the test below speaks of this build and not of an earlier one.
            LegacyProfileValid = true;
            Built built;
            Build(built, profile);
            EXPECT_TRUE(LegacyProfileValid);
            // Worked out from the rows alone and without looking at the built lists, so a mistake
            // in the builder cannot slip into the expectation.
            const std::vector<Strings> expected = Expected(v, fixesOn, RowWords());
            // RowDiff returns an empty text for equal lists. EXPECT and not ASSERT lets the
            // remaining lists be compared after a difference in one of them.
            for (int i = 0; i < 4; ++i) EXPECT_EQ(RowDiff(expected[i], built.Describe(i)), "") << kListNames[i];
        }
}

// Fixes need key 2000 clear and key 37200 set: without 37200 the fix list holds only the
// report context, the document checks' selection and the reset.
TEST_F(PDFXStandardGolden, FixesNeedKey37200) {
    GmProfile profile;
    // Fixes are asked for here, so key 2000 is clear and the many single fix keys are set; the
    // next line takes away nothing but 37200.
    MakeProfile(profile, 1, true);
    profile.Put(37200, GString("0"));
    Built built;
    Build(built, profile);
    // The selection remains because the table has GOVSelectOperator(1) as a kAlways row of the fix
    // list. The context 4309997 is the entry for version 1.
    EXPECT_EQ(built.Describe(1),
              (Strings{"GOVSetReportContext(4309997)", "GOVSelectOperator(1)", "GOVResetReportContext()"}));
    // The final lists have no kAlways rows, so both shrink to context and reset. The final
    // version-key check goes as well, although it is a check, because it only follows a fix.
    EXPECT_EQ(built.Describe(2), (Strings{"GOVSetReportContext(4309997)", "GOVResetReportContext()"}));
    EXPECT_EQ(built.Describe(3), (Strings{"GOVSetReportContext(4309997)", "GOVResetReportContext()"}));
}

// The level and sign-off of key 37000 go to every check of the section; the XMP form checks
// report at most warnings and never allow sign-off.
TEST_F(PDFXStandardGolden, EveryCheckTakesTheLevelAndSignOffOfTheSection) {
    // The cases show that "0" and an empty 37100 both give a warning and "7" gives info. Sign-off
    // is expected only with 38100 at "0" and 100152 at "1"; "2" or an empty value in the latter
    // turns it off.
    struct Case {
        const char* errorKey;    // 37100
        const char* signOffOff;  // 38100
        const char* signOffKey;  // 100152
        // The level expected of checks without a cap.
        GrWarningLevel::Type level;
        bool signOff;
    } cases[] = {
        {"1", "0", "1", GrWarningLevel::eError, true},  {"0", "0", "1", GrWarningLevel::eWarning, true},
        {"7", "0", "1", GrWarningLevel::eInfo, true},   {"1", "1", "1", GrWarningLevel::eError, false},
        {"1", "0", "2", GrWarningLevel::eError, false}, {"", "0", "", GrWarningLevel::eWarning, false},
    };
    // Has to name the same four checks as the "capped:" entries of SectionRows. All of them are
    // built for versions 4 and 5 only, which is why the test uses version 4.
    const std::set<std::string> capped = {"GOVCheckMetadataFilter", "GOVCheckMetadataType", "GOVCheckDeprecatedXMPAttr",
                                          "GOVCheckMetadataDate"};
    for (const Case& c : cases) {
        for (bool fixesOn : {false, true}) {
            SCOPED_TRACE(std::string("37100=") + c.errorKey + " 38100=" + c.signOffOff + " 100152=" + c.signOffKey +
                         (fixesOn ? " fixes on" : " fixes off"));
            GmProfile profile;
            MakeProfile(profile, 4, fixesOn);
            // Replaces the values set by MakeProfile, so the rest of the section is built as in
            // the comparison of all versions.
            PutKeys(profile, {{37100, c.errorKey}, {38100, c.signOffOff}, {100152, c.signOffKey}});
            Built built;
            Build(built, profile);
            // Counts what the loop really examined, for the test after it.
            size_t checks = 0;
            for (int i = 0; i < 4; ++i)
                for (GOVisitorBase* v : VisitorListGetVisitors(built.List(i))) {
                    // Selections, changes and report contexts are skipped; level and sign-off are
                    // compared for checks alone.
                    if (v->GetType() != GOVisitorBase::kCheck) continue;
                    ++checks;
                    // The text includes the arguments, so the lookup below cuts it at the first
                    // parenthesis: "GOVCheckMetadataFilter(false)" is looked up as
                    // "GOVCheckMetadataFilter".
                    const std::string name = DescribeLegacyVisitor(*v);
                    const bool isCapped = capped.count(name.substr(0, name.find('(')));
                    // The lower of the two levels, which relies on the enumerators rising with
                    // severity. An error becomes a warning for a capped check, while info lies
                    // under the cap and is expected unchanged.
                    const GrWarningLevel::Type level =
                        isCapped && c.level > GrWarningLevel::eWarning ? GrWarningLevel::eWarning : c.level;
                    EXPECT_EQ(v->GetWarningLevel(), level) << name;
                    // A capped check must refuse sign-off even where the section allows it.
                    EXPECT_EQ(v->GetAllowSignOff(), c.signOff && !isCapped) << name;
                }
            // Without this floor, a build that produced no checks would pass, as the loop would
            // have nothing to compare. The rows give well over forty checks for version 4 in both
            // states of the fixes.
            EXPECT_GT(checks, 40u);
        }
    }
}

// Key 2001 decides the logging of every change and removal, except the silent version-key
// change among the fixes, which never logs.
TEST_F(PDFXStandardGolden, FixLoggingFollowsKey2001) {
    // The rows of the other tests are written for "1", so "0" is tried only here.
    for (const char* log : {"0", "1"}) {
        SCOPED_TRACE(log);
        GmProfile profile;
        MakeProfile(profile, 4, true);
        // MakeProfile has already stored "1"; this replaces it.
        profile.Put(2001, GString(log));
        Built built;
        Build(built, profile);
        size_t fixes = 0;
        for (int i = 0; i < 4; ++i)
            for (GOVisitorBase* v : VisitorListGetVisitors(built.List(i))) {
                // Only visitors that alter the document are asked about logging, and the final-fix
                // list is covered as well.
                if (v->GetType() != GOVisitorBase::kChange && v->GetType() != GOVisitorBase::kRemove) continue;
                ++fixes;
                const std::string name = DescribeLegacyVisitor(*v);
                // The index restricts the exception to the fix list. The version-key change of the
                // final-fix list has the same name but follows the key, as the " L" in its row
                // shows.
                const bool silent = i == 1 && name.rfind("GOVChangePDFXVersionKey", 0) == 0;
                // The pointer is turned into a string so that the text is compared and not the
                // address.
                EXPECT_EQ(v->GetLogging(), std::string(log) == "1" && !silent) << kListNames[i] << ": " << name;
            }
        // Guards against a pass with nothing examined, as the count of checks does in the test
        // before.
        EXPECT_GT(fixes, 20u);
    }
}

// Values the section cannot map mark the profile invalid; the section is built all the same,
// with the stated default in place of the value.
TEST_F(PDFXStandardGolden, UnmappableValuesMarkTheProfileInvalid) {
    struct Case {
        const char* name;
        // Part of the case and not mere setup: version 1 has no viewer preferences, so a bad value
        // in 37227 leaves the profile valid there, while version 2 reads it.
        long version;
        std::vector<std::pair<long, const char*>> keys;
        // The expected state of LegacyProfileValid after the build. A case can be valid and still
        // build no visitor, as with page scaling for version 4.
        bool valid;
        // A visitor expected in the fix list, or one that must be absent ("!" in front).
        std::string visitor;
    } cases[] = {
        {"1-bit filter 2 gives CCITT", 1, {{37217, "2"}}, false, "ONEBIT"},
        {"1-bit filter 0 gives Flate", 1, {{37217, "0"}}, true, "ONEBIT-FLATE"},
        {"image filter 5 gives no filter", 1, {{37214, "5"}}, false, "IMAGES-EMPTY"},
        {"image filter 1 gives Flate", 1, {{37214, "1"}}, true, "IMAGES-FLATE"},
        {"DCT quality 9 gives 100", 1, {{37215, "9"}}, false, "IMAGES-100"},
        {"DCT quality 3 gives 25", 1, {{37215, "3"}}, true, "IMAGES-25"},
        {"Trapped 0 builds no fix", 4, {{37219, "0"}}, false, "!GOVChangeTrappedFlag"},
        {"Trapped 2 gives False", 4, {{37219, "2"}}, true, "GOVChangeTrappedFlag(2 false) L"},
        {"Trapped 3 builds no fix", 1, {{37219, "3"}}, false, "!GOVChangeTrappedFlag"},
        {"viewer box 2 is left out", 2, {{37229, "2"}}, false, "VIEWERPREFS-VIEWAREA"},
        {"no viewer box left", 2, {{37227, "2"}, {37229, "2"}}, false, "!GOVChangeViewerPreferences"},
        {"viewer boxes of version 1 are not read", 1, {{37227, "2"}}, true, "!GOVChangeViewerPreferences"},
        {"page scaling kept at size 1", 1, {{37232, "1"}}, true, "GOVRemoveScalingFactor(false) L"},
        {"page scaling removed for version 4 never", 4, {{37232, "1"}}, true, "!GOVRemoveScalingFactor"},
        {"transfer removed alone", 1, {{37240, "0"}, {37239, "1"}}, true, "!GOVChangeApplyTR"},
    };
    const Words words = RowWords();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GmProfile profile;
        MakeProfile(profile, c.version, true);
        for (const auto& key : c.keys) profile.Put(key.first, GString(key.second));
        // Needed for each case, since a case with a bad value leaves the flag cleared.
        LegacyProfileValid = true;
        Built built;
        Build(built, profile);
        EXPECT_EQ(LegacyProfileValid, c.valid);
        const Strings fixes = built.Describe(1);
        std::string wanted = c.visitor;
        const bool absent = wanted[0] == '!';
        // The rest is a bare visitor name without arguments, for the prefix search below.
        if (absent) wanted = wanted.substr(1);
        // Replaces a word by its stored text. The version is not filled in here, so a word with
        // "{v}" in it, such as PAGEBOXES, would never match.
        if (const Strings* word = words.Find(wanted)) wanted = word->back();
        bool found = false;
        // An absent visitor is sought by prefix, so that it counts whatever its arguments are. A
        // present one must match in full, including the trailing " L".
        for (const std::string& v : fixes) found |= absent ? v.rfind(wanted, 0) == 0 : v == wanted;
        EXPECT_EQ(found, !absent) << wanted;
        // Leaves the global flag as other tests expect it, whatever this case did to it.
        LegacyProfileValid = true;
    }
}

// The driver runs the section when keys 1028 and 37000 are both set, first among the
// builders; its four lists reach the table as fix, check, final-fix and final-check list.
TEST_F(PDFXStandardGolden, TheDriverRunsTheSectionForKeys1028And37000) {
    // Key 1028 stays at "1" from MakeProfile, so the two runs differ in 37000 alone.
    for (const char* check : {"0", "1"}) {
        SCOPED_TRACE(std::string("37000=") + check);
        GmProfile profile;
        MakeProfile(profile, 4, true);
        profile.Put(37000, GString(check));
        GOVTable table;
        // The driver fills the table with the visitors of all builders, unlike Build, which calls
        // this section only.
        EXPECT_EQ(BuildVersion2Visitors(table, profile), 0);
        {
            GString message;
            long index = -1;
            // Checks that the joined lists form a table with valid syntax, also when the section
            // is left out. The message is printed on failure.
            EXPECT_EQ(table.CheckSyntax(message, index, true), GOVTable::kSyntaxOK) << message.GetUTF8();
        }
        // Positions of the section's report context in the table. Each of the four lists begins
        // with one, so they mark where the lists start: fixes, checks, final fixes, final checks.
        std::vector<size_t> contexts;
        const GTable<GOVisitorBase*>& visitors = table.GetVisitors();
        for (size_t i = 0; i < visitors.GetCount(); ++i)
            if (DescribeLegacyVisitor(*visitors[i]) == "GOVSetReportContext(4310260)") contexts.push_back(i);
        // Without 37000 the section leaves no trace in the table. The remaining tests index
        // contexts and are skipped.
        if (std::string(check) == "0") {
            EXPECT_TRUE(contexts.empty());
            continue;
        }
        // An assertion that stops the test, because the lines below read contexts[0] to
        // contexts[3].
        ASSERT_EQ(contexts.size(), 4u);
        // Other builders may add to the fix and check lists; the final lists are the section's.
        Built built;
        // A second build from the same profile, used to learn how long the final-fix list is.
        Build(built, profile);
        EXPECT_LT(contexts[0], contexts[1]);
        EXPECT_LT(contexts[1], contexts[2]);
        // The final-check list must begin right where the final-fix list ends. By the rows that
        // list has four visitors: context, selection, version-key change and reset.
        EXPECT_EQ(contexts[3] - contexts[2], VisitorListGetVisitors(built.finalFixes).GetCount());
        // Two places after the context, as GOVSelectOperator(1) comes between. The prefix search
        // leaves open what follows the " L".
        EXPECT_EQ(DescribeLegacyVisitor(*visitors[contexts[2] + 2]).rfind("GOVChangePDFXVersionKey(4) L", 0), 0u);
        EXPECT_EQ(DescribeLegacyVisitor(*visitors[contexts[3] + 2]), "GOVCheckPDFXVersionKey(4) W3 S");
    }
}

// The ICC profiles the profile stores reach the output-intent fix (key 37202) and the
// device-colour fix (keys 37247 to 37249, each only when its key 37207 to 37209 is set).
TEST_F(PDFXStandardGolden, StoredICCProfilesReachTheFixes) {
    // Real profile bytes are needed, since the profile is opened and must prove valid before it is
    // stored.
    const std::string data = SRGBProfileBytes();
    auto icc = std::make_shared<GCICCProfile>(cmsOpenProfileFromMem(data.data(), cmsUInt32Number(data.size())),
                                              GString("sRGB"));
    // Nothing below has meaning without a valid profile, so the test stops here.
    ASSERT_TRUE(icc->IsValid());
    struct Case {
        long version;
        const char* condition;  // 37201
        // False for version 5 only, in line with the AllBut({5}) row of the output-intent fix.
        bool outputIntentFix;
        bool useCondition;
        const char* identifier;
    } cases[] = {
        {1, "1", true, true, "FOGRA39"},
        {1, "0", true, true, ""},  // a profile without a condition: the texts are left empty
        {4, "1", true, true, "FOGRA39"},
        {5, "1", false, false, ""},  // PDF/X-4p gets no output-intent fix
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " 37201=" + c.condition);
        GmProfile profile;
        MakeProfile(profile, c.version, true);
        // The same profile goes under three keys; 37247 is left without one on purpose, to try a
        // space that is asked for but not stored.
        WriteLegacyICCProfile(profile, 37202, icc);
        WriteLegacyICCProfile(profile, 37248, icc);
        WriteLegacyICCProfile(profile, 37249, icc);
        // Key 37203 is on here, unlike in MakeProfile, so that the output-intent fix uses the
        // stored profile. Of the three default spaces the first two are asked for and the third is
        // not.
        PutKeys(profile, {{37201, c.condition}, {37203, "1"}, {37207, "1"}, {37208, "1"}, {37209, "0"}});
        Built built;
        Build(built, profile);
        // Both pointers refer to visitors owned by the lists of built, so they are valid only
        // within this round of the loop.
        const GOVChangePDFXOutputIntent* intent = nullptr;
        GOVChangePDFX3DeviceColors* colors = nullptr;
        for (GOVisitorBase* v : VisitorListGetVisitors(built.fixes)) {
            // Only the fix list is searched. The casts tell the two fixes from the other visitors
            // and give access to values that are read here directly and not through the
            // description.
            if (auto* i = dynamic_cast<const GOVChangePDFXOutputIntent*>(v)) intent = i;
            if (auto* d = dynamic_cast<GOVChangePDFX3DeviceColors*>(v)) colors = d;
        }
        // Compares presence with the expectation both ways, so version 5 fails if the fix turns
        // up.
        ASSERT_EQ(intent != nullptr, c.outputIntentFix);
        if (intent) {
            EXPECT_TRUE(intent->GetUseCondition());
            EXPECT_TRUE(intent->GetUseICC());
            EXPECT_EQ(intent->GetIdentifier().GetUTF8(), c.identifier);
            // Tests that profile data arrived, not what the bytes are.
            EXPECT_FALSE(intent->GetProfileData().IsEmpty());
            EXPECT_FALSE(intent->GetLastFlag());
        }
        // The first default space is asked for without a stored profile, the third is stored
        // but not asked for.
        ASSERT_TRUE(colors);
        // A space that was left out may be an uninitialised handle or a PDF null; both count as
        // missing. The handle is tested for being initialised first.
        auto has = [&](int i) {
            QPDFObjectHandle space = colors->GetSpace(i);
            return space.isInitialized() && !space.isNull();
        };
        // Index 0 belongs to keys 37207 and 37247, 1 to 37208 and 37248, 2 to 37209 and 37249.
        // Only index 1 has both its request and its profile.
        EXPECT_FALSE(has(0));
        EXPECT_TRUE(has(1));
        EXPECT_FALSE(has(2));
        // Zero for all versions tried here, matching the GOVChangePDFX3DeviceColors(0) row: the
        // version of the profile is not passed on to this fix.
        EXPECT_EQ(colors->GetPDFXVersion(), 0);
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
