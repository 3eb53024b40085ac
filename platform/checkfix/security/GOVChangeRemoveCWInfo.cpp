/*
 * Takes the certification off a document at the start of a run and reports it. RunDocumentStart
 * asks the workflow singleton whether the document is certified, has it remove the data, then
 * marks the document dirty and records the change. The finding comes last and is separate from the
 * change record: with fAlwaysLogCWStopped set it is logged even if nothing was removed.
 */
#include "GOVChangeRemoveCWInfo.h"

#include <iterator>

#include "GADoc.h"
#include "GODocument.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVLoggers.h"
#include "GOVRunScope.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GOVPoolTexts.h"
#include "GStringPool.h"
#include "GcwCertifyWorkflowInterface.h"

namespace {
enum : long { kActionRemoveCWInfo = kGOVActionChangeRemoveCWInfo };
enum : int32_t {
    kStrCWStopped = GOVChangeRemoveCWInfo::kMessageCWStopped,
    kStrTitleRemoveCWInfo = 1801100,
};

const GStringPoolEntry kCWInfoTexts[] = {
    {kStrCWStopped, "Certification stopped"},
    {kStrTitleRemoveCWInfo, "Remove the document's certification"},
};

// The id of a text of this file.
int32_t CWInfoText(int32_t id) {
    return GOVPoolText<kCWInfoTexts>(id);
}
}  // namespace

GOVChangeRemoveCWInfo::GOVChangeRemoveCWInfo() : GOVChange(kActionRemoveCWInfo, 1, CWInfoText(kStrTitleRemoveCWInfo)) {
    SetWarningLevel(GrWarningLevel::eWarning);
}

void GOVChangeRemoveCWInfo::LogConfiguration() {
    NewLoggingConfiguration(CWInfoText(kStrCWStopped));
}

void GOVChangeRemoveCWInfo::RunDocumentStart(GOVRunScope& scope) {
    // LogCurrentObject below is given no object, so the document must be made the current one
    // first.
    scope.SetCurrentObject(GOVObjectRef::Document());
    GODocument* document = scope.GetDocument();
    if (!document || !document->IsValid()) return;
    GADoc doc = document->GetGADoc();
    GcwCertifyWorkflowInterface& workflow = GcwCertifyWorkflowInterface::GetInstance();
    // Kept from before the removal, because the finding still depends on it once the data is gone.
    const bool removed = workflow.IsDocumentCertified(doc);
    if (removed) {
        workflow.RemoveCertification(doc);
        doc.SetDirty(true);
        GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    }
    if (removed || fAlwaysLogCWStopped) LogCurrentObject();
}

GOV_DEFINE_SETTINGS_TABLE(GOVChangeRemoveCWInfo, GOVField<&GOVChangeRemoveCWInfo::fAlwaysLogCWStopped>(1, nullptr))
