#pragma once
#include "GpetProfileItem.h"
#include "GpetSwitchedFixItem.h"

class GpetVisitorList;

// Items of device-dependent rendering parameters set by graphic states: black generation,
// halftones, under-colour removal, transfer curves (each limited to an object scope) and the
// halftone phase.
//
// Object scope (a long parameter): 0 text and line art, 1 images, 2 all objects; any other
// value acts as all objects (with an empty scope line in the summary). The scope gives the
// selection run in front of the visitors and the purpose code they get (1, 2, 0).
// Compares (scope items): equal with the same scope; scope 2 is stricter than scope 0 or 1;
// the fix settings take no part.
class GpetRenderingScopeItem : public GpetProfileItem {
public:
    // The purpose code of the visitors for a scope (GOVTransferSupport::Purpose).
    static long PurposeOfScope(long scope);
    // Appends the selection run of a scope: text and paths (scope 0), images (1), or a new
    // selection of everything.
    static void AppendScopeSelection(GpetVisitorList& list, long scope);

    long GetCheckSelectionGroup() const override { return kGpetGroupNone; }
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;

    long GetScope() const { return GetLongParameter(fScopeKey); }

protected:
    GpetRenderingScopeItem(long typeId, long scopeKey);

private:
    long fScopeKey;
};

// The scope items whose fix removes the rendering parameter (black generation, halftones,
// under-colour removal): the scope and a fix switch, a check and a removal after the scope run,
// and an older profile's check with its scope and fix keys, by the family row of the type.
class GpetRenderingRemovalItem : public GpetRenderingScopeItem {
public:
    struct Traits;

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;

protected:
    // Takes the family row of the type. Raises std::logic_error for a type without row.
    explicit GpetRenderingRemovalItem(long typeId);

private:
    const Traits& fTraits;
    GpetParameterTable fParameters;
};

// The base of one removal item: its type id and the keys of its scope and of its fix switch.
template <long TypeID, long ScopeKey, long FixKey>
class GpetRenderingRemoval : public GpetRenderingRemovalItem {
public:
    static constexpr long kTypeID = TypeID;
    static constexpr long kScope = ScopeKey;
    static constexpr long kFixOn = FixKey;

    GpetRenderingRemoval() : GpetRenderingRemovalItem(TypeID) {}
};

// Type 93: black generation functions (/BG, /BG2); the fix removes them.
// Visitors: check GOVCheckBlackGeneration; fix GOVChangeRemoveBG, after the scope run.
class GpetRenderingCustomBG : public GpetRenderingRemoval<93, 16016, 16017> {};

// Type 76: halftones (/HT); the fix removes them.
// Visitors: check GOVCheckHalftone; fix GOVChangeRemoveHT, after the scope run.
class GpetRenderingCustomHalftone : public GpetRenderingRemoval<76, 16001, 16004> {};

// Type 77: under-colour removal functions (/UCR, /UCR2); the fix removes them. Its fix switch
// comes before its scope in the dictionary, and an older scope other than 0 or 1 becomes 2.
// Visitors: check GOVCheckUnderColorRemoval; fix GOVChangeRemoveUCR, after the scope run.
class GpetRenderingCustomUCR : public GpetRenderingRemoval<77, 16014, 16015> {};

// Type 75: transfer curves (/TR, /TR2); the fix removes them (mode 0) or applies them to the
// colours (mode 1); another mode makes no fix.
// Visitors: check GOVCheckTransfer; fix GOVChangeRemoveTR or GOVChangeApplyTR, after the
// scope run.
class GpetRenderingCustomXferCurve : public GpetRenderingScopeItem {
public:
    static constexpr long kTypeID = 75;
    enum Key : long { kScope = 16000, kFixOn = 16002, kFixMode = 16003 };
    enum FixMode : long { kRemove = 0, kApply = 1 };
    GpetRenderingCustomXferCurve();

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;

    // The objects of GOVChangeApplyTR for a scope.
    static long ApplyObjectsOfScope(long scope);
};

// Type 94: halftone phase (/HTP, /HTO) of every object; the fix removes it.
// Visitors: check GOVCheckHalftonePhase; fix GOVChangeRemoveHTP (both after the compiler's
// selection of everything). Compares: never stricter, always equal.
class GpetRenderingHalftonePhase
    : public GpetSwitchedFixItem<GpetRenderingHalftonePhase, 94, kGpetGroupAll, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 16018 };

    static constexpr GpetSwitchedFixRow kRow{1013, 16015, 201625, kFixOn, 16210, 201665};
    GPET_DECLARE_SWITCHED_FIX_SLOTS;
};
