/*
 * Supplies the English texts of the content errors and registers them when the first such error is
 * constructed.
 */
#include "GOContentErrors.h"

#include "GStringPool.h"

namespace {
// Holds one entry per id of GOContentErrorIds; %1 stands for the detail.
const GStringPoolEntry kContentStrings[] = {
    {kGOErrBadContent, "The page content cannot be read: %1"},
    {kGOErrBadColorSpace, "Invalid colour space: %1"},
    {kGOErrBadFont, "Invalid font: %1"},
    {kGOErrBadImage, "Invalid image: %1"},
    {kGOErrFormRecursion, "A form draws itself: %1"},
    {kGOErrContentWrite, "The content cannot be written: %1"},
    {kGOErrBadObject, "Invalid object: %1"},
};
}  // namespace

// GException is built before the body runs, so during the first error's base construction these
// texts are not yet registered.
GOContentError::GOContentError(int32_t id, const std::string& detail)
    : GException(id, std::vector<GString>{GString(detail)}) {
    // Registered on first use: a static library drops unreferenced registrars.
    static const GStringPoolRegistrar registrar("UTF-8", kContentStrings);
}
