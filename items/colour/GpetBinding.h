#pragma once
#include "GpetProfileItem.h"

// The binding item (type 15, category 101): reports the binding side recorded in the
// document and, as its fix, sets the other side. Parameter 3007 chooses the side that is
// reported (0 left, 1 right), 3015 turns the fix on. The check steps aside when its own
// fix runs.
// Visitors: check GOVCheckBinding; fix GOVChangeBinding.
// Compares: never stricter; equal with the same side.
class GpetBinding : public GpetItem<15, kGpetGroupAll, kGpetGroupAll> {
public:
    // The fix sets the side of every document: it must not run under the selection that
    // the item before it left behind (such as the data-format selection of the encoding
    // fix, which picks only documents of the other format).
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;

    // The binding values (GODocument::Binding) given to the check and to the fix: the
    // setting 1 reports right binding (2) and sets left (1); every other setting reports
    // left and sets right.
    static long CheckBindingFor(long setting) { return setting == 1 ? 2 : 1; }
    static long FixBindingFor(long setting) { return setting == 1 ? 1 : 2; }
};
