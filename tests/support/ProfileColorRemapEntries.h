#pragma once
// Shared by the tests of the colour-remap fixes of the current and the older profiles: the
// entry they remap with and the contract both keep for an empty table. Header only.
#include <gtest/gtest.h>

#include "GOVColorRemapData.h"
#include "GContainers.h"
#include "GpetVisitorList.h"

// An entry remapping DeviceRGB to DeviceCMYK (the table it is added to takes it over).
inline GOVColorRemapData* NewRGBToCMYKRemapEntry() {
    auto* entry = new GOVColorRemapData;
    entry->SetFrom(GOVColorRemapData::kFromColorSpace);
    entry->SetFromSpace(GOVColorRemapData::kDeviceRGB);
    entry->SetTo(GOVColorRemapData::kToColorSpace);
    entry->SetToSpace(GOVColorRemapData::kDeviceCMYK);
    return entry;
}

// A remap fix over an empty table adds nothing, not even the end entry, and leaves the table
// empty.
inline void ExpectEmptyRemapTableAddsNothing(void (*addFix)(GTable<GOVColorRemapData*>&, GpetVisitorList&, bool)) {
    GTable<GOVColorRemapData*> empty;
    GpetVisitorList list;
    addFix(empty, list, true);
    EXPECT_EQ(VisitorListGetCount(list), 0);
    EXPECT_TRUE(empty.IsEmpty());
}
