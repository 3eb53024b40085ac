// The PDF/X compliance item (type 47): its check and fix programmes per version against the
// tables of its topics, its final passes, defaults, stored form, older profiles, comparison
// and summary.
#include <gtest/gtest.h>

#include "ItemPDFXRows.h"
#include "ItemRowDiff.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <typeinfo>
#include <set>
#include <string>
#include <vector>

#include "../document/ImageItemsTestSupport.h"
#include "../document/ItemVisitorText.h"
#include "../document/ScopedLegacyKeys.h"
#include "GException.h"
#include "GOPDFXSupport.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItems.h"
#include "GpetPDFXCompliancy.h"
#include "GpetProfileItemManager.h"
#include "StandardsItemsTestSupport.h"

namespace {
namespace TARVEX_UNITY_ID {
using X = GpetPDFXCompliancy;

// The versions each programme is compiled for: the six the item offers and one outside them
// (7, which some rows treat on its own).
const Versions kAll = {0, 1, 2, 3, 4, 5, 7};
const Versions kX4 = {4, 5};
const Versions kNotX4 = {0, 1, 2, 3, 7};

Versions AllBut(std::initializer_list<long> versions) {
    return Without(kAll, versions);
}

// A visitor as the tables below name it: "GOVCheckFoo(1 true)", and for a check its warning
// level and sign-off (" W3 S") and the shared flags it holds (" F" the item's check status,
// " V" the item's version-change status); for a change " L" when it logs.
std::string Row(const X& item, const GOVisitorBase& v) {
    std::string text;
    try {
        text = imageitems::Describe(v);
    } catch (const GException&) {
        // A visitor holding objects of another document cannot store its settings in a new
        // store (the device-colour change with its colour spaces): its class stands alone.
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(v).name(), nullptr, nullptr, &status);
        text = std::string(status == 0 && name ? name : "?") + "(objects of another document)";
        std::free(name);
    }
    if (v.GetType() == GOVisitorBase::kCheck)
        text += " W" + std::to_string(v.GetWarningLevel()) + (v.GetAllowSignOff() ? " S" : "");
    if (v.GetType() == GOVisitorBase::kChange || v.GetType() == GOVisitorBase::kRemove)
        text += v.GetLogging() ? " L" : "";
    if (auto* partial = dynamic_cast<const GOPDFXSupport::GOPartialPDFXCheck*>(&v))
        if (partial->GetSharedPDFXCheckStatus() == item.GetSharedPDFXCheckStatus()) text += " F";
    if (auto* change = dynamic_cast<const GOPDFXVersionSupport::GOPartialPDFXVersionChange*>(&v))
        if (change->GetSharedLogVersionChangeStatus() == item.GetSharedLogVersionChangeStatus()) text += " V";
    return text;
}

Strings Rows(const X& item, GpetVisitorList& list) {
    Strings out;
    for (GOVisitorBase* v : VisitorListGetVisitors(list)) out.push_back(Row(item, *v));
    return out;
}

// A row of a topic table: the versions it holds for and what it appends. "AAS" stands for
// the annotation selection of the version, "{v}" for the version; a check is written
// without its level, which the test adds (" W3 S" for the severity used, " W2" for a capped
// check), with " F" added unless the class has no place for the check status or the check is
// capped (its warnings do not withhold the version key); a row marked "noflag:" is a check
// that must not get the status.
struct TopicRow {
    Versions versions;
    Strings visitors;
};

std::string WithVersion(std::string text, long v) {
    const std::string key = "{v}";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
        text.replace(at, key.size(), std::to_string(v));
    return text;
}

// The expected check programme of a version for an item of severity 2 (level 3, sign-off).
Strings ExpectedChecks(const std::vector<std::vector<TopicRow>>& topics, long v, long context) {
    Strings out = {"GOVSetReportContext(" + std::to_string(context) + ")"};
    for (const auto& topic : topics)
        for (const TopicRow& row : topic) {
            if (!row.versions.count(v)) continue;
            for (std::string visitor : row.visitors) {
                if (visitor == "AAS") {
                    for (const std::string& s : AnnotationSelection(v)) out.push_back(s);
                    continue;
                }
                bool capped = false, noFlag = false;
                if (visitor.rfind("capped:", 0) == 0) capped = true, visitor = visitor.substr(7);
                if (visitor.rfind("noflag:", 0) == 0) noFlag = true, visitor = visitor.substr(7);
                visitor = WithVersion(visitor, v);
                if (visitor.rfind("GOVCheck", 0) == 0) {
                    visitor += capped ? " W2" : " W3 S";
                    if (!noFlag && !capped) visitor += " F";
                }
                out.push_back(visitor);
            }
        }
    out.push_back("GOVResetReportContext()");
    return out;
}

// The check topics as their tables give them; the run of the tests has the fix off.
std::vector<std::vector<TopicRow>> CheckTopics(bool fixWillRun) {
    const Versions noFix = fixWillRun ? Versions() : kAll;
    return {
        // 1 document basics
        {
            {kAll, {"GOVSelectOperator(1)"}},
            {kAll, {"GOVCheckSeparatedPage()"}},
            {kAll, {"GOVCheckDocumentFlags(1 true)"}},
            {kNotX4, {"GOVCheckComprObjStreams(false)"}},
            {kNotX4, {"GOVCheckScalingFactor()"}},
        },
        // 2 colour
        {
            {kAll, {"GOVSelectOperator(1)"}},
            {kAll, {"AAS"}},
            {kAll, {"GOVCheckPDFXOutputIntent({v} false false () () () ())"}},
            {kX4, {"GOVCheckDeviceNColorants(32)"}},
            {kX4, {"GOVCheckDeviceNProcessCS()"}},
            {kX4, {"GOVCheckSolidities()"}},
            {kX4, {"GOVCheckSpotAmbiguity(true)"}},
            {kX4, {"GOVCheckPrintingOrder()"}},
            {kX4, {"GOVCheckDeviceNAttr(2 32)"}},
            {kNotX4, {"GOVCheckNChannel()"}},
            {AllBut({0, 2}), {"GOVCheckDefaultColors({v})"}},
            {AllBut({0, 1, 2, 3}), {"GOVCheckICCProfileVersion(4 -1 -1 false)"}},
            {AllBut({0, 1, 2, 3}),
             {"GOVSetReportContext(4310990)", "GOVSelectByOutputIntentCS(4)", "GOVSelectByColorSpace(6 -1 -1 4 -1 -1)",
              "GOVSelectOperator(4)", "AAS", "GOVCheckOverprintMode(true false 0)", "GOVResetReportContext()"}},
            {AllBut({0, 1, 2, 3}),
             {"GOVSetReportContext(4310991)", "GOVSelectByOutputIntentCS(4)", "GOVSelectByColorSpace(-1 6 -1 -1 4 -1)",
              "GOVSelectOperator(4)", "AAS", "GOVCheckOverprintMode(false true 0)", "GOVResetReportContext()"}},
            {AllBut({0, 1, 2, 3}),
             {"GOVSetReportContext(4310992)", "GOVSelectByOutputIntentCS(4)", "GOVSelectByColorSpace(-1 -1 6 -1 -1 4)",
              "GOVSelectOperator(4)", "GOVSelectImageType(4)", "GOVSelectOperator(4)", "AAS",
              "GOVCheckOverprintMode(true true 0)", "GOVResetReportContext()"}},
            {AllBut({0, 1, 2, 3}), {"GOVSelectByOutputIntentCS(4)", "AAS"}},
            {AllBut({0, 1, 2, 3}), {"GOVCheckICCDiffOutputIntent(true true)"}},
            {Only({1, 3}), {"GOVCheckICCProfileVersion(2 -1 -1 false)"}},
            {Only({0, 2}), {"GOVCheckColorType(2 0 true true false)"}},
            {Only({0, 2}), {"GOVCheckColorType(2 7 true true false)"}},
            {Only({0, 2}), {"GOVCheckColorType(2 8 true true false)"}},
            {Only({0, 2}), {"GOVCheckColorType(2 9 true true false)"}},
            {Only({0, 2}), {"GOVCheckColorType(2 10 true true false)"}},
            {Only({0, 2}), {"GOVCheckSpotAltSpace()"}},
            {kNotX4, {"GOVSelectOperator(1)", "AAS"}},
            {kNotX4, {"GOVCheckBitsPerChannel(16)"}},
        },
        // 3 fonts
        {
            {kX4, {"AAS"}},
            {kNotX4, {"GOVCheckOpenTypeEmbedded(false)"}},
            {kAll, {"GOVSelectFontEmbedded(false)"}},
            {kX4, {"GOVSelectInvisible(1)", "GOVSelectOperator(5)", "GOVSelectOperator(4)"}},
            {kX4, {"AAS"}},
            {kAll, {"GOVCheckFontEmbedded(true false false)"}},
            {kAll, {"GOVSelectFontEmbedded(true)"}},
            {kX4, {"GOVSelectInvisible(1)", "GOVSelectOperator(5)", "GOVSelectOperator(4)"}},
            {kX4, {"AAS"}},
            {kAll, {"GOVCheckMissingCharacters(false false)"}},
            {kAll, {"GOVSelectOperator(1)"}},
            {kX4, {"GOVCheckInvalidCharacters(true true true true)"}},
            {kX4, {"GOVCheckFontWidths()"}},
            {kX4, {"GOVCheckPDFX4TrueTypeFont()"}},
        },
        // 4 external content
        {
            {kAll, {"GOVSelectOperator(1)"}},
            {kX4, {"AAS"}},
            {noFix, {"GOVCheckOPIType(0)"}},
            {kAll, {"GOVCheckExternalStreams()"}},
            {kX4, {"GOVCheckReferenceXObjects()"}},
            {kX4, {"GOVCheckFileSpecs(0 1)"}},
            {kX4, {"GOVCheckFileSpecs(1 1)"}},
            {Only({1, 2, 3}), {"GOVCheckFileSpecs(0 2)"}},
            {Only({1, 2, 3}), {"GOVCheckFileSpecs(1 2)"}},
        },
        // 5 compression and filters
        {
            {kAll, {"GOVSelectOperator(1)"}},
            {kX4, {"AAS"}},
            {kAll, {"GOVCheckPDFXStreamFilters({v})"}},
            {kX4, {"GOVCheckImageFilters(32 true)"}},
            {kNotX4, {"GOVCheckImageFilters(416 true)"}},
            {kX4, {"GOVCheckPDFXJPXImage()"}},
        },
        // 6 document metadata
        {
            {kAll, {"GOVSelectOperator(1)"}},
            {Only({0}), {"GOVCheckPDFVersion(7 2)"}},
            {kNotX4, {"GOVCheckDocumentDates(2)"}},
            {kNotX4, {"GOVCheckInfoString(1 3 () false 2 false)"}},
            {kX4, {"capped:GOVCheckMetadataFilter(false)"}},
            {kX4, {"GOVCheckMetadataWellFormed()"}},
            {kX4, {"capped:GOVCheckMetadataType(false)"}},
            {kX4, {"GOVCheckPDFX4XMPPrefixes()"}},
            {kX4, {"capped:GOVCheckDeprecatedXMPAttr()"}},
            {kX4, {"GOVCheckXMPFileIdentifiers()"}},
            {kX4, {"GOVCheckInfoString(1 3 () false 1 false)"}},
            {kX4, {"GOVCheckDocumentDates(1)"}},
            {kX4, {"capped:GOVCheckMetadataDate()"}},
            {kX4, {"GOVCheckMetadataConsistent(false 0 false true)"}},
            {noFix, {"noflag:GOVCheckPDFXVersionKey({v})"}},
            {kAll, {"GOVCheckDocumentID()"}},
        },
        // 7 trapped flag
        {
            {kX4, {"GOVCheckTrappedFlag(1 1)"}},
            {kNotX4, {"GOVCheckTrappedFlag(1 2)"}},
        },
        // 8 page boxes
        {
            {kAll, {"GOVSelectOperator(1)"}},
            {kAll, {"GOVCheckPageBoxLayout(779 0 0 7778 {v})"}},
        },
        // 9 rendering
        {
            {kAll, {"GOVSelectOperator(1)"}},
            {kX4, {"AAS"}},
            {kX4, {"GOVCheckTransfer(4)"}},
            {kNotX4, {"GOVCheckTransfer(3)"}},
            {kAll, {"GOVCheckHalftonePhase()"}},
            {kAll, {"GOVCheckPDFXHalftone()"}},
            {kX4, {"GOVCheckRenderingIntent(5241856 () 6973)"}},
            {kX4, {"GOVCheckBlendModes()"}},
            {kNotX4, {"GOVCheckTransparency(false false false)"}},
        },
        // 10 security
        {
            {kAll, {"GOVSelectOperator(1)"}},
            {kAll, {"GOVCheckDocEncryption(0 () true)"}},
            {kX4, {"GOVCheckAccessControl(13)"}},
            {Only({7}), {"GOVCheckAccessControl(11)"}},
        },
        // 11 annotations and interactive content
        {
            {Only({2, 3, 4, 5}), {"GOVSelectAnnotation(4194304)"}},
            {Only({2, 3, 4, 5}), {"GOVCheckAnnotInArea(1)"}},
            {Only({2, 3, 4, 5}), {"GOVSelectAnnotation(1304428543)"}},
            {Only({0, 1, 7}), {"GOVSelectAnnotation(1308622847)"}},
            {kAll, {"GOVCheckAnnotInArea(0)"}},
            {kAll, {"GOVSelectOperator(1)"}},
            {kAll, {"GOVCheckPDFXTrapnet({v})"}},
            {kAll, {"GOVCheckActions([ 12 ])"}},
            {kAll, {"GOVCheckJavascript()"}},
            {AllBut({0, 1, 5}), {"GOVCheckViewerPreferences()"}},
            {kX4, {"GOVCheckAltPresentations()"}},
            {kX4, {"GOVCheckXFAForm(false)"}},
            {kAll, {"GOVCheckImageAlternates(true)"}},
            {kX4, {"GOVCheckOptionalContent(false 120)"}},
            {kNotX4, {"GOVCheckOptionalContent(false 0)"}},
        },
        // 12 file structure
        {
            {kAll, {"GOVSelectOperator(1)"}},
            {kX4, {"GOVCheckNameEncoding(0)"}},
            {kX4, {"GOVCheckNameEncoding(1)"}},
            {kAll, {"GOVCheckPS()"}},
            {kAll, {"GOVCheckUnknown()"}},
            {kAll, {"GOVCheckHeaderGarbage()"}},
        },
    };
}

std::unique_ptr<X> MakeItem(long version, bool fixOn = false, long severity = 2) {
    std::unique_ptr<GpetProfileItem> made(GetProfileItemManager()->CreateItem(X::kTypeID));
    auto* item = dynamic_cast<X*>(made.get());
    if (!item) return nullptr;
    made.release();
    item->SetParameter(X::kVersion, GValue(version));
    item->SetParameter(X::kFixOn, GValue(fixOn));
    item->SetParameter(kGpetKeySeverity, GValue(severity));
    return std::unique_ptr<X>(item);
}

Strings CheckProgramme(X& item, GmProfile* profile = nullptr) {
    GpetVisitorList list;
    item.CreateCheckVisitors(profile, list);
    return Rows(item, list);
}

// A row of a fix topic: visitors, or the held fix of a kind (what it appends), with the
// visitors that stand in for it when the item holds none.
struct FixTopicRow {
    Versions versions;
    Strings visitors;
    long fixKind = -1;
    Strings instead = {};
};

FixTopicRow Fix(Versions versions, long kind, Strings instead = {}) {
    return {versions, {}, kind, instead};
}

// The fix topics as their tables give them; changes are written with " L" (the test's
// runs log).
std::vector<std::vector<FixTopicRow>> FixTopics() {
    const Strings invisible = {"GOVSelectInvisible(1)", "GOVSelectOperator(5)", "GOVSelectOperator(4)"};
    return {
        // 1 object streams
        {
            {kNotX4, {"GOVSelectOperator(1)"}},
            {kNotX4, {"GOVRemoveComprObjStreams() L"}},
            Fix(kNotX4, 5),
            // the fields' appearances written from their values
            {kAll, {"GOVSelectOperator(1)"}},
            {kAll, {"GOVChangeFieldAppearances() L"}},
        },
        // 2 alternate images
        {
            {kAll, {"GOVSelectImageAlternates(true)"}},
            {kAll, {"GOVChangeRemoveAlternates(0) L"}},
        },
        // 3 colour
        {
            Fix(AllBut({5}), 3),
            {kX4,
             {"GOVSelectByOutputIntentCS(4)", "GOVSelectICCDiffOutputIntent(true false)", "GOVSelectOperator(4)",
              "AAS"}},
            {kX4, {"GOVChangeRemoveICCTagColor(2) L"}},
            {kX4,
             {"GOVSelectByOutputIntentCS(4)", "GOVSelectICCDiffOutputIntent(false true)", "GOVSelectOperator(4)",
              "AAS"}},
            {kX4, {"GOVChangeRemoveICCTagColor(3) L"}},
            {kNotX4, {"GOVSelectOperator(1)", "AAS"}},
            {kNotX4, {"GOVChangeRemoveNChannel(4) L"}},
            Fix(AllBut({0, 2}), 2, {"GOVSelectOperator(1)", "AAS", "GOVChangePDFX3DeviceColors(0) L"}),
            Fix(Only({0, 2}), 8),
        },
        // 4 fonts
        {
            {kX4, {"GOVSelectOperator(1)"}},
            {kX4, {"GOVChangeInvalidCharacters() L"}},
            {kX4, {"AAS"}},
            {kX4, {"GOVChangeFontWidths() L"}},
            {kNotX4, {"GOVSelectOpenTypeEmbedded(true)"}},
            {kNotX4, {"GOVChangeStripOpenType() L"}},
            {kAll, {"GOVSelectFontEmbedded(false)"}},
            {kX4, invisible},
            {kAll, {"GOVSelectParentContentObject()", "GOVSelectOperator(3)"}},
            {kX4, {"AAS"}},
            // The third argument says whether the version stands for PDF/A (7 does), the last
            // whether the widths of the fonts embedded are taken from their programs (PDF/X-4).
            {AllBut({4, 5, 7}), {"GOVChangeEmbedFont(0 true false false) L"}},
            {kX4, {"GOVChangeEmbedFont(0 true false true) L"}},
            {Only({7}), {"GOVChangeEmbedFont(0 true true false) L"}},
        },
        // 5 external content
        {
            {kAll, {"GOVSelectObjectsWithOPI()"}},
            {kX4, {"AAS"}},
            {kAll, {"GOVChangeRemoveOPI() L"}},
            {kAll, {"GOVSelectOperator(1)"}},
            {kX4, {"AAS"}},
            {kAll, {"GOVChangeRemoveExternalStreams() L"}},
        },
        // 6 compression
        {
            Fix(kAll, 1),
            Fix(kAll, 0),
            {kAll, {"GOVSelectOperator(1)"}},
            {kAll, {"GOVCompressStreams(true false true true) L"}},
        },
        // 7 document metadata
        {
            Fix(Only({0}), 4),
            Fix(kX4, 15),
            {kX4, {"GOVSelectPDFX4XMPPrefixes()"}},
            {kX4, {"GOVChangePDFX4XMPPrefixes() L"}},
            Fix(kX4, 13),
            {kAll, {"GOVSelectOperator(1)"}},
            {kAll, {"GOVChangeDocumentDates() L"}},
            Fix(kAll, 7),
            {kX4, {"GOVSelectMetadataConsistent(false 0 false true)"}},
            {kX4, {"GOVChangeMetadataConsistent(false) L"}},
            {kAll, {"GOVSelectOperator(1)"}},
            {kAll, {"GOVChangePDFXVersionKey({v}) V"}},
            {kAll, {"GOVSelectOperator(1)"}},
            {kAll, {"GOVChangeDocumentID() L"}},
        },
        // 8 trapped flag
        {
            Fix(kAll, 11),
        },
        // 9 page boxes
        {
            Fix(kAll, 10,
                {"GOVSelectOperator(1)", "GOVChangePageBoxLayout(779 0 0 7778 {v} false 0 0 0 0 0 0 0 0 0) L"}),
        },
        // 10 rendering
        {
            Fix(kAll, 6),
            {kAll, {"GOVChangeRemoveHTP() L"}},
            {kAll, {"GOVSelectExtGState(1)"}},
            {kX4, {"AAS"}},
            {kAll, {"GOVChangeRemoveHT(0) L"}},
            Fix(kNotX4, 9),
        },
        // 11 annotations and interactive content
        {
            {Only({2, 3, 4, 5}), {"GOVSelectAnnotation(1304428543)"}},
            {Only({0, 1, 7}), {"GOVSelectAnnotation(1308622847)"}},
            {kAll,
             {"GOVSelectInRegion(4 true true true false true 4)", "GOVSelectOperator(4)",
              "GOVMoveObjectsInOutBox(4 false true true) L"}},
            {Only({2, 3, 4, 5}),
             {"GOVSelectAnnotation(4194304)", "GOVSelectInRegion(4 true true true false false 4)",
              "GOVSelectOperator(4)", "GOVMoveObjectsInOutBox(4 false true true) L"}},
            {kAll, {"GOVSelectOperator(1)"}},
            {kAll, {"GOVChangeRemoveActions([ 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 ]) L"}},
            {kAll, {"GOVChangeRemoveJavascript() L"}},
            Fix(AllBut({0, 1, 5}), 12),
            {kAll, {"GOVSelectOperator(1)"}},
            {kX4, {"GOVChangeOptionalContent(15) L"}},
            {kNotX4, {"GOVChangeOCFlatten(2 false) L"}},
        },
        // 12 PostScript
        {
            {kAll, {"GOVSelectType([ 12288 0 0 ])"}},  // PostScript XObjects and inline PostScript
            {kAll, {"GOVRemovePSX() L"}},
        },
    };
}

// The expected fix programme of the item (logging on): the held fixes append what they
// append on their own.
Strings ExpectedFixes(X& item) {
    const long v = item.GetStandardVersion();
    Strings out = {"GOVSetReportContext(" + std::to_string(X::ReportContextID(v)) + ")"};
    auto add = [&](const Strings& visitors) {
        for (const std::string& visitor : visitors) {
            if (visitor == "AAS") {
                for (const std::string& s : AnnotationSelection(v)) out.push_back(s);
                continue;
            }
            out.push_back(WithVersion(visitor, v));
        }
    };
    for (const auto& topic : FixTopics())
        for (const FixTopicRow& row : topic) {
            if (!row.versions.count(v)) continue;
            if (row.fixKind < 0) {
                add(row.visitors);
            } else if (GpetPDFStandardsFixesItem* fix = item.FindFix(row.fixKind)) {
                GpetVisitorList list;
                fix->CreateFixVisitors(nullptr, true, list);
                for (const std::string& s : Rows(item, list)) out.push_back(s);
            } else {
                add(row.instead);
            }
        }
    out.push_back("GOVResetReportContext()");
    return out;
}

Strings FixProgramme(X& item, bool logging = true) {
    GpetVisitorList list;
    item.CreateFixVisitors(nullptr, logging, list);
    return Rows(item, list);
}

class PDFXCompliancy : public StandardsItemsTest {
protected:
    void SetUp() override {
        StandardsItemsTest::SetUp();
        // The general item, which turns fixing on for a profile, and the item itself (other
        // tests of this program put stand-ins under its type).
        GpetRegisterDocumentItems();
        GpetRegisterPDFXCompliancy();
    }
};

TEST_F(PDFXCompliancy, CheckProgrammeOfEveryVersionIsTheTopicTables) {
    for (long v : kAll) {
        SCOPED_TRACE(v);
        auto item = MakeItem(v);
        ASSERT_TRUE(item);
        const Strings expected = ExpectedChecks(CheckTopics(false), v, X::ReportContextID(v));
        EXPECT_EQ(RowDiff(expected, CheckProgramme(*item)), "");
    }
}

TEST_F(PDFXCompliancy, FixProgrammeOfEveryVersionIsTheTopicTablesWithTheHeldFixes) {
    for (long v : kAll) {
        // Every fix the version offers held, then none: the fix rows and their stand-ins.
        for (bool held : {true, false}) {
            SCOPED_TRACE(std::to_string(v) + (held ? " with every offered fix" : " without fixes"));
            auto item = MakeItem(v, true);
            ASSERT_TRUE(item);
            while (!item->GetFixes().IsEmpty()) item->RemoveFixAt(0);
            if (held)
                for (long kind = 0; kind <= 15; ++kind) item->AddFix(kind);
            EXPECT_EQ(RowDiff(ExpectedFixes(*item), FixProgramme(*item)), "");
        }
    }
    // A new item (version 0, the ten default fixes) with its fix on.
    auto item = MakeItem(0, true);
    EXPECT_EQ(HeldKinds(*item), (std::vector<long>{0, 1, 4, 7, 8, 11, 10, 6, 5, 3}));
    EXPECT_EQ(RowDiff(ExpectedFixes(*item), FixProgramme(*item)), "");
}

TEST_F(PDFXCompliancy, ANewItemChecksPDFX1aWithTenFixesAndNoFixOrFinalPass) {
    std::unique_ptr<GpetProfileItem> made(GetProfileItemManager()->CreateItem(X::kTypeID));
    auto* item = dynamic_cast<X*>(made.get());
    ASSERT_TRUE(item);
    EXPECT_EQ(GetProfileItemManager()->GetCategory(X::kTypeID), 100);
    EXPECT_EQ(item->GetTitleStringID(), 204611);
    EXPECT_EQ(item->GetDescriptionStringID(), 203975);
    EXPECT_TRUE(item->GetHasFix());
    EXPECT_TRUE(item->IsPDFX());
    EXPECT_EQ(item->GetCheckSelectionGroup(), -1);
    EXPECT_EQ(item->GetFixSelectionGroup(), -1);
    EXPECT_EQ(item->GetLongParameter(X::kVersion, -1), 0);
    EXPECT_FALSE(item->GetBoolParameter(X::kFixOn, true));
    EXPECT_EQ(HeldKinds(*item), (std::vector<long>{0, 1, 4, 7, 8, 11, 10, 6, 5, 3}));
    GmProfile profile;
    GpetVisitorList fixes, finalFixes, finalChecks;
    item->CreateFixVisitors(&profile, true, fixes);
    item->CreateFinalFixVisitors(&profile, true, finalFixes);
    item->CreateFinalCheckVisitors(&profile, finalChecks);
    EXPECT_EQ(VisitorListGetCount(fixes) + VisitorListGetCount(finalFixes) + VisitorListGetCount(finalChecks), 0);
    // The flags start false, and every list made from the item shares them.
    ASSERT_TRUE(item->GetSharedPDFXCheckStatus() && item->GetSharedLogVersionChangeStatus());
    EXPECT_FALSE(*item->GetSharedPDFXCheckStatus());
    EXPECT_FALSE(*item->GetSharedLogVersionChangeStatus());
    EXPECT_NE(item->GetSharedPDFXCheckStatus(), item->GetSharedLogVersionChangeStatus());
}

TEST_F(PDFXCompliancy, VersionKeyIsCheckedOnceAndWrittenTwiceWhenTheFixRuns) {
    const struct Case {
        const char* name;
        bool fixOn;
        bool fixing;  // the profile's general item turns fixing on
        bool checkInMainRun;
        bool opiCheck;
    } cases[] = {
        {"fix off", false, true, true, true},
        {"fixing off", true, false, true, true},
        {"fix runs", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemTestProfile profile(c.fixing);
        ASSERT_EQ(GpetProfileItem::IsFixingEnabled(&profile.Get()), c.fixing);
        auto item = MakeItem(3, c.fixOn);
        const Strings checks = CheckProgramme(*item, &profile.Get());
        auto has = [&](const std::string& row) { return std::count(checks.begin(), checks.end(), row); };
        EXPECT_EQ(has("GOVCheckPDFXVersionKey(3) W3 S"), c.checkInMainRun ? 1 : 0);
        EXPECT_EQ(has("GOVCheckOPIType(0) W3 S F"), c.opiCheck ? 1 : 0);
        if (c.fixOn) {
            // With the fix on the rest of the programme is that of the fix-off tables.
            EXPECT_EQ(RowDiff(ExpectedChecks(CheckTopics(!c.checkInMainRun), 3, 4309999), checks), "");
        }
        GpetVisitorList finalFixes, finalChecks;
        item->CreateFinalFixVisitors(&profile.Get(), false, finalFixes);
        item->CreateFinalCheckVisitors(&profile.Get(), finalChecks);
        if (!c.fixOn) {
            EXPECT_EQ(VisitorListGetCount(finalFixes) + VisitorListGetCount(finalChecks), 0);
            continue;
        }
        // The final change holds both flags and the logging it is given; the final check
        // takes no part in the check status.
        EXPECT_EQ(Rows(*item, finalFixes), (Strings{"GOVSetReportContext(4309999)", "GOVSelectOperator(1)",
                                                    "GOVChangePDFXVersionKey(3) F V", "GOVResetReportContext()"}));
        EXPECT_EQ(Rows(*item, finalChecks), (Strings{"GOVSetReportContext(4309999)", "GOVSelectOperator(1)",
                                                     "GOVCheckPDFXVersionKey(3) W3 S", "GOVResetReportContext()"}));
        GpetVisitorList logged;
        item->CreateFinalFixVisitors(&profile.Get(), true, logged);
        EXPECT_EQ(Rows(*item, logged)[2], "GOVChangePDFXVersionKey(3) L F V");
    }
    // The version key among the fixes never logs, whatever the compiler passes.
    auto item = MakeItem(4, true);
    const Strings fixes = FixProgramme(*item, true);
    EXPECT_EQ(std::count(fixes.begin(), fixes.end(), "GOVChangePDFXVersionKey(4) V"), 1);
}

TEST_F(PDFXCompliancy, CappedMetadataChecksAreWarningsWithoutSignOff) {
    const struct Case {
        long severity;
        std::string full, capped;
    } cases[] = {
        {0, " W2", " W2"},
        {1, " W3", " W2"},
        {2, " W3 S", " W2"},
        {5, " W1", " W1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.severity);
        auto item = MakeItem(4, false, c.severity);
        const Strings checks = CheckProgramme(*item);
        auto has = [&](const std::string& row) { return std::count(checks.begin(), checks.end(), row) == 1; };
        for (const char* capped : {"GOVCheckMetadataFilter(false)", "GOVCheckMetadataType(false)",
                                   "GOVCheckDeprecatedXMPAttr()", "GOVCheckMetadataDate()"})
            EXPECT_TRUE(has(capped + c.capped)) << capped;  // no part in the shared check status
        EXPECT_TRUE(has("GOVCheckMetadataWellFormed()" + c.full + " F"));
        EXPECT_TRUE(has("GOVCheckDocumentID()" + c.full + " F"));
    }
}

TEST_F(PDFXCompliancy, ReportContextAndSummaryNameTheVersion) {
    const struct Case {
        long version;
        long context;
        long text;
    } cases[] = {
        {0, 4309996, 204252}, {1, 4309997, 204253}, {2, 4309998, 204254}, {3, 4309999, 204255},
        {4, 4310260, 204289}, {5, 4310261, 204290}, {9, -1, 200299},      {-1, -1, 200299},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        auto item = MakeItem(c.version);
        EXPECT_EQ(item->GetReportContextID(), c.context);
        GpetVisitorList list;
        item->CreateCheckVisitors(nullptr, list);
        ASSERT_GT(VisitorListGetCount(list), 2);
        EXPECT_EQ(Rows(*item, list).front(), "GOVSetReportContext(" + std::to_string(c.context) + ")");
        EXPECT_EQ(Rows(*item, list).back(), "GOVResetReportContext()");
        EXPECT_EQ(SummaryLineIds(*item), (std::vector<long>{204251, c.text, -1}));

        item->SetParameter(X::kFixOn, GValue(true));
        GpetItemSummary summary;
        item->DescribeSettings(summary);
        GLngString target(int32_t(204257));
        target.AddStringID(int32_t(c.text));
        // The fix lines, then each held fix's own lines, in held order.
        Strings expected = {GLngString(int32_t(204292)).ToString().GetUTF8(), target.ToString().GetUTF8()};
        for (GpetPDFStandardsFixesItem* fix : item->GetFixes()) {
            GpetItemSummary own;
            fix->DescribeFix(own);
            for (const GLngString& line : own.fixLines) expected.push_back(line.ToString().GetUTF8());
        }
        Strings actual;
        for (const GLngString& line : summary.fixLines) actual.push_back(line.ToString().GetUTF8());
        EXPECT_EQ(actual, expected);
    }
    // The annotation selection and the version-conditioned rows of version 9 are left out,
    // and the topics still run with 9.
    auto item = MakeItem(9);
    const Strings checks = CheckProgramme(*item);
    EXPECT_EQ(std::count(checks.begin(), checks.end(), "GOVCheckPDFXStreamFilters(9) W3 S F"), 1);
    EXPECT_EQ(std::count_if(checks.begin(), checks.end(),
                            [](const std::string& s) { return s.rfind("GOVSelectAnnotation(", 0) == 0; }),
              1);  // the interactive topic's own selection only
}

TEST_F(PDFXCompliancy, StoredFormKeepsVersionFixFlagAndHeldFixes) {
    GmProfile store;
    auto item = MakeItem(4, true);
    item->RemoveFix(1);
    item->AddFix(13);
    GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
    item->Save(settings);
    EXPECT_TRUE(settings.GetDict().Has(GAKey(long(X::kVersion))));
    EXPECT_TRUE(settings.GetDict().Has(GAKey(long(X::kFixOn))));
    std::unique_ptr<GpetProfileItem> back(GetProfileItemManager()->CreateFromDict(settings));
    auto* read = dynamic_cast<X*>(back.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetStandardVersion(), 4);
    EXPECT_TRUE(read->GetBoolParameter(X::kFixOn));
    EXPECT_EQ(HeldKinds(*read), HeldKinds(*item));
    // The fixes read back are made for the stored version.
    for (GpetPDFStandardsFixesItem* fix : read->GetFixes()) EXPECT_EQ(fix->GetStandardVersion(), 4);

    // Without a "Fixes" array the item holds no fixes; missing keys read as 0 and false.
    settings.GetDict().Remove("Fixes");
    settings.GetDict().Remove(GAKey(long(X::kVersion)));
    settings.GetDict().Remove(GAKey(long(X::kFixOn)));
    std::unique_ptr<GpetProfileItem> bare(GetProfileItemManager()->CreateFromDict(settings));
    auto* empty = dynamic_cast<X*>(bare.get());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->GetFixes().IsEmpty());
    EXPECT_EQ(empty->GetLongParameter(X::kVersion, -1), 0);
    EXPECT_FALSE(empty->GetBoolParameter(X::kFixOn, true));
}

TEST_F(PDFXCompliancy, OlderProfilesConvertWithThePDFXSection) {
    ScopedLegacyKeys legacyKeys;
    const long section = 1028;
    const struct Case {
        const char* name;
        std::vector<std::pair<long, const char*>> keys;
        long result;
        long version;
        bool fixOn;
    } cases[] = {
        {"version 4 fixed", {{section, "1"}, {37000, "1"}, {37200, "1"}, {39000, "4"}}, 1, 4, true},
        {"version 1 checked", {{section, "1"}, {37000, "1"}, {37200, "0"}, {39000, "1"}}, 1, 1, false},
        {"no section", {{section, "0"}, {37000, "1"}, {37200, "1"}, {39000, "4"}}, 0, 0, false},
        {"check off", {{section, "1"}, {37000, "0"}, {37200, "1"}, {39000, "3"}}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = MakeItem(0);
        ExpectLegacyImport(*item, c.keys, c.result, {{X::kVersion, GValue(c.version)}, {X::kFixOn, GValue(c.fixOn)}},
                           {37000, 37200, 39000}, section);
        // Nothing imported: no fixes. Imported: the fixes the older profile turned on.
        if (c.result == 0) {
            EXPECT_TRUE(item->GetFixes().IsEmpty());
        }
    }
}

TEST_F(PDFXCompliancy, EqualityLooksAtTheVersionOnlyAndNoItemIsStricter) {
    GmProfile a, b;
    const struct Case {
        long first, second;
        bool fixFirst, fixSecond;
        bool equal;
    } cases[] = {
        {3, 3, true, false, true},
        {1, 3, false, false, false},
        {4, 4, false, false, true},
        {0, 9, true, true, false},
    };
    for (const Case& c : cases) {
        auto first = MakeItem(c.first, c.fixFirst), second = MakeItem(c.second, c.fixSecond);
        second->RemoveFix(0);
        EXPECT_EQ(first->IsEqualTo(*second, a, b), c.equal) << c.first << " " << c.second;
        EXPECT_FALSE(first->IsAtLeastAsStrictAs(*second, a, b));
        EXPECT_FALSE(second->IsAtLeastAsStrictAs(*first, a, b));
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
