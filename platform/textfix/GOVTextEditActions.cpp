/*
 * Keeps one registrar for the whole process, shared by counted starts and stops under one lock.
 */
#include "GOVTextEditActions.h"

#include <memory>
#include <mutex>

#include "GOActionRegistry.h"
#include "GOVChangeMatrix.h"
#include "GOVChangeSplitInCharacters.h"

namespace {
std::mutex gLock;
long gStarts = 0;
std::unique_ptr<GOActionRegistrar> gRegistrar;
}  // namespace

bool GOVTextEditActions::Initialize() {
    std::lock_guard<std::mutex> guard(gLock);
    // Later starts raise the count too, so each needs its own stop.
    if (gStarts++ > 0) return true;
    gRegistrar = std::make_unique<GOActionRegistrar>(
        [] {
            GOActionRegistry::AddVisitor(new GOVChangeSplitInCharacters);
            GOActionRegistry::AddVisitor(new GOVChangeMatrix);
            GOActionRegistry::AddVisitor(new GOVChangePosition);
        },
        [] {});
    return true;
}

void GOVTextEditActions::Finalize() {
    std::lock_guard<std::mutex> guard(gLock);
    if (gStarts == 0) return;
    // After two starts, the first stop leaves 1 and keeps the registrar; the second reaches 0 and
    // destroys it.
    if (--gStarts == 0) gRegistrar.reset();
}

long GOVTextEditActions::GetStartCount() {
    std::lock_guard<std::mutex> guard(gLock);
    return gStarts;
}
