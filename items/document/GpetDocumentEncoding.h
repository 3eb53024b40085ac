#pragma once
#include "GpetProfileItem.h"

// The document encoding item (type 12, category 101): checks that the document's data
// format (binary or ASCII) is the one the profile asks for and, as its fix, re-encodes
// documents of the other format. The compression item reads its 3006 and 3014.
// Visitors: check GOVCheckDocDataFormat; fix GOVSelectByDocDataFormat and GOVChangeDocumentEncoding.
// Compares: never stricter; equal with the same data format.
class GpetDocumentEncoding : public GpetItem<12, kGpetGroupAll> {
public:
    enum Key : long {
        kDataFormat = 3006,  // 0 binary, 1 ASCII
        kFixOn = 3014,
    };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;
};
