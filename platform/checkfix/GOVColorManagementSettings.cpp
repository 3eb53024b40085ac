/*
 * Drives the stack of setting levels in the colour library's single GCColorManipulation instance:
 * one visitor pushes a level, one pops it, and the third writes a list of on/off settings into the
 * top level. SetCMM and LoadSelf fill that list; Apply and SaveSelf read it.
 */
#include "GOVColorManagementSettings.h"

#include "GAArray.h"
#include "GCColorManipulation.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"

GOVPushCMMLevel::GOVPushCMMLevel() : GOVSettings(kGOVActionPushCMMLevel, 1, kStrTitlePushCMMLevel) {}

void GOVPushCMMLevel::Apply(GOVRunScope&) { GCColorManipulation::GetInstance().PushLevel(); }

GOVPopCMMLevel::GOVPopCMMLevel() : GOVSettings(kGOVActionPopCMMLevel, 1, kStrTitlePopCMMLevel) {}

void GOVPopCMMLevel::Apply(GOVRunScope&) { GCColorManipulation::GetInstance().PopLevel(); }

GOVChangeColorManagement::GOVChangeColorManagement()
    : GOVSettings(kGOVActionChangeColorManagement, 1, kStrTitleChangeColorManagement)
{
}

void GOVChangeColorManagement::SetCMM(GCColorManipulationEnums::State state,
                                      GCColorManipulationEnums::CategoryType category)
{
    fCMM.push_back({long(state), long(category)});
}

int32_t GOVChangeColorManagement::LibraryCategory(long setCategory)
{
    // Passing a set number straight through would swap images with text and line art: set 0 must
    // become the library's 1, and set 1 its 0.
    switch (setCategory) {
    case 1: return GCColorManipulationEnums::kCategoryContent;
    case 0: return GCColorManipulationEnums::kCategoryImages;
    case 2: return GCColorManipulationEnums::kCategoryBoth;
    default: return -1;
    }
}

void GOVChangeColorManagement::Apply(GOVRunScope&)
{
    GCColorManipulation& colour = GCColorManipulation::GetInstance();
    if (colour.GetLevelCount() == 0) return;
    for (const CMMSetting& s : fCMM) {
        // LoadSelf accepts any integers, so unknown states and sets are skipped here, one setting
        // at a time.
        if (s.state != GCColorManipulationEnums::kStateOn && s.state != GCColorManipulationEnums::kStateOff) continue;
        const int32_t category = LibraryCategory(s.category);
        if (category < 0) continue;
        colour.SetLevelCMMEnabled(int32_t(s.state), category);
    }
}

void GOVChangeColorManagement::SaveSelf(GOVisitorSettings& settings) const
{
    GAArray list(settings.GetDoc());
    for (const CMMSetting& s : fCMM) {
        // The list is flat, two integers per setting: {1, 2} and {2, 0} are stored as 1, 2, 2, 0.
        list.AppendInteger(s.state);
        list.AppendInteger(s.category);
    }
    settings.GetDict().Put(1, list);
}

void GOVChangeColorManagement::LoadSelf(const GOVisitorSettings& settings)
{
    GAArray list;
    if (!settings.GetDict().GetArray(1, list)) return;
    // Cleared only once a stored list is found; without one the current settings stay.
    fCMM.clear();
    // The bound i + 1 drops an unpaired last entry: five integers give the pairs at 0 and 2.
    for (size_t i = 0; i + 1 < list.GetSize(); i += 2) {
        long state = 0, category = 0;
        if (list.GetInteger(i, state) && list.GetInteger(i + 1, category)) fCMM.push_back({state, category});
    }
}
