#pragma once
#include <array>

#include "GpetProfileItem.h"
#include "GpetSwitchedFixItem.h"
#include "GrWarningLevel.h"

class GOObjectType;

// Type 102: paths with more nodes than a limit. Check only.
// Visitors: check GOVCheckPathLength (the limit).
// Compares: a lower limit is stricter; equal with the same limit.
class GpetLineArtNodes : public GpetItem<102, kGpetGroupAll> {
public:
    enum Key : long { kLimit = 23003 };

    GPET_DECLARE_ITEM_SLOTS;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
};

// Type 101: painted paths that show nothing; the fix removes them.
// Visitors: check GOVCheckInvisible; fix GOVRemoveInvisible.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetLineArtInvisible : public GpetSwitchedFixItem<GpetLineArtInvisible, 101> {
public:
    enum Key : long { kFixOn = 23008 };

    static constexpr GpetSwitchedFixRow kRow{1020, 23011, 202527, kFixOn, 23204, 202562};
    GPET_DECLARE_SWITCHED_FIX_SLOTS;
};

// Type 103: paths whose flatness is above (comparison 0) or below (comparison 1) a threshold;
// the fix sets their flatness to the threshold.
// Visitors: check GOVSelectFlatness and GOVCheckFlatness; fix the selection and GOVChangeFlatness.
// Compares: only with the same comparison; then the threshold that flags more is stricter.
class GpetLineArtFlatness : public GpetItem<103> {
public:
    enum Key : long { kComparison = 23004, kThreshold = 23005, kFixOn = 23007 };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;

    // The flatness operator of the visitors: 1 (below) for comparison not 0, else 2 (above).
    long GetFlatnessOperator() const;
};

// Type 100: stroked lines thinner than a width, optionally only lines that paint on a number
// of colour plates or more (plate mode); the fix sets a new width. Format version 2 added
// the new width (23011); an item whose settings fit format 1 is written as format 1.
class GpetLineArtLineWeight : public GpetItem<100> {
public:
    enum Key : long {
        kWidth = 23000,
        kPlateMode = 23001,
        kPlates = 23002,
        kStoredFlag = 23009,
        kFixOn = 23006,
        kNewWidth = 23011,
    };

    long GetVersion() const override { return 2; }
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    void WriteParameters(GOPDFDict& dict) override;
    void ReadParameters(const GOPDFDict& dict) override;

    // Whether format version 1 holds the settings: no variable drives the width or the new
    // width, and the new width equals the width (GMathLib::AreEqual at the precision that
    // GLocalPrecisionSetter sets).
    bool IsVersion1Compatible() const;
};

// Type 142: white paths that overprint (and so vanish where they should knock out); the fix
// turns overprint off for them. When the fix runs (fix on and fixing enabled), no check.
class GpetLineArtWhiteKnockout : public GpetItem<142, kGpetGroupAll, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 23010 };
    // Report contexts around the checks and the fixes.
    enum Context : long { kCheckContext = 4310502, kFixContext = 4310503 };

    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    const GpetParameterTable& Parameters() const override;
    void DescribeSettings(GpetItemSummary& summary) override;
};

// Selection runs shared by the line-art and text items. Paint kind 1 is the fill colour, 2
// the stroke colour.

// Objects whose colour of the paint kind is white within the tolerance; the run leaves one
// selection: (CMYK near 0, grey near 1, RGB near 1, every spot tint near 0, CMYK-alternate
// special colour near 0) or (device or ICC-based colour that is white as RGB).
void AppendWhiteColorSelection(GpetVisitorList& list, long paintKind, double tolerance);
// The colour ranges of a colour selection run (white or black): CMYK, grey and RGB ranges as
// min, max pairs, the tint range of spot colorants with the colorant it looks at.
struct GpetColorRangeRun {
    std::array<double, 8> cmyk{};
    std::array<double, 2> gray{};
    std::array<double, 6> rgb{};
    std::array<double, 2> tint{};
    bool everyColorant = true;
    long colorant = 4;
};
// Objects whose colour of the paint kind lies in the ranges; the run leaves one selection:
// (CMYK, grey, RGB, spot tints, special colour by its CMYK) or (device or ICC-based colour in
// the RGB ranges once converted to RGB).
void AppendColorRangeSelection(GpetVisitorList& list, long paintKind, const GpetColorRangeRun& run);
// Objects of the type (paths, texts ...) that are white for the paint kind: the type selection
// intersected with the white colour selection (tolerance 0.03).
void AppendWhiteObjectSelection(GpetVisitorList& list, long paintKind, const GOObjectType& objects);
// Paths that are white for the paint kind.
void AppendWhitePathSelection(GpetVisitorList& list, long paintKind);
// One overprint check of the object types given (GOVOverprintObjectTypes: 2048 paths, 16384
// texts) inside a report context.
void AppendFramedOverprintCheck(GpetVisitorList& list, long purpose, long overprintType, long objectTypes,
                                GrWarningLevel::Type level, bool signOff, long context);
// The white knockout checks of a white-object item: white objects of the type (overprint
// object types objectTypes) by stroke, then by fill, with the item's severity inside the report
// context. None while the item's fix (switch fixOnKey) runs: it turns overprint off for these
// objects, so a check would only report what it fixes.
void AppendWhiteKnockoutChecks(const GpetProfileItem& item, GmProfile* profile, long fixOnKey,
                               const GOObjectType& objects, long objectTypes, long context, GpetVisitorList& list);
