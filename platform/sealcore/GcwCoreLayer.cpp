#include "GcwCoreLayer.h"

#include <sys/utsname.h>

#include "GflFlavorData.h"

namespace {
GcwPersonalInfo& Operator() {
    static GcwPersonalInfo info;
    return info;
}
GcwSystemInfo& System() {
    static GcwSystemInfo info = GcwDefaultSystemInfo::GetDefaultSystemInfo();
    return info;
}
}  // namespace

void GcwCoreLayer::SetOperatorInfo(const GcwPersonalInfo& info) {
    Operator() = info;
}
GcwPersonalInfo GcwCoreLayer::GetOperatorInfo() {
    return Operator();
}
void GcwCoreLayer::SetSystemInfo(const GcwSystemInfo& info) {
    System() = info;
}
GcwSystemInfo GcwCoreLayer::GetSystemInfo() {
    return System();
}

GcwSystemInfo GcwDefaultSystemInfo::GetDefaultSystemInfo() {
    const GflFlavorData& flavor = GflFlavorData::GetInstance();
    GString os("Linux");
    struct utsname name;
    if (uname(&name) == 0) os = GString(std::string(name.sysname) + " " + name.release);
    return GcwSystemInfo(flavor.GetApplicationName(), flavor.GetCompleteVersionString(), os);
}
