// libFuzzer entry of one target, chosen when built (TARVEX_FUZZ_TARGET).
#include <cstdlib>
#include <iostream>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzTargets();
    // Stopping here on an unknown name matters because the function below uses the result of its
    // look-up without a check for null.
    if (!FindFuzzTarget(TARVEX_FUZZ_TARGET)) {
        std::cerr << "no fuzz target " << TARVEX_FUZZ_TARGET << "\n";
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzTarget* target = FindFuzzTarget(TARVEX_FUZZ_TARGET);
    target->run(data, size);
    return 0;
}
