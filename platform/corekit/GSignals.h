#pragma once
#include <cstdint>

#include "GSubject.h"

// Process-wide signals: numbered subjects that any layer can watch or fire.
class GSignalBase {
public:
    // The subject of a signal number (made on first use, lives until the process ends).
    static GSubject& GetSignal(int32_t id);
};

class GBasicSignals {
public:
    enum : int32_t { kPreferencesChanged = 100, kIdle = 101 };
    static void SendPreferencesChanged() { GSignalBase::GetSignal(kPreferencesChanged).Notify(kPreferencesChanged); }
    // Gives idle-time work its turn (observers of the idle signal).
    static void DevoteTimeToIdlers() { GSignalBase::GetSignal(kIdle).Notify(kIdle); }
};
