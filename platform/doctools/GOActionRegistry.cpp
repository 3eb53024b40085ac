#include "GOActionRegistry.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "GCorekitLayer.h"
#include "GOVisitorBase.h"

namespace {
struct Registry {
    std::mutex lock;
    std::map<long, std::unique_ptr<GOVisitorBase>> prototypes;
    std::vector<long> replaced;  // ids registered again while a prototype was there
    bool filtered = false;
    GRange filter;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // lives as long as the process
    return *registry;
}

bool FilteredOut(const Registry& r, long id) {
    return r.filtered && r.filter.IsInRange(id) == 0;
}
}  // namespace

void GOActionRegistry::AddVisitor(GOVisitorBase* prototype) {
    if (!prototype) return;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    std::unique_ptr<GOVisitorBase>& slot = r.prototypes[prototype->GetID()];
    if (slot) r.replaced.push_back(prototype->GetID());
    slot.reset(prototype);
}

std::vector<long> GOActionRegistry::GetReplacedIDs() {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.replaced;
}

bool GOActionRegistry::RemoveVisitor(long id) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.prototypes.erase(id) != 0;
}

GOVisitorBase* GOActionRegistry::GetActionWithID(long id) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (FilteredOut(r, id)) return nullptr;
    auto it = r.prototypes.find(id);
    return it == r.prototypes.end() ? nullptr : it->second->CreateClone();
}

bool GOActionRegistry::HasAction(long id) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return !FilteredOut(r, id) && r.prototypes.count(id) != 0;
}

bool GOActionRegistry::IsActionIDFilteredOut(long id) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return FilteredOut(r, id);
}

void GOActionRegistry::SetActionIDFilter(const GRange& allowed) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.filtered = true;
    r.filter = allowed;
}

void GOActionRegistry::ClearActionIDFilter() {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.filtered = false;
    r.filter.Clear();
}

std::vector<long> GOActionRegistry::GetActionIDs(bool includeFiltered) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<long> ids;
    for (const auto& e : r.prototypes)
        if (includeFiltered || !FilteredOut(r, e.first)) ids.push_back(e.first);
    return ids;
}

void GOActionRegistry::RemoveAll() {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.prototypes.clear();
    r.replaced.clear();
    r.filtered = false;
    r.filter.Clear();
}

GOActionRegistrar::GOActionRegistrar(Callback registration, Callback removal) : fRemoval(std::move(removal)) {
    const std::vector<long> before = GOActionRegistry::GetActionIDs(true);
    if (registration) registration();
    // Both lists are in ascending order: one pass over them gives the ids that are new.
    const std::vector<long> after = GOActionRegistry::GetActionIDs(true);
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(fIDs));
}

GOActionRegistrar::~GOActionRegistrar() {
    if (fRemoval) fRemoval();
    // Removed one by one, the prototypes (some hundreds) would touch every page they were
    // built on: for nothing when the process ends now.
    if (GCorekitLayer::ProcessEndsAfterJob()) return;
    for (long id : fIDs) GOActionRegistry::RemoveVisitor(id);
}
