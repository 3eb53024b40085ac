/*
 * Keeps the operator's and the system's records for the whole process, each in a guarded value
 * created at its first use. The operator's record starts default-constructed, while the system's
 * starts with the product and operating system found at that moment, until SetSystemInfo replaces
 * it.
 */
#include "GcwCoreLayer.h"

#include "GGuardedValue.h"

#include <sys/utsname.h>

#include "GflFlavorData.h"

namespace {
GGuardedValue<GcwPersonalInfo>& Operator() {
    static GGuardedValue<GcwPersonalInfo> info;
    return info;
}
GGuardedValue<GcwSystemInfo>& System() {
    static GGuardedValue<GcwSystemInfo> info{GcwDefaultSystemInfo::GetDefaultSystemInfo()};
    return info;
}
}  // namespace

void GcwCoreLayer::SetOperatorInfo(const GcwPersonalInfo& info) {
    Operator().Set(info);
}
GcwPersonalInfo GcwCoreLayer::GetOperatorInfo() {
    return Operator().Get();
}
void GcwCoreLayer::SetSystemInfo(const GcwSystemInfo& info) {
    System().Set(info);
}
GcwSystemInfo GcwCoreLayer::GetSystemInfo() {
    return System().Get();
}

GcwSystemInfo GcwDefaultSystemInfo::GetDefaultSystemInfo() {
    const GflFlavorData& flavor = GflFlavorData::GetInstance();
    GString os("Linux");
    struct utsname name;
    // Gives a text such as "Linux 5.15.0"; when uname fails, plain "Linux" stays.
    if (uname(&name) == 0) os = GString(std::string(name.sysname) + " " + name.release);
    return GcwSystemInfo(flavor.GetApplicationName(), flavor.GetCompleteVersionString(), os);
}
