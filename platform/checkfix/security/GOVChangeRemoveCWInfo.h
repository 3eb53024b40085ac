#pragma once
#include "GOVFamilies.h"

// Removes the document's certification data (its sessions, edit history and certificates),
// so that the saved document is no longer certified. It acts on the document once per run,
// at the run's start and whatever is selected: certification belongs to the whole document
// (the pages are left alone, so it runs along with the visitors that follow it).
//
// The finding "Certification stopped" (category check, at the visitor's warning level)
// names the document when data was removed, or always with SetAlwaysLogCWStopped(true),
// so that a run that was asked to stop a certification says so even when an earlier step
// already took the data away.
class GOVChangeRemoveCWInfo : public GOVChange {
public:
    // The message id of the finding "Certification stopped".
    static constexpr int32_t kMessageCWStopped = 1801001;

    GOVChangeRemoveCWInfo();
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeRemoveCWInfo)
    void RunDocumentStart(GOVRunScope& scope) override;

    void SetAlwaysLogCWStopped(bool always) { fAlwaysLogCWStopped = always; }
    bool GetAlwaysLogCWStopped() const { return fAlwaysLogCWStopped; }

private:
    bool fAlwaysLogCWStopped = false;
};
