#pragma once
#include <memory>
#include <vector>

#include "GContainers.h"
#include "GPathName.h"
#include "GRange.h"
#include "GString.h"

class GmProfile;
class GpetProfileItem;

using GsmProfileItems = std::vector<std::unique_ptr<GpetProfileItem>>;
// The category's items of one type, owned by the caller, in array order (null where a
// dictionary gives no item); for a profile of major version 4 without the items of the
// restrictions that the category lists but does not enable, as the comparison sees them.
GsmProfileItems FindEnabledProfileItems(long category, long typeId, GmProfile* profile);

// Comparison helpers that profile items use to answer whether their conditions are equal to,
// or at least as strict as, those of another profile's item of the same type.

// Text lists: a text split at "," into trimmed entries and a mode (0: the item reports texts
// that contain one of the entries; other: texts that contain none). Entry x contains entry y
// when y occurs in x. Items pass their own list and mode as A.
bool IsTextListConditionEquivalent(const GString& listA, const GString& listB, long modeA, long modeB);
bool IsTextListConditionAtLeastAsStrict(const GString& listA, const GString& listB, long modeA, long modeB);

// The two results of comparing a first list F with a second list S.
struct GsmListComparison {
    bool equal = true;
    bool strict = true;
};
GsmListComparison CompareTextListsMode0(const GString& first, const GString& second);
GsmListComparison CompareTextListsMode1(const GString& first, const GString& second);
GsmListComparison CompareTextListsMixed(const GString& first, const GString& second);

// True when the text contains one of the entries.
bool TextContainsAnyListEntry(const GTable<GString>& entries, const GString& text);
// Strips white space from both ends of every entry.
void StripListEntries(GTable<GString>& entries);

// Integer conditions: a value and an operator (0 less, 1 less or equal, 2 equal, 3 not
// equal, 4 greater, 5 greater or equal) as a set of 32-bit integers between
// kGsmLowerBound and kGsmUpperBound; other operators give the empty set.
constexpr int64_t kGsmLowerBound = -2147483647;
constexpr int64_t kGsmUpperBound = 2147483646;
void IntConditionToRange(long value, long op, GRange& range);
bool IsIntConditionEquivalent(long valueA, long valueB, long opA, long opB);
bool IsIntConditionAtLeastAsStrict(long valueA, long valueB, long opA, long opB);

// Whether the ICC profile choices of the two profiles' colour-management items match
// (mode 0: text and line art set; other: the set the items convert with).
bool ColorManagementProfilesMatch(long mode, GmProfile* profileA, GmProfile* profileB);

// The annotation-in-printable-area set-up: the text-type and other-type annotation items and
// the form-field item each present once, with the settings that together make the check.
bool IsPrintableAreaAnnotationSetup(GmProfile* profile);
// 1 when the three items are not each present once; otherwise 0 when one of them has
// severity 0, else 1.
long GetPrintableAreaAnnotationSeverity(GmProfile* profile);

// Whether two files hold the same bytes, read side by side in blocks of 4096 bytes; a file
// that cannot be opened holds nothing the other can match.
bool GsmSameFileContent(const GPathName& first, const GPathName& second);
