#pragma once
#include "GpetProfileItem.h"

// The document dates item (type 33, category 101): checks the document's creation and
// modification dates and, as its fix, sets them.
// Visitors: check GOVCheckDocumentDates; fix GOVChangeDocumentDates.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetDocumentInfoDate : public GpetItem<33, kGpetGroupAll, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 3043 };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
};
