#pragma once
#include "GcwRecords.h"

// The certification workflow's process-wide identity of the one who works and of the system
// that works: every session made in this process records them.
class GcwCoreLayer {
public:
    static void SetOperatorInfo(const GcwPersonalInfo& info);
    static GcwPersonalInfo GetOperatorInfo();
    static void SetSystemInfo(const GcwSystemInfo& info);
    static GcwSystemInfo GetSystemInfo();
};

class GcwDefaultSystemInfo {
public:
    // The running product (from the product-variant record) and the operating system.
    static GcwSystemInfo GetDefaultSystemInfo();
};
