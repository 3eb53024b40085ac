#pragma once

// Start and stop of the visitor library: counted like every layer. The first start starts
// the object tools, registers this library's texts and its actions with the action
// registry; the last stop removes the actions and stops the object tools.
class GOVActionsLayer {
public:
    static bool Initialize();
    static void Finalize();
};
