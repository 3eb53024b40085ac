#pragma once
#include <functional>
#include <initializer_list>

#include "GpetProfileItem.h"

class GmProfile;

// Helpers of the items that check the document as a whole (dates, encoding, compression,
// security, flags, layers).

// Imports one check of an older profile: when the section key and the check key are both
// non-zero, the severity comes from the check key (its severity keys removed), take copies
// the check's other settings, and the result is 1; otherwise nothing is taken and the
// result is 0. The listed keys are removed in both cases (the section key stays).
long GpetImportDocumentLegacyCheck(GpetProfileItem& item, GmProfile& profile, long sectionKey, long checkKey,
                                   std::initializer_list<long> removeKeys,
                                   const std::function<void()>& take = std::function<void()>());
// The same for a check with a whole-number setting and a fix switch: the setting under
// valueKey from the older key legacyValue, the fix on where the older key legacyFix is not 0;
// the check key and both older keys are removed.
long GpetImportLegacyValueWithFix(GpetProfileItem& item, GmProfile& profile, long sectionKey, long checkKey,
                                  long valueKey, long legacyValue, long fixKey, long legacyFix);
// Adds the summary line of a choice: the text id at the choice's index in ids; nothing for a
// choice outside the list.
void GpetAddChoiceLine(GTable<GLngString>& lines, long choice, std::initializer_list<long> ids);
// An older profile's key as a whole number (0 when absent or not a number).
long GpetLegacyNumber(GmProfile& profile, long key);
