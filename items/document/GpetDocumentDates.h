#pragma once
#include "GpetProfileItem.h"
#include "GpetSwitchedFixItem.h"

// The document dates item (type 33, category 101): checks the document's creation and
// modification dates and, as its fix, sets them.
// Visitors: check GOVCheckDocumentDates; fix GOVChangeDocumentDates.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetDocumentInfoDate : public GpetSwitchedFixItem<GpetDocumentInfoDate, 33, kGpetGroupAll, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 3043 };

    static constexpr GpetSwitchedFixRow kRow{1001, 4018, 200351, kFixOn, 4211, 200355, GpetMissingKey::kKeep};
    GPET_DECLARE_SWITCHED_FIX_SLOTS;
};
