#pragma once
#include "GpetParameterTable.h"
#include "GpetProfileItem.h"

// What an item with at most one setting, the switch of its fix, takes from its row: the older
// profile's section and check keys, the summary's check line and, for an item with a fix, the
// switch's key, the older profile's key of the switch, the summary's fix line and how a stored
// dictionary without the switch reads. An item without a fix leaves fixKey 0.
struct GpetSwitchedFixRow {
    long legacySection;
    long legacyCheck;
    long checkLine;
    long fixKey = 0;
    long legacyFix = 0;
    long fixLine = 0;
    GpetMissingKey missing = GpetMissingKey::kCarryOver;
};

// The parameter table of a row: the fix switch (off by default) under the row's rule, or none.
GpetParameterTable GpetSwitchedFixParameters(const GpetSwitchedFixRow& row);
// Imports the older profile's check of a row: its severity and, with a fix, the switch; the
// check and switch keys are removed. 1 when the section and the check are on, else 0.
long GpetImportSwitchedFixCheck(GpetProfileItem& item, GmProfile& profile, const GpetSwitchedFixRow& row);
// The summary of a row: the check line, and the fix line when the switch is on.
void GpetDescribeSwitchedFix(const GpetProfileItem& item, const GpetSwitchedFixRow& row, GpetItemSummary& summary);

// The base of an item whose only setting is the switch of its fix, or that has no settings and
// no fix: its parameters, the import of an older profile's keys, its summary and the switch of
// its fix come from the item's row Derived::kRow, so that the item makes only its check visitors
// and, with the switch on, its fix visitors (AppendFixVisitors).
template <class Derived, long TypeID, long CheckGroup = kGpetGroupNone, long FixGroup = kGpetGroupNone>
class GpetSwitchedFixItem : public GpetItem<TypeID, CheckGroup, FixGroup> {
public:
    GpetSwitchedFixItem() : fParameters(GpetSwitchedFixParameters(Derived::kRow)) {}

    const GpetParameterTable& Parameters() const override { return fParameters; }
    long ImportFromLegacyProfile(GmProfile& profile) override {
        return GpetImportSwitchedFixCheck(*this, profile, Derived::kRow);
    }
    void DescribeSettings(GpetItemSummary& summary) override { GpetDescribeSwitchedFix(*this, Derived::kRow, summary); }
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override {
        if (Derived::kRow.fixKey != 0 && this->GetBoolParameter(Derived::kRow.fixKey))
            AppendFixVisitors(profile, logging, list);
    }

protected:
    // The item's fix visitors, appended only with the switch on.
    virtual void AppendFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {}

private:
    GpetParameterTable fParameters;
};

// Inside an item's class of the family with a fix: declares its check visitors and the fix
// visitors appended with the switch on, which the item defines in its .cpp.
#define GPET_DECLARE_SWITCHED_FIX_SLOTS                                           \
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override; \
    void AppendFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override
