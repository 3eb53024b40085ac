#pragma once
#include "GpetProfileItem.h"

// The PDF/X auxiliary items of the PDF standards category: each checks one property a PDF/X
// print file must have, beside the PDF/X compliance item.

// Type 1: PostScript in the content (PostScript XObjects, the PS operator); the fix (30000)
// removes it.
class GpetEmbedPSFragments : public GpetProfileItem {
public:
    static constexpr long kTypeID = 1;
    enum Key : long { kFixOn = 30000 };
    GpetEmbedPSFragments();

    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    const GpetParameterTable& Parameters() const override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};

// Type 2: trap-network annotations against the rules of the PDF/X version 30054.
class GpetPDFTrapnetAnnotation : public GpetProfileItem {
public:
    static constexpr long kTypeID = 2;
    enum Key : long { kVersion = 30054 };
    GpetPDFTrapnetAnnotation();

    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    const GpetParameterTable& Parameters() const override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};

// Type 3: the document's PDF/X version key names the version 30055; the fix (30025) writes it.
class GpetPDFVersionKey : public GpetProfileItem {
public:
    static constexpr long kTypeID = 3;
    enum Key : long { kVersion = 30055, kFixOn = 30025 };
    GpetPDFVersionKey();

    long GetCheckSelectionGroup() const override { return kGpetGroupNone; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    long GetFixSelectionGroup() const override { return kGpetGroupAll; }
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    const GpetParameterTable& Parameters() const override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};

// Type 4: pre-separated pages. No settings, no fix.
class GpetPDFPreSeperatedPages : public GpetProfileItem {
public:
    static constexpr long kTypeID = 4;
    GpetPDFPreSeperatedPages();

    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void SetDefaults() override {}
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void WriteParameters(GOPDFDict&) override {}
    void ReadParameters(const GOPDFDict&) override {}
    void DescribeSettings(GpetItemSummary& summary) override;
};

// The summary text id of a PDF/X version (that of version 0 for other values).
long GpetPDFXVersionTextID(long version);

// Registers the item classes of this family with the item manager.
void GpetRegisterPDFXAuxItems();
