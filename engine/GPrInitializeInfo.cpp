#include "GPrInitializeInfo.h"

GPrResourceLocation* GPrInitializeInfo::GetResourceLocation() {
    if (!fResourceLocation) fResourceLocation = std::make_unique<GPrResourceLocation>();
    return fResourceLocation.get();
}

GPrProductInfo* GPrInitializeInfo::GetProductInfo() {
    if (!fProductInfo) fProductInfo = std::make_unique<GPrProductInfo>();
    return fProductInfo.get();
}
