/*
 * Counts starts and stops so that only the first Initialize and the last matching Finalize reach
 * the low-level layer.
 */
#include "GODocmodelLayer.h"

#include <atomic>

#include "GADocioErrors.h"
#include "GODocErrors.h"

namespace {
std::atomic<int> gCount{0};
}

void GODocmodelLayer::Initialize() {
    if (gCount++ == 0) {
        GADocioLayer::Initialize();
        GORegisterDocStrings();
    }
}

void GODocmodelLayer::Finalize() {
    if (gCount > 0 && --gCount == 0) GADocioLayer::Finalize();
}

bool GODocmodelLayer::IsInitialized() {
    return gCount > 0;
}
