#pragma once
#include "GString.h"
#include "GpetItemIdentities.h"
#include "GpetProfileItem.h"
#include "GpetVisitorList.h"

// A restriction of a profile (item type 143 in category 116): limits the checks, fixes and
// embedded action lists that name its id to the objects its restricting action list (an
// action list of section 2 holding only selections) selects.
class GpetRestriction : public GpetItem<kGpetItemRestriction> {
public:
    enum Parameter : long {
        kParamName = 31000,             // text
        kParamRestrictionID = 31001,    // integer; -1 is the whole document
        kParamActionListIndex = 31002,  // index of the restricting list in section 2
        kParamSaveSelection = 31003,    // bool: later uses restore a saved selection
    };

    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override {}
    void SetDefaults() override;
    void WriteParameters(GOPDFDict& dict) override;
    void ReadParameters(const GOPDFDict& dict) override;
    void DescribeSettings(GpetItemSummary& summary) override {}

    GString GetName() const { return GetStringParameter(kParamName); }
    void SetName(const GString& name);
    // The id items and lists refer to (hides the base's restriction an item belongs to).
    long GetRestrictionID() const { return GetLongParameter(kParamRestrictionID, 0); }
    void SetRestrictionID(long id);
    long GetActionListIndex() const { return GetLongParameter(kParamActionListIndex, -1); }
    void SetActionListIndex(long index);
    bool GetSaveSelection() const { return GetBoolParameter(kParamSaveSelection, false); }
    void SetSaveSelection(bool save);
    // Follows the removal of an earlier restricting list.
    void AdjustActionListIndex(long removedIndex);
};

// A restriction made ready for one compilation: the selection visitors of its restricting
// list, the report context of restricted runs and the name of its saved selection.
class GpetRestrictionSelection {
public:
    GpetVisitorList selection;
    GString contextName;
    GString savedSelectionName;
    bool used = false;
};

// Deletes the selection's visitors and empties its names.
void DestroyRestrictionSelection(GpetRestrictionSelection& restriction);

// The prefix of the names under which restriction selections are saved, and how many a
// compilation saves at most.
extern const char* const kGpetSavedSelectionPrefix;
constexpr long kGpetMaxSavedSelections = 20;
