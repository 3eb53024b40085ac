#pragma once

// Start and stop of the object tools. Starts are counted: only the first start works and
// only the stop that balances it undoes it. The first start registers the actions of the
// selection engine (operators, save and restore, report contexts, the cosmetic group) with
// the action registry; the last stop removes them.
class GODoctoolsLayer {
public:
    static bool Initialize();
    static void Finalize();
    static bool IsInitialized();
    // Registers one more action set for the lifetime of the layer (the visitor libraries
    // above this one use it); the callback adds prototypes with GOActionRegistry::AddVisitor.
    static void AddRegistration(void (*registration)());
};
