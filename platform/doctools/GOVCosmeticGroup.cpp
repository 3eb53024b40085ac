#include "GOVCosmeticGroup.h"

#include "GOVSelectOperators.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"

GOVCosmeticGroup::GOVCosmeticGroup() : GOVisitorBase(kGOVActionCosmeticGroup) {
    SetLogging(false);
}

const GOVSettingsTable* GOVCosmeticGroup::GetSettingsTable() const {
    static const GOVSettingsTable table{
        GOVField<&GOVCosmeticGroup::fLocation>(1, nullptr),
        GOVField<&GOVCosmeticGroup::fChildren>(2, nullptr),
        GOVField<&GOVCosmeticGroup::fName>(3, nullptr),
    };
    return &table;
}
