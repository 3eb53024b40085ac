#pragma once
#include "GpetProfileItem.h"
#include "GpetSwitchedFixItem.h"
#include "GrWarningLevel.h"

// Type 104: text smaller than a point size, optionally only text that paints on a number of
// colour plates or more (plate mode). Check only.
class GpetTextSize : public GpetItem<104> {
public:
    enum Key : long { kSize = 22000, kPlateMode = 22001, kPlates = 22002, kStoredFlag = 22008 };

    GPET_DECLARE_ITEM_SLOTS;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
};

// Type 105: white text that overprints; the fix turns overprint off for it. When the fix
// runs (fix on and fixing enabled), no check.
class GpetTextWhiteText : public GpetSwitchedFixItem<GpetTextWhiteText, 105, kGpetGroupAll, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 22006 };
    enum Context : long { kCheckContext = 4310500 };

    static constexpr GpetSwitchedFixRow kRow{1019, 22008, 202425, kFixOn, 22201, 202453};
    GPET_DECLARE_SWITCHED_FIX_SLOTS;
};

// Type 106: black text that does not overprint, optionally only text up to a point size; the
// fix makes it overprint on every separation. When the fix runs, no check.
class GpetTextBlackText : public GpetItem<106> {
public:
    enum Key : long { kSizeLimitOn = 22003, kSize = 22004, kFixOn = 22005, kStoredFlag = 22009 };
    enum Context : long { kCheckContext = 4310501 };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
};

// Type 110: text that shows nothing (render mode 3, or fully transparent); the fix removes it.
class GpetInvisibleText : public GpetSwitchedFixItem<GpetInvisibleText, 110, kGpetGroupText> {
public:
    enum Key : long { kFixOn = 22007 };

    static constexpr GpetSwitchedFixRow kRow{1019, 22009, 202426, kFixOn, 22202, 202454};
    GPET_DECLARE_SWITCHED_FIX_SLOTS;
};

// Selection runs of the text items. Paint kind 1 is the fill colour, 2 the stroke colour.

// Objects whose colour of the paint kind is black within the tolerance (the mirror image of
// AppendWhiteColorSelection: K from the tolerance to 1, grey and RGB from 0 to 1 - tolerance,
// a Black colorant tint from the tolerance to 1); the run leaves one selection.
void AppendBlackColorSelection(GpetVisitorList& list, long paintKind, double tolerance);
// The black colour selection with tolerance 0.97, intersected with the selection before it
// (the caller appends the text selection first).
void AppendBlackTextSelection(GpetVisitorList& list, long paintKind);
// Texts that are white for the paint kind.
void AppendWhiteTextSelection(GpetVisitorList& list, long paintKind);
// One overprint check of texts (GOVCheckOverprint with object types 16384) inside a report context.
void AppendTextOverprintCheck(GpetVisitorList& list, long purpose, long overprintType, GrWarningLevel::Type level,
                              bool signOff, long context);
