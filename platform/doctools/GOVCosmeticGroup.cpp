#include "GOVCosmeticGroup.h"

#include "GOVSelectOperators.h"
#include "GOVisitorSettings.h"

GOVCosmeticGroup::GOVCosmeticGroup() : GOVisitorBase(kGOVActionCosmeticGroup) {
    SetLogging(false);
}

void GOVCosmeticGroup::SaveSelf(GOVisitorSettings& settings) const {
    settings.GetDict().PutInteger(1, fLocation);
    settings.GetDict().PutInteger(2, fChildren);
    settings.GetDict().PutText(3, fName);
}

void GOVCosmeticGroup::LoadSelf(const GOVisitorSettings& settings) {
    settings.GetDict().GetInteger(1, fLocation);
    settings.GetDict().GetInteger(2, fChildren);
    settings.GetDict().GetText(3, fName);
}
