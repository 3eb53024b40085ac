#include "GPrSessionRecords.h"

GPrProfileStatus* GPrSessionInfo::GetProfileStatus() {
    if (!fProfileStatus) fProfileStatus = std::make_unique<GPrProfileStatus>();
    return fProfileStatus.get();
}
