#pragma once
// Helpers the standard fix kinds share.
#include <functional>
#include <initializer_list>

#include "GmProfile.h"
#include "GpetVisitorList.h"

namespace GpetStandardFixSupport {

// Appends a change visitor with the holder's logging flag.
template <class Change>
void AppendChange(GpetVisitorList& list, Change* change, bool logging) {
    change->SetLogging(logging);
    VisitorListAppendChange(list, change);
}

// Imports a fix from an older profile: 1 when its enable key is not 0 (take then copies the
// settings), else 0; the keys are removed in both cases.
template <class Keys>
long ImportLegacyFix(GmProfile& profile, bool enabled, const Keys& removeKeys,
                     const std::function<void()>& take = std::function<void()>()) {
    if (enabled && take) take();
    for (long key : removeKeys) profile.Remove(key);
    return enabled ? 1 : 0;
}
inline long ImportLegacyFix(GmProfile& profile, bool enabled, std::initializer_list<long> removeKeys,
                            const std::function<void()>& take = std::function<void()>()) {
    return ImportLegacyFix<std::initializer_list<long>>(profile, enabled, removeKeys, take);
}

}  // namespace GpetStandardFixSupport
