/*
 * Sets up a group with logging off and ties its location, child count and name to settings entries
 * 1, 2 and 3.
 */
#include "GOVCosmeticGroup.h"

#include "GOVSelectOperators.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"

GOVCosmeticGroup::GOVCosmeticGroup() : GOVisitorBase(kGOVActionCosmeticGroup) {
    SetLogging(false);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCosmeticGroup, GOVField<&GOVCosmeticGroup::fLocation>(1, nullptr),
                          GOVField<&GOVCosmeticGroup::fChildren>(2, nullptr),
                          GOVField<&GOVCosmeticGroup::fName>(3, nullptr))
