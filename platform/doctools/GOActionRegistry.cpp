#include "GOActionRegistry.h"

#include <algorithm>
#include <atomic>
#include <deque>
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

// The registrars whose registration has not run yet, oldest first. The lock is held while
// they run: a registration adds its prototypes through the registry, which must not start
// the next registration meanwhile, and another thread waits until all have run.
struct Pending {
    std::recursive_mutex lock;
    std::deque<GOActionRegistrar*> registrars;
    bool running = false;
    std::atomic<bool> any{false};
};

Pending& ThePending() {
    static Pending* pending = new Pending;  // lives as long as the process
    return *pending;
}

bool FilteredOut(const Registry& r, long id) {
    return r.filtered && r.filter.IsInRange(id) == 0;
}
}  // namespace

void GOActionRegistry::RunPendingRegistrations() {
    Pending& p = ThePending();
    if (!p.any.load(std::memory_order_acquire)) return;
    std::lock_guard<std::recursive_mutex> guard(p.lock);
    if (p.running) return;  // called by the registration that runs now
    p.running = true;
    struct Done {
        Pending& p;
        ~Done() {
            p.running = false;
            p.any.store(!p.registrars.empty(), std::memory_order_release);
        }
    } done{p};
    while (!p.registrars.empty()) {
        GOActionRegistrar* registrar = p.registrars.front();
        p.registrars.pop_front();
        registrar->Register();
    }
}

void GOActionRegistry::AddVisitor(GOVisitorBase* prototype) {
    if (!prototype) return;
    RunPendingRegistrations();
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    std::unique_ptr<GOVisitorBase>& slot = r.prototypes[prototype->GetID()];
    if (slot) r.replaced.push_back(prototype->GetID());
    slot.reset(prototype);
}

std::vector<long> GOActionRegistry::GetReplacedIDs() {
    RunPendingRegistrations();
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.replaced;
}

bool GOActionRegistry::RemoveVisitor(long id) {
    RunPendingRegistrations();
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.prototypes.erase(id) != 0;
}

GOVisitorBase* GOActionRegistry::GetActionWithID(long id) {
    RunPendingRegistrations();
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (FilteredOut(r, id)) return nullptr;
    auto it = r.prototypes.find(id);
    return it == r.prototypes.end() ? nullptr : it->second->CreateClone();
}

bool GOActionRegistry::HasAction(long id) {
    RunPendingRegistrations();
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
    RunPendingRegistrations();
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<long> ids;
    for (const auto& e : r.prototypes)
        if (includeFiltered || !FilteredOut(r, e.first)) ids.push_back(e.first);
    return ids;
}

void GOActionRegistry::RemoveAll() {
    RunPendingRegistrations();
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.prototypes.clear();
    r.replaced.clear();
    r.filtered = false;
    r.filter.Clear();
}

GOActionRegistrar::GOActionRegistrar(Callback registration, Callback removal)
    : fRegistration(std::move(registration)), fRemoval(std::move(removal)) {
    Pending& p = ThePending();
    std::lock_guard<std::recursive_mutex> guard(p.lock);
    p.registrars.push_back(this);
    p.any.store(true, std::memory_order_release);
}

void GOActionRegistrar::Register() {
    fRegistered = true;
    const std::vector<long> before = GOActionRegistry::GetActionIDs(true);
    if (fRegistration) fRegistration();
    fRegistration = nullptr;
    // Both lists are in ascending order: one pass over them gives the ids that are new.
    const std::vector<long> after = GOActionRegistry::GetActionIDs(true);
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(fIDs));
}

const std::vector<long>& GOActionRegistrar::GetRegisteredIDs() const {
    GOActionRegistry::RunPendingRegistrations();
    return fIDs;
}

GOActionRegistrar::~GOActionRegistrar() {
    {
        Pending& p = ThePending();
        std::lock_guard<std::recursive_mutex> guard(p.lock);
        auto it = std::find(p.registrars.begin(), p.registrars.end(), this);
        if (it != p.registrars.end()) {
            p.registrars.erase(it);
            p.any.store(!p.registrars.empty(), std::memory_order_release);
        }
    }
    if (!fRegistered) return;  // nothing was registered: nothing to take back
    if (fRemoval) fRemoval();
    // Removed one by one, the prototypes (some hundreds) would touch every page they were
    // built on: for nothing when the process ends now.
    if (GCorekitLayer::ProcessEndsAfterJob()) return;
    for (long id : fIDs) GOActionRegistry::RemoveVisitor(id);
}
