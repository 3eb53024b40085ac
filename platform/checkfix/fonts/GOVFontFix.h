#pragma once
#include <cstdint>

#include <qpdf/QPDFObjGen.hh>

#include "GException.h"
#include "GOVFamilies.h"
#include "GOVFixFailures.h"
#include "GOVFontsMet.h"
#include "GOVFontUsage.h"
#include "GrValue.h"

// The base of the font fixes that change font objects: each font object is changed once per
// run, however many texts use it (fDone holds the objects handled so far), and what cannot be
// changed is logged through the fix's failure configuration. Both are reset at the start of
// each run.
class GOVFontFix : public GOVFailureLoggingFix<GOVDefaultChange> {
public:
    using GOVFailureLoggingFix::GOVFailureLoggingFix;
    void StartProcessing() override {
        GOVFailureLoggingFix::StartProcessing();
        fDone.Clear();
        fUsageMemo.Clear();
    }
    void StopProcessing() override {
        GOVFailureLoggingFix::StopProcessing();
        fUsageMemo.Clear();
    }

protected:
    // Runs the change; when it throws, logs the failure `message` with the values and the
    // "Reason" and answers false.
    template <class Change>
    bool TryChange(int32_t message, GrNamedValues& values, Change change) {
        try {
            change();
            return true;
        } catch (const GException& e) {
            GrSetNamedValue(values, "Reason", GrValue(e.GetDescription()));
            LogFixFailure(message, values);
            return false;
        }
    }

    // Whether the font object is handled for the first time in this run; it is noted in fDone.
    bool FirstHandled(QPDFObjGen object) { return fDone.First(object); }

    GOVFontsMet fDone;
    // The content read by the usage collections of this run (GOVFontUsage::Collect), shared by
    // the font fixes of the thread: what it keeps depends on the content's data alone, so a
    // fix that follows another in the same pass finds what that one read.
    GOVFontUsageMemo& fUsageMemo = SharedUsageMemo();

private:
    static GOVFontUsageMemo& SharedUsageMemo() {
        thread_local GOVFontUsageMemo memo;
        return memo;
    }
};
