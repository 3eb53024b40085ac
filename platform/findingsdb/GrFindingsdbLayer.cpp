#include "GrFindingsdbLayer.h"

#include <mutex>

#include "GStringPool.h"

namespace {
std::mutex gLock;
int gCount = 0;

// Texts of the library's own findings and value words.
const GStringPoolEntry kStrings[] = {
    {45040, "yes"},
    {45041, "no"},
};
} // namespace

bool GrFindingsdbLayer::Initialize()
{
    std::lock_guard<std::mutex> lock(gLock);
    if (gCount++ == 0)
        GStringPoolSupport::AddStringPoolData("enUS", "WinAnsiEncoding", kStrings, sizeof kStrings / sizeof kStrings[0]);
    return true;
}

void GrFindingsdbLayer::Finalize()
{
    std::lock_guard<std::mutex> lock(gLock);
    if (gCount > 0) --gCount;
}

bool GrFindingsdbLayer::IsInitialized()
{
    std::lock_guard<std::mutex> lock(gLock);
    return gCount > 0;
}
