#pragma once
#include "GpetProfileItem.h"
#include "GpetSwitchedFixItem.h"

// The PDF/X auxiliary items of the PDF standards category: each checks one property a PDF/X
// print file must have, beside the PDF/X compliance item.

// Type 1: PostScript in the content (PostScript XObjects, the PS operator); the fix (30000)
// removes it.
class GpetEmbedPSFragments : public GpetSwitchedFixItem<GpetEmbedPSFragments, 1, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 30000 };

    static constexpr GpetSwitchedFixRow kRow{1028, 31000, 202810, kFixOn, 30200, 202840, GpetMissingKey::kZero};
    GPET_DECLARE_SWITCHED_FIX_SLOTS;
};

// Type 2: trap-network annotations against the rules of the PDF/X version 30054.
class GpetPDFTrapnetAnnotation : public GpetItem<2, kGpetGroupAll> {
public:
    enum Key : long { kVersion = 30054 };

    GPET_DECLARE_ITEM_SLOTS;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;
};

// Type 3: the document's PDF/X version key names the version 30055; the fix (30025) writes it.
class GpetPDFVersionKey : public GpetItem<3, kGpetGroupNone, kGpetGroupAll> {
public:
    enum Key : long { kVersion = 30055, kFixOn = 30025 };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;
};

// Type 4: pre-separated pages. No settings, no fix.
class GpetPDFPreSeperatedPages : public GpetItem<4, kGpetGroupAll> {
public:
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};

// The summary text id of a PDF/X version (that of version 0 for other values).
long GpetPDFXVersionTextID(long version);

// Registers the item classes of this family with the item manager.
void GpetRegisterPDFXAuxItems();
