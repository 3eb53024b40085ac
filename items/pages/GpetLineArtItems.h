#pragma once
#include "GpetProfileItem.h"

// Type 102: paths with more nodes than a limit. Check only.
// Visitors: check GOVCheckPathLength (the limit).
// Compares: a lower limit is stricter; equal with the same limit.
class GpetLineArtNodes : public GpetProfileItem {
public:
    static constexpr long kTypeID = 102;
    enum Key : long { kLimit = 23003 };
    GpetLineArtNodes();

    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void SetDefaults() override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    void WriteParameters(GOPDFDict& dict) override;
    void ReadParameters(const GOPDFDict& dict) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};

// Type 101: painted paths that show nothing; the fix removes them.
// Visitors: check GOVCheckInvisible; fix GOVRemoveInvisible.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetLineArtInvisible : public GpetProfileItem {
public:
    static constexpr long kTypeID = 101;
    enum Key : long { kFixOn = 23008 };
    GpetLineArtInvisible();

    long GetCheckSelectionGroup() const override { return kGpetGroupNone; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    void SetDefaults() override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void WriteParameters(GOPDFDict& dict) override;
    void ReadParameters(const GOPDFDict& dict) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};

// Type 103: paths whose flatness is above (comparison 0) or below (comparison 1) a threshold;
// the fix sets their flatness to the threshold.
// Visitors: check GOVSelectFlatness and GOVCheckFlatness; fix the selection and GOVChangeFlatness.
// Compares: only with the same comparison; then the threshold that flags more is stricter.
class GpetLineArtFlatness : public GpetProfileItem {
public:
    static constexpr long kTypeID = 103;
    enum Key : long { kComparison = 23004, kThreshold = 23005, kFixOn = 23007 };
    GpetLineArtFlatness();

    long GetCheckSelectionGroup() const override { return kGpetGroupNone; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    void SetDefaults() override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    void WriteParameters(GOPDFDict& dict) override;
    void ReadParameters(const GOPDFDict& dict) override;
    void DescribeSettings(GpetItemSummary& summary) override;

    // The flatness operator of the visitors: 1 (below) for comparison not 0, else 2 (above).
    long GetFlatnessOperator() const;
};
