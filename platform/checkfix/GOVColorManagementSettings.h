#pragma once
#include <vector>

#include "GCColorManipulationEnums.h"
#include "GOVFamilies.h"

// Settings visitors over the colour library's stack of setting levels
// (GCColorManipulation): the visitors after them convert colours with the top level.
// Settings visitors run at the start of the document and of every page, in table order, so
// a push and the pop after it stay paired.

// Pushes a copy of the top level.
class GOVPushCMMLevel : public GOVSettings {
public:
    GOVPushCMMLevel();
    GOV_DECLARE_CLONE(GOVPushCMMLevel)

protected:
    void Apply(GOVRunScope& scope) override;
};

// Pops the top level (with no level pushed it does nothing).
class GOVPopCMMLevel : public GOVSettings {
public:
    GOVPopCMMLevel();
    GOV_DECLARE_CLONE(GOVPopCMMLevel)

protected:
    void Apply(GOVRunScope& scope) override;
};

// Changes settings of the top level. SetCMM turns colour management on (state 1) or off
// (state 2) for a set of objects, numbered as the profiles' colour-management settings number
// them: 1 text and line art (the colour library's content category 0), 0 images (the
// library's category 1), 2 both. The calls are applied in the order they were made.
// With no level pushed there is nothing of the run's own to change, and the visitor leaves
// the library's defaults alone.
class GOVChangeColorManagement : public GOVSettings {
public:
    GOVChangeColorManagement();
    GOV_DECLARE_CLONE(GOVChangeColorManagement)

    void SetCMM(GCColorManipulationEnums::State state, GCColorManipulationEnums::CategoryType category);
    struct CMMSetting {
        long state;
        long category;
        bool operator==(const CMMSetting& o) const { return state == o.state && category == o.category; }
    };
    const std::vector<CMMSetting>& GetCMMSettings() const { return fCMM; }
    // The colour library's category of a set number of SetCMM (-1 for none).
    static int32_t LibraryCategory(long setCategory);

protected:
    void Apply(GOVRunScope& scope) override;
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    std::vector<CMMSetting> fCMM;
};
