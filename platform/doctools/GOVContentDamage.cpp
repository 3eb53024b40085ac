/*
 * Finds a page's damage text, preferring a reading the run has kept over interpreting the page
 * again.
 */
#include "GOVContentDamage.h"

#include "GOContent.h"
#include "GOContentInterpreter.h"
#include "GOVRunScope.h"

std::string GOVPageContentDamage(GOVDocumentAccess* run, long pageIndex, QPDFObjectHandle page,
                                 std::unique_ptr<GOContentInterpreter>& interpreter) {
    std::string kept;
    if (run && run->KeptContentDamage(pageIndex, kept)) return kept;
    // Stays with the caller, so later pages can reuse it.
    if (!interpreter) interpreter = std::make_unique<GOContentInterpreter>();
    const std::unique_ptr<GOPageContent> content = interpreter->InterpretPage(page);
    // Damage comes first; the repair text is returned only without it.
    return !content->GetDamage().empty() ? content->GetDamage() : content->GetRepair();
}
