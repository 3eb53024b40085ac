#pragma once
#include "GpetProfileItem.h"
#include "GpetSwitchedFixItem.h"

// Rendering intent items (category 104). Intents are stored as codes: 0 AbsoluteColorimetric,
// 1 RelativeColorimetric, 2 Perceptual, 3 Saturation (any other code is passed on as
// RelativeColorimetric).

// Type 78: objects whose rendering intent is set to something other than
// RelativeColorimetric; the fix clears the intents (the default applies again).
// Visitors: check GOVCheckRenderingIntent (every object kind, "RelativeColorimetric",
// 6972); fix GOVChangeRenderingIntent with an empty name.
// Compares: never stricter; always equal.
class GpetRenderingIntent : public GpetSwitchedFixItem<GpetRenderingIntent, 78, kGpetGroupAll, kGpetGroupAll> {
public:
    static constexpr long kCategory = 104;
    enum Key : long { kFixOn = 16013 };

    static constexpr GpetSwitchedFixRow kRow{1013, 16014, 201624, kFixOn, 16209, 201664, GpetMissingKey::kZero};
    GPET_DECLARE_SWITCHED_FIX_SLOTS;
};

// A rule about one named intent for one kind of objects. Rule kind 0: objects that carry the
// named intent are wrong (the fix gives them the target intent); any other kind: objects
// that do not carry it are wrong (the fix gives every object of the kind the named intent).
// A profile whose rendering intent item (type 78) has its fix on gets no fix from the rules.
// Compares: equal with the same kind and named intent; at least as strict when this rule
// requires an intent (kind not 0), the other forbids one (kind 0), and the intents differ.
class GpetRenderingIntentRule : public GpetProfileItem {
public:
    // What tells the text rule from the images rule.
    struct Traits {
        long kindKey, intentKey, fixKey, targetKey;
        long objectKinds;  // the first argument of the check and the selection
        bool images;       // selection run of kind 1: images, else paths and text
        long context;      // report context around the fix
        long heading;      // summary heading
        long legacyCheck, legacyKind, legacyIntent, legacyFix, legacyTarget;
    };

    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    void SetDefaults() override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    void WriteParameters(GOPDFDict& dict) override;
    void ReadParameters(const GOPDFDict& dict) override;
    void DescribeSettings(GpetItemSummary& summary) override;

    const Traits& GetTraits() const { return fTraits; }

protected:
    GpetRenderingIntentRule(long typeID, const Traits& traits);

private:
    const Traits& fTraits;
};

// Declares a rule: the class with its kTypeID, the category 104, its parameter keys (the enum
// entries given after the type id), its row kTraits and its default constructor (both defined
// in the .cpp).
#define GPET_RENDERING_INTENT_RULE(ClassName, TypeId, ...) \
    class ClassName : public GpetRenderingIntentRule {     \
    public:                                                \
        static constexpr long kTypeID = TypeId;            \
        static constexpr long kCategory = 104;             \
        enum Key : long { __VA_ARGS__ };                   \
        static const Traits kTraits;                       \
        ClassName();                                       \
    }

// Type 79: the rule for text and line art (object kinds 0x4800, context 4309772).
GPET_RENDERING_INTENT_RULE(GpetRenderingWrongIntentText, 79, kKind = 16005, kIntent = 16006, kFixOn = 16007,
                           kTarget = 16008);

// Type 80: the rule for images (object kinds 0x8000, context 4309773).
GPET_RENDERING_INTENT_RULE(GpetRenderingWrongIntentImages, 80, kKind = 16009, kIntent = 16010, kFixOn = 16011,
                           kTarget = 16012);
