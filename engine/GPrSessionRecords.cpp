/*
 * Hands out the session's profile-status list, created through GPrOwnedOnDemand when first asked
 * for.
 */
#include "GPrSessionRecords.h"

#include "GPrOwnedOnDemand.h"

GPrProfileStatus* GPrSessionInfo::GetProfileStatus() {
    return GPrOwnedOnDemand(fProfileStatus);
}
