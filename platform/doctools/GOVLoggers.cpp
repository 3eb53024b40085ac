/*
 * Keeps one process-wide receiver of each kind in a slot guarded by a mutex, with a built-in
 * object to fall back on while none is installed. The static GetInstance and SetInstance of each
 * class go through the slot of that class.
 */
#include "GOVLoggers.h"

#include <memory>
#include <mutex>

#include "GTrace.h"

namespace {
// One installed instance per kind, with a default object for when none is installed.
template <class T>
struct Slot {
    std::mutex lock;
    std::unique_ptr<T> installed;
    T fallback;

    // The slot keeps ownership. A pointer to an installed object is valid only until the next Set,
    // so fetch it anew instead of storing it.
    T* Get() {
        std::lock_guard<std::mutex> guard(lock);
        return installed ? installed.get() : &fallback;
    }
    // Takes ownership, so the object must come from new and must not be the one already installed,
    // which reset would delete. Null brings back the fallback with the state it had before.
    void Set(T* object) {
        std::lock_guard<std::mutex> guard(lock);
        installed.reset(object);
    }
};

template <class T>
Slot<T>& SlotOf() {
    static Slot<T>* slot = new Slot<T>;  // lives as long as the process
    return *slot;
}
}  // namespace

GOErrorReporter* GOErrorReporter::GetInstance() {
    return SlotOf<GOErrorReporter>().Get();
}
void GOErrorReporter::SetInstance(GOErrorReporter* reporter) {
    SlotOf<GOErrorReporter>().Set(reporter);
}

void GOErrorReporterDebugLog::ReportError(const GException& error) {
    GOErrorReporter::ReportError(error);
    GTrace::GetInstance().WriteLine(GString("doctools: error ") + GString(long(error.GetID())) + GString(": ") +
                                    error.GetDescription());
}

void GOErrorReporterDebugLog::ReportWarning(const GString& text) {
    GOErrorReporter::ReportWarning(text);
    GTrace::GetInstance().WriteLine(GString("doctools: warning: ") + text);
}

void GOVChangeLogger::LogChange(const GOVisitorBase& visitor, const GRect& before, const GRect& after) {
    // While disabled, changes are not counted either.
    if (!fEnabled) return;
    ++fNumChanges;
    LogChangeSelf(visitor, before, after);
}

GOVChangeLogger* GOVChangeLogger::GetInstance() {
    return SlotOf<GOVChangeLogger>().Get();
}
void GOVChangeLogger::SetInstance(GOVChangeLogger* logger) {
    SlotOf<GOVChangeLogger>().Set(logger);
}

GOVBBoxLogger* GOVBBoxLogger::GetInstance() {
    return SlotOf<GOVBBoxLogger>().Get();
}
void GOVBBoxLogger::SetInstance(GOVBBoxLogger* logger) {
    SlotOf<GOVBBoxLogger>().Set(logger);
}
