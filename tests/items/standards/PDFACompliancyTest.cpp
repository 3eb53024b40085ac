// The PDF/A compliance item: its check and fix programmes per version, compared row by row
// with tables written out here; the held fixes and the colour fallback; the shared flags;
// defaults, stored form, older profiles, comparison and summary lines.
#include <gtest/gtest.h>

#include "GOVCodes.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "../document/ItemVisitorText.h"
#include "../document/ScopedLegacyKeys.h"
#include "GOPDFXSupport.h"
#include "GOVReportContext.h"
#include "GOVXMPSchemaVisitors.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetPDFACompliancy.h"
#include "GpetProfileItemManager.h"
#include "StandardsItemsTestSupport.h"
#include "VisitorClassName.h"

namespace {
namespace TARVEX_UNITY_ID {
using A = GpetPDFACompliancy;

// A visitor as its class and its own stored settings in key order ("GOVCheckImageFilters 288
// true"); a report context as "context ID"; a held fix item's visitors are described alike.
std::string Describe(const GOVisitorBase& visitor) {
    if (auto* context = dynamic_cast<const GOVSetReportContext*>(&visitor))
        return "context " + std::to_string(context->GetContextStringID());
    if (dynamic_cast<const GOVResetReportContext*>(&visitor)) return "reset";
    std::string text = VisitorClassName(visitor);
    GmProfile store;
    GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
    try {
        visitor.Save(settings);
    } catch (const std::exception&) {
        // A visitor holding objects of another document (an ICC-based colour space of a fix
        // item) is not stored here: its class stands for it.
        return text + " (held objects)";
    }
    std::vector<std::pair<long, std::string>> own;
    for (const GName& key : settings.GetDict().GetKeys()) {
        const std::string name = key.GetString();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const long number = std::stol(name);
        if (number >= 100000) continue;
        const GBuffer value = settings.GetDict().Get(key).Unparse();
        own.emplace_back(number, std::string(value.GetData(), value.GetSize()));
    }
    std::sort(own.begin(), own.end());
    for (const auto& entry : own) text += " " + entry.second;
    return text;
}

Strings DescribeAll(GpetVisitorList& list) {
    Strings out;
    for (GOVisitorBase* v : VisitorListGetVisitors(list)) out.push_back(Describe(*v));
    return out;
}

// Whether each described row starts with the expected row, token by token (an expected row
// names the class and the arguments that matter).
void ExpectRows(const Strings& actual, const Strings& expected) {
    const size_t n = std::max(actual.size(), expected.size());
    for (size_t i = 0; i < n; ++i) {
        const std::string a = i < actual.size() ? actual[i] : "(none)";
        const std::string e = i < expected.size() ? expected[i] : "(none)";
        const bool prefix = a.compare(0, e.size(), e) == 0 && (a.size() == e.size() || a[e.size()] == ' ');
        EXPECT_TRUE(prefix) << "row " << i << ": " << a << "\n   expected: " << e;
        if (!prefix) return;
    }
}

// The parent rules of a version as the groups use them.
long ParentOf(long version) {
    return version == 0 || version == 1 ? 6 : version >= 2 && version <= 4 ? 7 : -1;
}

// The check programme, written from the item's design, per version; fixRuns when the fix pass
// handles OPI and the version key.
Strings ExpectedChecks(long v, bool fixRuns) {
    const long p = ParentOf(v);
    const bool p6 = p == 6, p7 = p == 7;
    const std::string P = std::to_string(p), V = std::to_string(v);
    Strings rows;
    auto add = [&](bool when, const std::string& row) {
        if (when) rows.push_back(row);
    };
    add(true, "context " + std::to_string(v >= 0 && v <= 4 ? 4310262 + v : -1));
    // Structure.
    add(true, "GOVSelectOperator 1");
    add(true, "GOVCheckSeparatedPage");
    add(true, "GOVCheckDocumentFlags 1 true");
    add(!p7, "GOVCheckComprObjStreams false");  // PDF/A-2 allows object streams
    add(true, "GOVCheckScalingFactor");
    // Colour.
    add(true, "GOVCheckPDFXOutputIntent " + P + " false false () () ()");
    add(p7, "GOVCheckDeviceNColorants");
    add(p7, "GOVCheckDeviceNProcessCS");
    add(p7, "GOVCheckSolidities");
    add(p7, "GOVCheckSpotAmbiguity true");
    add(p7, "GOVCheckPrintingOrder");
    add(p7, "GOVCheckDeviceNAttr");
    add(!p7, "GOVCheckNChannel");
    add(true, "GOVCheckDefaultColors " + P);
    add(true, "GOVCheckICCProfileVersion");
    // The pairs (type, ICC space) of fill, stroke and image, stored as the three types
    // followed by the three ICC spaces.
    const char* pairs[] = {"6 -1 -1 4 -1 -1", "-1 6 -1 -1 4 -1", "-1 -1 6 -1 -1 4"};
    const char* modes[] = {"GOVCheckOverprintMode", "GOVCheckOverprintMode", "GOVCheckOverprintMode"};
    for (int run = 0; run < 3 && p7; ++run) {
        add(true, "context " + std::to_string(4310990 + run));
        add(true, "GOVSelectOperator 1");
        add(true, std::string("GOVSelectByColorSpace ") + pairs[run]);
        add(true, "GOVSelectOperator 4");
        if (run == 2) {
            add(true, "GOVSelectImageType 4");
            add(true, "GOVSelectOperator 4");
        }
        add(true, modes[run]);
        add(true, "reset");
    }
    add(true, "GOVSelectByOutputIntentCS");
    add(true, "GOVCheckICCDiffOutputIntent");
    add(true, "GOVSelectOperator 1");
    add(true, "GOVCheckBitsPerChannel 16");
    // Fonts.
    add(!p7, "GOVCheckOpenTypeEmbedded false");
    add(true, "GOVSelectFontEmbedded false");
    add(true, "GOVCheckFontEmbedded true false true");
    add(true, "GOVSelectFontEmbedded true");
    add(true, "GOVCheckMissingCharacters false true");
    add(true, "GOVSelectOperator 1");
    add(p7, "GOVCheckInvalidCharacters");
    add(true, "GOVCheckFontWidths");
    add(true, "GOVCheckFontEncoding");
    add(true, "GOVCheckType0CMap");
    add(true, "GOVCheckType2CIDToGIDMap");
    add(true, "GOVCheckGlyphSet");
    add(true, "GOVCheckFontToUnicode");
    // External content.
    add(true, "GOVSelectOperator 1");
    add(!fixRuns, "GOVCheckOPIType 0");
    add(true, "GOVCheckExternalStreams");
    add(true, "GOVCheckReferenceXObjects");
    add(p6, "GOVCheckFileSpecs");
    add(p6, "GOVCheckNameTree");
    add(p7, "GOVCheckFileSpecKeys");
    // Compression.
    add(true, "GOVSelectOperator 1");
    add(true, "GOVSelectOperator 1");
    add(true, "GOVCheckPDFXStreamFilters " + P);
    add(true, std::string("GOVCheckImageFilters ") + (p6 ? "288" : "32") + " true");
    add(p7, "GOVCheckPDFXJPXImage");
    // Metadata.
    add(true, "GOVCheckMetadataPresent");
    add(true, "GOVCheckMetadataWellFormed");
    add(true, "GOVCheckMetadataType");
    add(true, "GOVCheckDeprecatedXMPAttr");
    // Only PDF/A-1 asks the information dictionary and the XMP packet to agree.
    add(p6, "GOVCheckMetadataConsistent true 1 false");
    add(true, "GOVCheckPDFAXMPSchemas " + P);
    add(true, "GOVCheckFontMetadata");
    add(p6, "GOVCheckMetadataFilter");
    add(p6 || p7, "GOVCheckPDFX4XMPPrefixes");
    add(!fixRuns, "GOVCheckPDFAVersionKey " + V);
    add(true, "GOVCheckDocumentID");
    // Rendering.
    add(true, std::string("GOVCheckTransfer ") + (p7 ? "4" : "3"));
    add(p7, "GOVCheckHalftonePhase");
    add(p7, "GOVCheckPDFXHalftone");
    add(true, "GOVCheckRenderingIntent 5241856 () 6973");
    add(p7, "GOVCheckBlendModes");
    add(p6, "GOVCheckTransparency false false false");
    add(true, "GOVCheckImageInterpolate");
    // Security (the access-control rule for parents 4, 5 and 7 only).
    add(true, "GOVSelectOperator 1");
    add(true, "GOVCheckDocEncryption 0 () true");
    add(p7, "GOVCheckAccessControl");
    // Interactive content.
    // The types each part forbids (ISO 19005-1 6.5.2, ISO 19005-2 6.3.1), by the named bits;
    // flags and appearances of every annotation (a popup without /F is exempt under part 2).
    add(true, "GOVCheckAnnotationType " + std::to_string(long(p6 ? kGOVAnnotForbiddenPDFA1 : kGOVAnnotForbiddenPDFA2)));
    add(true, "GOVSelectAnnotation " + std::to_string(long(kGOVAnnotPDFAJudged)));
    add(true, "GOVSelectPages");
    add(true, "GOVSelectOperator 3");
    add(true, std::string("GOVCheckAnnotFlags 4 true ") + (p6 ? "false" : "true"));
    for (const char* flag : {"2 false", "1 false", "32 false"}) add(true, std::string("GOVCheckAnnotFlags ") + flag);
    add(p7, "GOVCheckAnnotFlags 256 false");
    add(true, "GOVCheckAppearances");
    add(true, "GOVSelectOperator 1");
    add(p6, "GOVSelectOperator 1");
    // The action types each part allows; widget actions, additional actions and
    // NeedAppearances by each part's clauses.
    add(p6, "GOVCheckActions [ 1 2 4 5 9 14 ]");
    add(!p6, "GOVCheckActions [ 1 2 4 5 9 14 15 ]");
    add(true, "GOVCheckAdditionalActions");
    add(true, "GOVCheckJavascript");
    add(p7, "GOVCheckAltPresentations");
    add(p7, "GOVCheckXFAForm");
    add(p7, "GOVCheckSubPageNavigation");
    add(true, "GOVCheckImageAlternates false");
    add(true, "GOVCheckOptionalContent");
    // File structure.
    add(true, "GOVCheckHighASCIIBytesInHeader");
    add(true, "GOVCheckPS");
    add(true, "GOVCheckUnknown");
    add(true, "GOVCheckPDFAContentRules " + V);
    add(true, "GOVCheckHeaderGarbage");
    add(p7, "GOVCheckNameEncoding 0");
    add(p7, "GOVCheckNameEncoding 1");
    add(p7, "GOVCheckNameEncoding 2");
    add(true, "GOVCheckTrailingGarbage");
    add(true, "GOVCheckPDFAFileStructure " + V);
    add(true, "reset");
    return rows;
}

// The fix programme per version; held names the fix kinds the item holds, each standing for
// its own rows (marked "fix N ..." in the expected rows and expanded by the caller).
Strings ExpectedFixes(long v, const std::vector<long>& held) {
    const long p = ParentOf(v);
    const bool p6 = p == 6, p7 = p == 7;
    auto holds = [&](long kind) { return std::find(held.begin(), held.end(), kind) != held.end(); };
    Strings rows;
    auto add = [&](bool when, const std::string& row) {
        if (when) rows.push_back(row);
    };
    auto fix = [&](bool when, long kind) {
        if (when && holds(kind)) rows.push_back("fix " + std::to_string(kind));
    };
    add(true, "context " + std::to_string(v >= 0 && v <= 4 ? 4310262 + v : -1));
    // Structure.
    add(true, "GOVSelectOperator 1");
    add(true, "GOVRemoveComprObjStreams");
    fix(true, 5);
    // Alternate images.
    add(true, "GOVSelectImageAlternates true");
    add(true, "GOVChangeRemoveAlternates 0");
    // Form field appearances, before the colour and font fixes treat them.
    add(true, "GOVSelectOperator 1");
    add(true, "GOVChangeFieldAppearances");
    // Colour, with the device-colour fallback when kind 2 is not held.
    fix(true, 14);
    add(true, "GOVSelectByOutputIntentCS");
    add(true, "GOVSelectICCDiffOutputIntent");
    add(true, "GOVSelectOperator 4");
    add(true, "GOVChangeRemoveICCTagColor");
    add(true, "GOVSelectByOutputIntentCS");
    add(true, "GOVSelectICCDiffOutputIntent");
    add(true, "GOVSelectOperator 4");
    add(true, "GOVChangeRemoveICCTagColor");
    add(!p7, "GOVSelectOperator 1");
    add(!p7, "GOVChangeRemoveNChannel 4");
    fix(true, 2);
    add(!holds(2), "GOVSelectOperator 1");
    add(!holds(2), "GOVChangePDFX3DeviceColors");
    // Fonts.
    add(!p7, "GOVSelectOpenTypeEmbedded");
    add(!p7, "GOVChangeStripOpenType");
    add(p7, "GOVSelectOperator 1");
    add(p7, "GOVChangeInvalidCharacters");
    add(true, "GOVSelectOperator 1");
    add(true, "GOVChangeFontWidths");
    add(true, "GOVSelectFontEmbedded false");
    add(true, "GOVSelectParentContentObject");
    add(true, "GOVSelectOperator 3");
    add(true, "GOVChangeEmbedFont 0 true true");
    add(true, "GOVSelectOperator 1");
    add(true, "GOVChangeFontWidths");
    // External content.
    add(true, "GOVSelectOperator 1");
    add(true, "GOVSelectObjectsWithOPI");
    add(true, "GOVChangeRemoveOPI");
    add(true, "GOVChangeRemoveExternalStreams");
    // Compression.
    fix(true, 1);
    fix(true, 0);
    add(true, "GOVSelectOperator 1");
    add(true, "GOVCompressStreams true false true true");
    // Metadata.
    fix(true, 15);
    add(true, p6 ? "GOVSelectMetadataConsistent true 1 false" : "GOVSelectMetadataConsistent false 0 false");
    add(true, "GOVChangeMetadataConsistent false");
    add(true, "GOVSelectOperator 1");
    add(true, "GOVChangeFontMetadata");
    add(true, "GOVSelectOperator 1");
    add(true, "GOVChangePDFAVersionKey " + std::to_string(v));
    add(true, "GOVSelectOperator 1");
    add(true, "GOVChangeDocumentID");
    add(true, "GOVChangePDFAXMPSchemas");
    // Rendering.
    fix(true, 6);
    add(p7, "GOVChangeRemoveHTP");
    add(p7, "GOVSelectExtGState");
    add(p7, "GOVChangeRemoveHT 0");
    fix(p6, 9);
    // ISO 19005-1: the transparency groups, once what they hold is opaque.
    add(p6 && holds(9), "GOVSelectOperator 1");
    add(p6 && holds(9), "GOVChangeRemoveTransparencyGroups");
    // Actions.
    add(true, "GOVSelectOperator 1");
    // Every action type the part does not allow.
    add(true, p6 ? "GOVChangeRemoveActions [ 0 3 6 7 8 10 11 12 13 15 16 17 18 19 20 21 22 23 ]"
                 : "GOVChangeRemoveActions [ 0 3 6 7 8 10 11 12 13 16 17 18 19 20 21 22 23 ]");
    add(true, "GOVSelectOperator 1");
    add(true, "GOVChangeRemoveJavascript");
    // Additional actions and widget actions of any type.
    add(true, "GOVChangeAdditionalActions");
    add(true, "GOVSelectOperator 1");
    add(p6, "GOVChangeOCFlatten");
    add(!p6, "GOVChangeOptionalContent");
    // PostScript.
    add(true, "GOVSelectType");
    add(true, "GOVRemovePSX");
    add(true, "GOVSelectOperator 1");
    add(true, "GOVChangeRemoveFormPostScript");
    add(true, "reset");
    return rows;
}

// The rows of the fix items the item holds, put in place of their "fix N" marks.
Strings ExpandFixes(const Strings& rows, const A& item, bool logging) {
    Strings out;
    for (const std::string& row : rows) {
        if (row.rfind("fix ", 0) != 0) {
            out.push_back(row);
            continue;
        }
        GpetPDFStandardsFixesItem* fix = item.FindFix(std::stol(row.substr(4)));
        EXPECT_TRUE(fix) << row;
        if (!fix) continue;
        GpetVisitorList list;
        fix->CreateFixVisitors(nullptr, logging, list);
        for (const std::string& r : DescribeAll(list)) out.push_back(r);
    }
    return out;
}

std::unique_ptr<A> MakeItem(long version, bool fixOn) {
    auto item = std::make_unique<A>();
    item->SetDefaults();
    item->SetParameter(A::kVersion, GValue(version));
    item->SetParameter(A::kFixOn, GValue(fixOn));
    return item;
}

// Other fixtures of this executable register test holders as item 48: the real item again.
class PDFACompliancy : public StandardsItemsTest {
protected:
    void SetUp() override {
        StandardsItemsTest::SetUp();
        GpetRegisterPDFACompliancy();
    }
};

const long kVersions[] = {0, 1, 2, 3, 4, 7, -1};

TEST_F(PDFACompliancy, ParentRulesOfTheVersions) {
    const struct {
        long version, parent;
    } cases[] = {{0, 6}, {1, 6}, {2, 7}, {3, 7}, {4, 7}, {5, -1}, {-1, -1}, {7, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(GOPDFXSupport::GetPDFAParentVersion(c.version), c.parent) << c.version;
        EXPECT_EQ(GOPDFXSupport::IsPDFA(GOPDFXSupport::GetPDFAParentVersion(c.version)), c.parent != -1);
    }
}

TEST_F(PDFACompliancy, CheckProgrammeFollowsTheVersion) {
    for (long version : kVersions) {
        SCOPED_TRACE("version " + std::to_string(version));
        // The fix flag alone (fixing not enabled for the profile) leaves the programme whole.
        for (bool fixOn : {false, true}) {
            auto item = MakeItem(version, fixOn);
            GpetVisitorList list;
            item->CreateCheckVisitors(nullptr, list);
            ExpectRows(DescribeAll(list), ExpectedChecks(version, false));
        }
    }
}

TEST_F(PDFACompliancy, FixProgrammeHoldsTheFixItemsInPlace) {
    for (long version : kVersions) {
        SCOPED_TRACE("version " + std::to_string(version));
        auto item = MakeItem(version, true);
        for (bool logging : {true, false}) {
            GpetVisitorList list;
            item->CreateFixVisitors(nullptr, logging, list);
            ExpectRows(DescribeAll(list), ExpandFixes(ExpectedFixes(version, HeldKinds(*item)), *item, logging));
        }
    }
}

TEST_F(PDFACompliancy, EveryFixKindOfferedTakesItsPlace) {
    // Items holding every offered kind: kind 2 replaces the device-colour fallback, kind 9
    // runs for the PDF/A-1 rules only.
    for (long version : {1L, 3L, 4L}) {
        SCOPED_TRACE("version " + std::to_string(version));
        auto item = MakeItem(version, true);
        item->SetParameter(A::kVersion, GValue(version));
        for (long kind : GpetGetOfferedFixKinds(version, false))
            if (!item->HasFix(kind)) item->AddFix(kind);
        EXPECT_TRUE(item->HasFix(2));
        GpetVisitorList list;
        item->CreateFixVisitors(nullptr, true, list);
        const Strings rows = DescribeAll(list);
        ExpectRows(rows, ExpandFixes(ExpectedFixes(version, HeldKinds(*item)), *item, true));
        // Only the fix item's own device-colour change, none of the fallback.
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [](const std::string& r) { return r.rfind("GOVChangePDFX3DeviceColors", 0) == 0; }),
                  1);
    }
}

TEST_F(PDFACompliancy, WithoutFixItemsTheGroupsKeepTheirOwnRowsAndTheColourFallback) {
    for (long version : {0L, 2L, 3L}) {
        auto item = MakeItem(version, true);
        item->SetFixes(GTable<GpetPDFStandardsFixesItem*>());
        GpetVisitorList list;
        item->CreateFixVisitors(nullptr, true, list);
        const Strings rows = DescribeAll(list);
        ExpectRows(rows, ExpectedFixes(version, {}));
    }
}

TEST_F(PDFACompliancy, FixOffAppendsNoFixAndNoFinalVisitors) {
    for (long version : kVersions) {
        auto item = MakeItem(version, false);
        GpetVisitorList fixes, finalFixes, finalChecks;
        item->CreateFixVisitors(nullptr, true, fixes);
        item->CreateFinalFixVisitors(nullptr, true, finalFixes);
        item->CreateFinalCheckVisitors(nullptr, finalChecks);
        EXPECT_EQ(VisitorListGetCount(fixes) + VisitorListGetCount(finalFixes) + VisitorListGetCount(finalChecks), 0);
    }
}

TEST_F(PDFACompliancy, FinalVisitorsSetAndExamineTheVersionKey) {
    for (long version : kVersions) {
        SCOPED_TRACE(version);
        const std::string context = "context " + std::to_string(A::GetReportContextID(version));
        auto item = MakeItem(version, true);
        GpetVisitorList finalFixes, finalChecks;
        item->CreateFinalFixVisitors(nullptr, true, finalFixes);
        item->CreateFinalCheckVisitors(nullptr, finalChecks);
        const std::string v = std::to_string(version);
        ExpectRows(DescribeAll(finalFixes), {context, "GOVSelectOperator 1", "GOVChangePDFAVersionKey " + v, "reset"});
        ExpectRows(DescribeAll(finalChecks), {context, "GOVSelectOperator 1", "GOVCheckPDFAVersionKey " + v, "reset"});
    }
}

// Which flags each visitor holds: every check that takes part in the verdict holds the item's
// check status, the version-key check none; the silent version-key change holds the log flag
// only and does not log, the final one holds both and logs as asked.
TEST_F(PDFACompliancy, SharedFlagsReachTheirVisitors) {
    for (long version : {1L, 3L}) {
        auto item = MakeItem(version, true);
        const GSmartPtr<bool>& status = item->GetSharedPDFXCheckStatus();
        const GSmartPtr<bool>& log = item->GetSharedLogVersionChangeStatus();
        ASSERT_TRUE(status && log);
        EXPECT_FALSE(*status);
        EXPECT_FALSE(*log);

        GpetVisitorList checks, fixes, finalFixes, finalChecks;
        item->CreateCheckVisitors(nullptr, checks);
        item->CreateFixVisitors(nullptr, true, fixes);
        item->CreateFinalFixVisitors(nullptr, true, finalFixes);
        item->CreateFinalCheckVisitors(nullptr, finalChecks);
        int shared = 0;
        for (GOVisitorBase* v : VisitorListGetVisitors(checks)) {
            auto* part = dynamic_cast<GOPDFXSupport::GOPartialPDFXCheck*>(v);
            if (!part) continue;
            if (dynamic_cast<GOVCheckPDFAVersionKey*>(v)) {
                EXPECT_FALSE(part->GetSharedPDFXCheckStatus());
                continue;
            }
            EXPECT_EQ(part->GetSharedPDFXCheckStatus(), status) << VisitorClassName(*v);
            ++shared;
        }
        EXPECT_GT(shared, 10);
        for (GOVisitorBase* v : VisitorListGetVisitors(finalChecks))
            if (auto* part = dynamic_cast<GOPDFXSupport::GOPartialPDFXCheck*>(v)) {
                EXPECT_FALSE(part->GetSharedPDFXCheckStatus());
            }

        int changes = 0;
        for (GOVisitorBase* v : VisitorListGetVisitors(fixes)) {
            auto* change = dynamic_cast<GOVChangePDFAVersionKey*>(v);
            if (!change) continue;
            ++changes;
            EXPECT_FALSE(change->GetLogging());
            EXPECT_EQ(change->GetSharedLogVersionChangeStatus(), log);
            EXPECT_FALSE(change->GetSharedPDFXCheckStatus());
        }
        EXPECT_EQ(changes, 1);
        auto* last = dynamic_cast<GOVChangePDFAVersionKey*>(VisitorListGetVisitors(finalFixes)[2]);
        ASSERT_TRUE(last);
        EXPECT_TRUE(last->GetLogging());
        EXPECT_EQ(last->GetSharedPDFXCheckStatus(), status);
        EXPECT_EQ(last->GetSharedLogVersionChangeStatus(), log);

        // Clones (the compiler appends clones) share the flags with their originals.
        std::unique_ptr<GOVisitorBase> clone(last->CreateClone());
        auto* cloned = dynamic_cast<GOVChangePDFAVersionKey*>(clone.get());
        ASSERT_TRUE(cloned);
        EXPECT_EQ(cloned->GetSharedPDFXCheckStatus(), status);
        EXPECT_EQ(cloned->GetSharedLogVersionChangeStatus(), log);
    }
}

TEST_F(PDFACompliancy, SeverityReachesEveryCheck) {
    auto item = MakeItem(3, false);
    item->SetParameter(kGpetKeySeverity, GValue(2L));  // error with sign-off
    GpetVisitorList list;
    item->CreateCheckVisitors(nullptr, list);
    int checks = 0;
    for (GOVisitorBase* v : VisitorListGetVisitors(list)) {
        if (v->GetType() != GOVisitorBase::kCheck) continue;
        auto* logging = dynamic_cast<GrDefaultLogging*>(v);
        ASSERT_TRUE(logging);
        EXPECT_EQ(logging->GetWarningLevel(), GrWarningLevel::eError) << VisitorClassName(*v);
        EXPECT_TRUE(logging->GetAllowSignOff()) << VisitorClassName(*v);
        ++checks;
    }
    EXPECT_GE(checks, 40);
}

TEST_F(PDFACompliancy, NewItemHoldsItsDefaults) {
    GpetProfileItemManager* manager = GetProfileItemManager();
    std::unique_ptr<GpetProfileItem> made(manager->CreateItem(A::kTypeID));
    ASSERT_TRUE(made);
    auto* item = dynamic_cast<A*>(made.get());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetLongParameter(A::kVersion, -5), 1);
    EXPECT_FALSE(item->GetBoolParameter(A::kFixOn, true));
    EXPECT_EQ(item->GetStandardVersion(), 1);
    EXPECT_FALSE(item->IsPDFX());
    EXPECT_EQ(HeldKinds(*item), (std::vector<long>{0, 1, 6, 5, 14}));
    EXPECT_EQ(item->GetTitleStringID(), 204612);
    EXPECT_EQ(item->GetDescriptionStringID(), 203985);
    EXPECT_TRUE(item->GetHasFix());
    EXPECT_EQ(item->GetCheckSelectionGroup(), kGpetGroupNone);
    EXPECT_EQ(item->GetFixSelectionGroup(), kGpetGroupNone);
    const long contexts[] = {4310262, 4310263, 4310264, 4310265, 4310266};
    for (long v = 0; v <= 4; ++v) EXPECT_EQ(A::GetReportContextID(v), contexts[v]);
    EXPECT_EQ(A::GetReportContextID(5), -1);
    EXPECT_EQ(A::GetReportContextID(-1), -1);
}

TEST_F(PDFACompliancy, StoredFormRoundTripsAndAMissingVersionReadsZero) {
    auto item = MakeItem(4, true);
    item->RemoveFix(6);
    GmProfile store;
    GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
    item->Save(settings);
    EXPECT_EQ(settings.GetDict().GetIntegerValue(A::kVersion), 4);
    A back;
    back.Load(settings);
    EXPECT_EQ(back.GetLongParameter(A::kVersion), 4);
    EXPECT_TRUE(back.GetBoolParameter(A::kFixOn));
    EXPECT_EQ(HeldKinds(back), (std::vector<long>{0, 1, 5, 14}));
    EXPECT_TRUE(back.AreStoredFixesReadable(settings.GetDict()));

    GOPDFDict bare(store.GetDoc());
    bare.PutInteger(GAKey(long(kGpetKeyTypeID)), A::kTypeID);
    A fromBare;
    fromBare.SetDefaults();
    fromBare.Load(GOVisitorSettings(bare));
    EXPECT_EQ(fromBare.GetLongParameter(A::kVersion, -5), 0);
    EXPECT_FALSE(fromBare.GetBoolParameter(A::kFixOn, true));
    EXPECT_TRUE(fromBare.GetFixes().GetSize() == 0);
}

TEST_F(PDFACompliancy, OlderProfilesGiveSeverityFixAndVersion) {
    ScopedLegacyKeys keys;
    const long error = 40200 + ScopedLegacyKeys::kErrorOffset;
    const struct Case {
        const char* name;
        std::vector<std::pair<long, const char*>> keys;
        long result;
        std::vector<std::pair<long, GValue>> expected;
        std::vector<long> held;
    } cases[] = {
        {"SectionAndCheckOn",
         {{1035, "1"}, {40200, "1"}, {error, "1"}, {40203, "1"}, {40202, "3"}},
         1,
         {{kGpetKeySeverity, GValue(1L)}, {A::kFixOn, GValue(true)}, {A::kVersion, GValue(3L)}},
         {}},
        {"Version1FixOff",
         {{1035, "1"}, {40200, "1"}, {40203, "0"}, {40202, "1"}},
         1,
         {{kGpetKeySeverity, GValue(0L)}, {A::kFixOn, GValue(false)}, {A::kVersion, GValue(1L)}},
         {}},
        {"SectionOff", {{1035, "0"}, {40200, "1"}, {40203, "1"}, {40202, "3"}}, 0, {{A::kVersion, GValue(1L)}}, {}},
        {"CheckOff", {{1035, "1"}, {40200, "0"}, {40203, "1"}, {40202, "0"}}, 0, {{A::kFixOn, GValue(false)}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        A item;
        item.SetDefaults();
        ExpectLegacyImport(item, c.keys, c.result, c.expected, {40200, 40203, 40202}, 1035);
        // The default fix items are gone; only kinds whose own import accepted the profile
        // stay (none of them finds its keys here).
        EXPECT_EQ(HeldKinds(item), c.held);
    }
}

TEST_F(PDFACompliancy, EqualByVersionOnlyAndNeverStricter) {
    GmProfile p1, p2;
    auto a = MakeItem(3, false);
    auto b = MakeItem(3, true);
    b->RemoveFix(0);
    auto c = MakeItem(1, false);
    EXPECT_TRUE(a->IsEqualTo(*b, p1, p2));
    EXPECT_TRUE(b->IsEqualTo(*a, p2, p1));
    EXPECT_FALSE(a->IsEqualTo(*c, p1, p2));
    EXPECT_FALSE(a->IsAtLeastAsStrictAs(*c, p1, p2));
    EXPECT_FALSE(c->IsAtLeastAsStrictAs(*a, p1, p2));
}

TEST_F(PDFACompliancy, SummaryLinesNameTheVersionAndTheFixes) {
    const struct Case {
        long version;
        bool fixOn;
        std::vector<int32_t> checkLines, fixLines;
    } cases[] = {
        {1, false, {205100, 205111}, {}},
        {3, true, {205100, 205113}, {205171, 205150}},
        {0, true, {205100, 205110}, {205171, 205150}},
        {9, false, {205100, 200299}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        auto item = MakeItem(c.version, c.fixOn);
        GpetItemSummary summary;
        item->DescribeSettings(summary);
        std::vector<int32_t> checks, fixes;
        for (const GLngString& line : summary.checkLines) checks.push_back(line.GetID());
        for (const GLngString& line : summary.fixLines) fixes.push_back(line.GetID());
        EXPECT_EQ(checks, c.checkLines);
        ASSERT_GE(fixes.size(), c.fixLines.size());
        EXPECT_EQ(Strings(), Strings());
        for (size_t i = 0; i < c.fixLines.size(); ++i) EXPECT_EQ(fixes[i], c.fixLines[i]);
        if (!c.fixOn) continue;
        // The version line names the version's text; the held fixes follow with their lines.
        EXPECT_EQ(summary.fixLines[1].GetParams().size(), 1u);
        GpetItemSummary held;
        for (GpetPDFStandardsFixesItem* fix : item->GetFixes()) fix->DescribeFix(held);
        EXPECT_EQ(fixes.size(), 2 + held.fixLines.GetSize() + held.checkLines.GetSize());
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
