/*
 * Applying the opening settings pushes a context id onto the run's selection state, and applying
 * the closing ones pops it, so a run needs the two in matched pairs. Names are turned into ids
 * through one table shared by the whole process and guarded by a lock.
 */
#include "GOVReportContext.h"

#include <map>
#include <mutex>

#include "GOVRunScope.h"
#include "GOVSelectOperators.h"
#include "GOVisitorSettings.h"
#include "GStringPool.h"

GOVSetReportContext::GOVSetReportContext(long contextStringID)
    : GOVSettings(kGOVActionSetReportContext), fStringID(contextStringID) {}

GOVSetReportContext::GOVSetReportContext(const GString& contextName)
    : GOVSettings(kGOVActionSetReportContext), fStringID(0), fName(contextName) {}

int32_t GOVSetReportContext::GetNamedContextID(const GString& name) {
    static std::mutex lock;
    static std::map<GString, int32_t> ids;
    std::lock_guard<std::mutex> guard(lock);
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    // Nothing is erased from the map, so its size gives an unused id: the first name gets
    // 0x7f000000, the second 0x7f000001.
    const int32_t id = kFirstNamedContextID + int32_t(ids.size());
    ids.emplace(name, id);
    GStringPool::GetInstance().AddString("enUS", id, name);
    return id;
}

int32_t GOVSetReportContext::GetContextID() const {
    // A nonzero string id wins over a name; with neither, the result is 0.
    if (fStringID != 0 || fName.IsEmpty()) return int32_t(fStringID);
    return GetNamedContextID(fName);
}

void GOVSetReportContext::Apply(GOVRunScope& scope) {
    scope.GetState().PushContext(GetContextID());
}

void GOVSetReportContext::SaveSelf(GOVisitorSettings& settings) const {
    // The id of a name is not stored, because it depends on the order in which this process met
    // the names.
    settings.GetDict().PutInteger(1, fStringID);
    if (!fName.IsEmpty()) settings.GetDict().PutText(2, fName);
}

void GOVSetReportContext::LoadSelf(const GOVisitorSettings& settings) {
    settings.GetDict().GetInteger(1, fStringID);
    settings.GetDict().GetText(2, fName);
}

GOVResetReportContext::GOVResetReportContext() : GOVSettings(kGOVActionResetReportContext) {}

void GOVResetReportContext::Apply(GOVRunScope& scope) {
    scope.GetState().PopContext();
}
