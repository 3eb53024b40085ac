/*
 * Counts starts and stops of the base framework, and keeps a separate process-wide flag that other
 * layers can query.
 */
#include "GCorekitLayer.h"

#include "GPreferences.h"
#include "GProgress.h"
#include "GTrace.h"

#include <atomic>

namespace {
int gStarts = 0;
std::atomic<bool> gEndsAfterJob{false};
}  // namespace

void GCorekitLayer::SetProcessEndsAfterJob(bool ends) {
    gEndsAfterJob.store(ends);
}

bool GCorekitLayer::ProcessEndsAfterJob() {
    return gEndsAfterJob.load();
}

void GCorekitLayer::Initialize() {
    if (gStarts++ > 0) return;
    GTrace::GetInstance();
    GProgressCenter::GetInstance();
}

void GCorekitLayer::Finalize() {
    // Keeps the count from going negative, which would make a later Initialize miss its first
    // start.
    if (gStarts == 0) return;
    if (--gStarts > 0) return;
    GPreferences::RemoveAllModules();
    // Progress and trace are dropped in the reverse of their start order.
    GProgressCenter::SetInstance(nullptr);
    GTrace::SetInstance(nullptr);
}

bool GCorekitLayer::IsInitialized() {
    return gStarts > 0;
}
