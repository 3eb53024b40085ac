#pragma once
#include "GString.h"

class GmProfile;
class GpetProfileItem;

// The upgrade of a version-2 profile (settings as numbered keys) to the item-based format of
// version 3, in place: the keys are migrated to the latest version-2 minor, the embedded
// action lists move to sections 0 (changes, from 36100) and 1 (checks, from 36101), the
// categories whose version-2 switches are on are turned on (115 and 114 always), every item
// class of such a category takes its settings from the keys, and everything outside the
// categories is dropped. Writes of the version-3 structure are done at version 3.0, reads
// of version-2 keys at version 2.0.
//
// Raises GException when the older-profile support is not installed, when the profile is not
// of major version 2 or when an item class keeps answering that it found another entry.
// The profile is then partly converted: callers that must keep their input work on a copy
// (ConvertToCurrentFormat does).
bool UpgradeVersion2Profile(GmProfile& profile);

// The steps of the upgrade.
void ConvertActionListSections(GmProfile& profile);
void ConvertCategories(GmProfile& profile);
// Appends the category to the list when one of the keys reads non-zero.
bool AddCategoryIfAnyKeyOn(GmProfile& profile, const long* keys, size_t count);
// Lets a new item of every type of the category import its settings from the keys.
void ImportCategoryItems(GmProfile& profile, long category);
// Imports one item: 1 one dictionary, 2 one dictionary per entry while the item finds more,
// 0 none. The number of dictionaries appended.
long ImportLegacyItem(GmProfile& profile, long category, GpetProfileItem& item);
void AppendItemToCategory(GmProfile& profile, long category, const GpetProfileItem& item);

// The most dictionaries one item class may produce from one profile; an item that answers
// "another entry" more often does not consume its keys.
constexpr long kGpetMaxLegacyEntriesPerItem = 4096;
