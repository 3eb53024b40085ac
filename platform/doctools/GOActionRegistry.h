#pragma once
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "GRange.h"

class GOVisitorBase;

// The process-wide registry of actions: one prototype visitor per numeric action id. Stored
// action lists name their actions by id; the registry makes a new visitor for an id.
// An id filter (a GRange of allowed ids) hides the actions outside it.
class GOActionRegistry {
public:
    // Registers a prototype under its id (GetID) and takes it over; a prototype already
    // registered under that id is replaced.
    static void AddVisitor(GOVisitorBase* prototype);
    // Removes the prototype of an id; false when there was none.
    static bool RemoveVisitor(long id);
    // A new visitor for the id, owned by the caller; null when the id is unknown or filtered
    // out.
    static GOVisitorBase* GetActionWithID(long id);
    static bool HasAction(long id);
    // Whether a filter is set and the id lies outside it.
    static bool IsActionIDFilteredOut(long id);
    // Sets the filter (an empty range filters every id out).
    static void SetActionIDFilter(const GRange& allowed);
    static void ClearActionIDFilter();
    // The registered ids in ascending order (filtered ids left out unless asked for).
    static std::vector<long> GetActionIDs(bool includeFiltered = false);
    // Removes every prototype and the filter.
    static void RemoveAll();
    // The ids whose prototype was replaced by a later registration under the same id, in
    // order. Two visitor classes that share an id make one of them unreachable.
    static std::vector<long> GetReplacedIDs();
    // Runs the registrations of registrars made since the registry was last consulted, in
    // the order the registrars were made (every other call does so first).
    static void RunPendingRegistrations();
};

// Registers actions for as long as it lives. The registration callback adds prototypes with
// GOActionRegistry::AddVisitor and does nothing else: it runs when the registry is next
// consulted or changed (any call of GOActionRegistry), in the order the registrars were made,
// so that a process whose job never asks for an action builds none of the prototypes (some
// hundreds). At destruction the removal callback runs and the ids the registration added are
// removed from the registry (not in a process that ends after its job: see
// GCorekitLayer::ProcessEndsAfterJob); a registrar whose registration has not run yet
// leaves the registry as it is.
class GOActionRegistrar {
public:
    using Callback = std::function<void()>;
    GOActionRegistrar(Callback registration, Callback removal);
    ~GOActionRegistrar();
    GOActionRegistrar(const GOActionRegistrar&) = delete;
    GOActionRegistrar& operator=(const GOActionRegistrar&) = delete;

    // The ids the registration added (it runs first if it has not yet).
    const std::vector<long>& GetRegisteredIDs() const;

private:
    friend class GOActionRegistry;
    void Register();

    Callback fRegistration;
    Callback fRemoval;
    std::vector<long> fIDs;
    bool fRegistered = false;
};
