/*
 * Tests the document-certified check, action 2105, from its registration to its report rows. The
 * fixture starts the certification layer, which registers the action, before each test and stops
 * it afterwards. One test follows the settings from setters through Save into a PDF dictionary and
 * through Load into a second action; others cover cloning, attributes and findings already stored
 * in a report database. Rows reach the tests through a recorder installed as the global
 * interpreter instance.
 */
#include <gtest/gtest.h>

#include "ComparisonTestSupport.h"
#include "GADoc.h"
#include "GOActionRegistry.h"
#include "GODBInterpreter.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GsmCertificationLayer.h"
#include "GsmCheckDocCertified.h"
#include "XAReportDatabase.h"
#include "XAReportRecord.h"

namespace {

class CheckDocCertified : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but GoogleTest still calls TearDown, so a stop
    // follows in either case.
    void SetUp() override { ASSERT_TRUE(InitializeCertificationLayer()); }
    void TearDown() override { FinalizeCertificationLayer(); }

    static GADoc NewDoc() {
        GADoc doc;
        doc.Open();
        return doc;
    }
    static std::shared_ptr<GmProfile> Profile(long major, const char* name) {
        auto profile = std::make_shared<GmProfile>();
        StartProfile(*profile, major, 0);
        profile->SetName(GString(name));
        return profile;
    }
    // Answers -1 unless the dictionary holds a versions array with exactly one entry, so a missing
    // or longer array can't pass for an expected version.
    static long StoredVersion(const GOPDFDict& dict) {
        GAArray versions;
        long version = -1;
        if (dict.GetArray(GOVisitorBase::kKeyVersions, versions) && versions.GetSize() == 1)
            versions.GetInteger(0, version);
        return version;
    }
};

TEST_F(CheckDocCertified, RegisteredWithTheModule) {
    std::unique_ptr<GOVisitorBase> action(GOActionRegistry::GetActionWithID(2105));
    auto* check = dynamic_cast<GsmCheckDocCertified*>(action.get());
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->GetVersion(), 3);
    EXPECT_EQ(check->GetEditingZones(), 0x40000);
    EXPECT_EQ(check->GetAllowedGrouping(), 0);
    EXPECT_FALSE(check->GetTitle().IsEmpty());
    EXPECT_TRUE(check->GetProfileCheckOn());
    EXPECT_TRUE(check->GetPreflightCheckOn());
    EXPECT_FALSE(check->GetPreflightSelected());
    EXPECT_FALSE(check->GetHistoryStatusCheckOn());
    // A balanced start and stop keep the action; the last stop takes it away.
    InitializeCertificationLayer();
    FinalizeCertificationLayer();
    EXPECT_TRUE(GOActionRegistry::HasAction(2105));
    FinalizeCertificationLayer();
    EXPECT_FALSE(GOActionRegistry::HasAction(2105));
    // The body has used up the fixture's start with its last stop; this start gives TearDown one
    // to match.
    InitializeCertificationLayer();
}

TEST_F(CheckDocCertified, SettingsKeepTheirVersionFlagsAndProfile) {
    struct Case {
        const char* name;
        long savedMajor;  // 0: no saved profile
        bool history;
        int32_t historyIndex;
        bool preflightSelected;
        long version;
        long flags;
    } cases[] = {
        {"no saved profile", 0, false, 0, false, 1, 2 | 4},
        {"version-1 profile, history off", 1, false, 1, true, 1, 1 | 2 | 4 | 8},
        {"version-4 profile", 4, false, 0, false, 2, 1 | 2 | 4},
        {"history on, index 1", 4, true, 1, false, 3, 1 | 2 | 4 | 16 | (1 << 5)},
        {"history on without profile", 0, true, 0, false, 3, 2 | 4 | 16},
    };
    // The expected flags add up from bits: 1 for a saved profile, 2 and 4 in every case, 8 for the
    // preflight selection, 16 for the history check, and the history index from bit 5 upwards.
    // History on with index 1 and a saved profile gives 1 + 2 + 4 + 16 + 32 = 55.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GsmCheckDocCertified check;
        if (c.savedMajor) check.SetSavedProfile(Profile(c.savedMajor, "Saved"));
        check.SetHistoryStatusCheckOn(c.history);
        check.SetHistoryStatusIndex(c.historyIndex);
        check.SetPreflightSelected(c.preflightSelected);
        GADoc doc = NewDoc();
        GOVisitorSettings settings{GOPDFDict(doc)};
        check.Save(settings);
        // The stored version follows the features in use: 1 for the plain settings or a version-1
        // profile, 2 once the profile has version 4, and 3 with the history check on, even without
        // a profile.
        EXPECT_EQ(StoredVersion(settings.GetDict()), c.version);
        long flags = -1;
        EXPECT_TRUE(settings.GetDict().GetInteger(1, flags));
        EXPECT_EQ(flags, c.flags);
        // Key 2 exists just when a profile was saved; it isn't written as an empty entry.
        EXPECT_EQ(settings.GetDict().Has(2), c.savedMajor != 0);

        GsmCheckDocCertified back;
        back.Load(settings);
        EXPECT_EQ(back.GetPreflightSelected(), c.preflightSelected);
        EXPECT_EQ(back.GetHistoryStatusCheckOn(), c.history);
        // The index is stored only with the history check on. The second case sets index 1 with
        // history off: its flags are 15, without the 32, and loading gives 0.
        EXPECT_EQ(back.GetHistoryStatusIndex(), c.history ? c.historyIndex : 0);
        // Fatal on a mismatch, because the lines below dereference the loaded profile.
        ASSERT_EQ(back.GetSavedProfile() != nullptr, c.savedMajor != 0);
        if (c.savedMajor) {
            EXPECT_EQ(back.GetSavedProfile()->GetName(), GString("Saved"));
            EXPECT_EQ(back.GetSavedProfile()->GetMajorVersion(), c.savedMajor);
            // Kept in the scratch document, under a name of its own.
            EXPECT_EQ(back.GetSavedProfile()->GetDoc(), GAScratchDoc::GetInstance());
        }
        EXPECT_EQ(back.GetAttribute(GName("HasOldProfile")).GetBool(), c.savedMajor != 0);
    }
}

TEST_F(CheckDocCertified, ClonesShareTheSavedProfileAndAttributesUpdateTheFields) {
    GsmCheckDocCertified check;
    check.SetSavedProfile(Profile(4, "Saved"));
    check.SetHistoryStatusIndex(1);
    std::unique_ptr<GOVisitorBase> clone(check.CreateClone());
    auto* copy = dynamic_cast<GsmCheckDocCertified*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // Compares pointers: the clone refers to the same profile object, not to a copy with equal
    // content.
    EXPECT_EQ(copy->GetSavedProfile(), check.GetSavedProfile());
    EXPECT_EQ(copy->GetHistoryStatusIndex(), 1);

    EXPECT_TRUE(check.SetAttribute(GName("PreflightSelected"), GValue(true)));
    // The index was set to 1 above, so the 0 read back below can only come from this attribute.
    EXPECT_TRUE(check.SetAttribute(GName("HistoryStatusIndex"), GValue(0L)));
    // A text for a boolean attribute is refused, and the check must stay on, as the getter shows
    // after UpdateSelf.
    EXPECT_FALSE(check.SetAttribute(GName("ProfileCheckOn"), GValue(GString("yes"))));
    check.UpdateSelf();
    EXPECT_TRUE(check.GetPreflightSelected());
    EXPECT_TRUE(check.GetProfileCheckOn());
    EXPECT_EQ(check.GetHistoryStatusIndex(), 0);
    EXPECT_EQ(check.GetAttribute(GName("SavedProfile")).GetObjectKind(), GsmCheckDocCertified::kProfileValueKind);
}

// Collects the rows the check writes for its older findings.
class RowRecorder : public GODBInterpreter {
public:
    std::vector<std::pair<int32_t, std::string>> rows;
    void WriteErrorRowText(ReportSeverity severity, const GString& text, ObjectCountEnum) override {
        rows.emplace_back(severity, text.GetUTF8());
    }
};

TEST_F(CheckDocCertified, OlderFindingsWriteOneRowPerFlag) {
    GADoc doc = NewDoc();
    XAReportDatabase db(doc, true, false);
    XAReportRecord record = db.AddRecord(2105);
    record.AddEntry(2105);
    record.Put(XAReportName::kActionType, XAReportName(XAReportName::kWarning));
    // Two flags, 2 and 16, so one reading of the record must write two rows; the two readings
    // below make the four rows expected.
    record.Put(XAReportName::kValue, 2 | 16);
    RowRecorder recorder;
    // The recorder lives on this test's stack, so the instance is set back to null before the
    // checks, where the ASSERT could leave the function early. The answers are kept in variables
    // until then.
    GODBInterpreter::SetInstance(&recorder);
    GsmCheckDocCertified check;
    XAReportRecord read(db, 2105);
    const bool warning = check.WriteReport(read);
    record.Put(XAReportName::kActionType, XAReportName(XAReportName::kError));
    // A new record object reads the finding again after its action type has changed to error; the
    // flags stay the same.
    XAReportRecord readError(db, 2105);
    const bool errorAnswer = check.WriteReport(readError);
    GODBInterpreter::SetInstance(nullptr);
    EXPECT_TRUE(warning);
    EXPECT_FALSE(errorAnswer);
    ASSERT_EQ(recorder.rows.size(), 4u);
    EXPECT_EQ(recorder.rows[0].first, GODBInterpreter::kWarning);
    EXPECT_EQ(recorder.rows[0].second, "The document is not certified.");
    EXPECT_EQ(recorder.rows[1].first, GODBInterpreter::kWarning);
    EXPECT_EQ(recorder.rows[2].first, GODBInterpreter::kError);
    // The second flag gives the same text as warning and as error; only the severity of the row
    // differs.
    EXPECT_EQ(recorder.rows[3].second, recorder.rows[1].second);
}

}  // namespace
