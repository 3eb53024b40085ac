/*
 * Keeps the English texts of the document-level error ids and gives the same table to the string
 * pool by two ways: a static registrar and GORegisterDocStrings, which the layer start calls.
 */
#include "GODocErrors.h"

namespace {
const GStringPoolEntry kDocStrings[] = {
    {kGOErrPageIndex, "There is no page %1; the document has %2 pages."},
    {kGOErrNoPageTree, "The document has no page tree."},
    {kGOErrPageBoxType, "Unknown page box type %1."},
    {kGOErrBadPage, "Invalid page: %1"},
    {kGOErrBadAnnotation, "Invalid annotation: %1"},
    {kGOErrBadOutline, "Invalid bookmark: %1"},
    {kGOErrNoDocument, "The page or object belongs to no open document."},
    {kGOErrBadMetadata, "Invalid document metadata: %1"},
};

const GStringPoolRegistrar gDocStrings("UTF-8", kDocStrings);
}  // namespace

void GORegisterDocStrings() {
    GStringPoolSupport::AddEnglishTexts("UTF-8", kDocStrings);
}
