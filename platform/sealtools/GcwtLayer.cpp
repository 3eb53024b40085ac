/*
 * Counts starts and stops: a start from zero registers the texts, and the stop that returns to
 * zero clears the tool manager.
 */
#include "GcwtLayer.h"

#include "GStringPool.h"
#include "GcwtCertifiedDocumentTool.h"

namespace {
int gStartCount = 0;
const GStringPoolEntry kSealtoolsStrings[] = {
    {140001, "The document holds no certification data."},
    {140002, "A snapshot of session %1 cannot be made."},
};
}  // namespace

bool GcwtLayer::Initialize() {
    if (gStartCount++ > 0) return true;
    GStringPoolSupport::AddEnglishTexts("UTF-8", kSealtoolsStrings);
    return true;
}

void GcwtLayer::Finalize() {
    // A stop without a start changes nothing, so the count stays at zero or above.
    if (gStartCount == 0 || --gStartCount > 0) return;
    GcwtCertifiedDocumentToolManager::GetInstance().Clear();
}

int GcwtLayer::GetStartCount() {
    return gStartCount;
}
