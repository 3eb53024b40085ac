/*
 * Runs ICU's line-break iterator with the root locale over a UTF-16 text and turns the boundaries
 * it reports into flags.
 */
#include "GtxLineBreakOpportunities.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

#include "GException.h"

std::vector<bool> GtxFindLineBreakOpportunities(const std::u16string& text) {
    std::vector<bool> allowed(text.size() + 1, false);
    if (text.empty()) return allowed;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaker(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !breaker)
        throw GException(kGErrUnknown,
                         GString("The line-break rules could not be loaded: ") + GString(u_errorName(status)));
    // Aliases the caller's buffer without copying it; false says that no terminating NUL is
    // promised.
    icu::UnicodeString unicode(false, text.data(), static_cast<int32_t>(text.size()));
    breaker->setText(unicode);
    // first() returns 0, which the test drops: "ab cd" sets elements 3 and 5.
    for (int32_t p = breaker->first(); p != icu::BreakIterator::DONE; p = breaker->next())
        if (p > 0 && static_cast<size_t>(p) <= text.size()) allowed[static_cast<size_t>(p)] = true;
    return allowed;
}
