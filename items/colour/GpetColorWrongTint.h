#pragma once
#include "GContainers.h"
#include "GpetProfileItem.h"
#include "XASnapColor.h"

// The tint item (type 69, category 103): checks the colours of objects against a list of
// CMYK tints, each optionally bound to a spot colour name, and as its fix replaces the
// colours off the list. The tints are kept in a table the item owns; the item dictionary
// holds them as numbered groups of keys (100 apart) starting at key 11075.
// Visitors: check GOVCheckColorSet over the tints; fix GOVChangeColorSet.
// Compares: with the same colour-set flag and selection, stricter when its tints hold every tint of the other;
// equal with the same tints.
class GpetColorWrongTint : public GpetItem<69> {
public:
    enum Key : long {
        kColorSet = 11074,
        kFirstTint = 11075,
        kTintC = 11076,
        kTintM = 11077,
        kTintY = 11078,
        kTintK = 11079,
        kTintHasName = 11080,
        kTintName = 11081,
        kSelectAll = 11082,
        kChoice = 11083,
        kFixOn = 11084,
    };
    static constexpr long kCategory = 103;
    static constexpr long kTintKeyStep = 100;

    GpetColorWrongTint() = default;
    GpetColorWrongTint(const GpetColorWrongTint& other);
    ~GpetColorWrongTint() override;

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    void SetDefaults() override;
    GPET_DECLARE_ITEM_COMPARISON;
    void WriteParameters(GOPDFDict& dict) override;
    void ReadParameters(const GOPDFDict& dict) override;

    // The tint table.
    void AddTint();
    // Gives a tint without a name an empty name (on) or replaces a named tint by one of the
    // same components without a name (off).
    void SetTintHasName(size_t index, bool hasName);
    void RemoveTint(size_t index);
    XASnapColor* GetTint(size_t index) { return fTints[index]; }
    const GTable<XASnapColor*>& GetTints() const { return fTints; }

private:
    void DeleteTints();
    // The tints as the visitors get them (components through x100 and /100).
    GTable<XASnapColor> CopyTints() const;
    void AppendSelection(GpetVisitorList& list) const;

    GTable<XASnapColor*> fTints;
};
