#include "GCorekitLayer.h"

#include "GPreferences.h"
#include "GProgress.h"
#include "GTrace.h"

namespace {
int gStarts = 0;
}

void GCorekitLayer::Initialize() {
    if (gStarts++ > 0) return;
    GTrace::GetInstance();
    GProgressCenter::GetInstance();
}

void GCorekitLayer::Finalize() {
    if (gStarts == 0) return;
    if (--gStarts > 0) return;
    GPreferences::RemoveAllModules();
    GProgressCenter::SetInstance(nullptr);
    GTrace::SetInstance(nullptr);
}

bool GCorekitLayer::IsInitialized() {
    return gStarts > 0;
}
