#pragma once

// Start and stop of the object-model layer (counted; the first start also starts the
// low-level PDF layer below it and registers the layer's texts).
class GODocmodelLayer {
public:
    static void Initialize();
    static void Finalize();
    static bool IsInitialized();
};
