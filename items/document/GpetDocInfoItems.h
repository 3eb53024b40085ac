#pragma once
#include "GpetProfileItem.h"

// The document information items (category 101): each checks one text entry of the document
// information against a rule and a comma-separated list of texts and, as its fix, writes a
// new text into that entry. Rule 0 reports a document whose entry contains one of the texts,
// rule 1 one whose entry contains none of them (other rules count as 0).
//
// Title, subject, author, keywords and creator leave their check out when their fix is on and
// the profile's fixing is enabled; the producer item always checks, and its fix writes
// "Unknown" into every document's producer entry.
// Visitors: check GOVCheckInfoString; fix GOVSelectByDocInfo and GOVChangeDocumentInfo.
// Compares: by the rule and the list of texts (the text-list condition of the comparison module).
class GpetDocumentInfoItem : public GpetProfileItem {
public:
    // The fixed values of one item of the family.
    struct Traits {
        long typeId;
        long titleId;
        long descriptionId;
        long infoType;    // of the check and the selection
        long changeCode;  // of the change
        long ruleKey;
        long textKey;
        long fixKey;
        long newValueKey;  // 0: none (producer)
        const char* newValueDefault;
        long readOrder[4];  // the parameter keys in stored order (0: none)
        // Older profiles' keys: check, rule, text, fix, new value (0: none).
        long legacyKeys[5];
        long summaryTitleId;
        long fixTextId;
    };

    static constexpr long kCategory = 101;
    static constexpr long kLegacySection = 1001;

    explicit GpetDocumentInfoItem(const Traits& traits);
    GpetDocumentInfoItem(const GpetDocumentInfoItem& other) = default;

    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    GPET_DECLARE_ITEM_COMPARISON;

    const Traits& GetTraits() const { return fTraits; }
    bool IsProducer() const { return fTraits.newValueKey == 0; }

    // The traits of the six items, by type id (27..32); null for other types.
    static const Traits* FindTraits(long typeId);

private:
    const Traits& fTraits;
    GpetParameterTable fParameters;
};

// The six items by name, for callers that want the class.
GPET_DECLARE_FAMILY_ITEM(GpetDocumentInfoTitle, GpetDocumentInfoItem, 27);
GPET_DECLARE_FAMILY_ITEM(GpetDocumentInfoSubject, GpetDocumentInfoItem, 28);
GPET_DECLARE_FAMILY_ITEM(GpetDocumentInfoAuthor, GpetDocumentInfoItem, 29);
GPET_DECLARE_FAMILY_ITEM(GpetInfoKeyword, GpetDocumentInfoItem, 30);
GPET_DECLARE_FAMILY_ITEM(GpetDocumentInfoProducer, GpetDocumentInfoItem, 31);
GPET_DECLARE_FAMILY_ITEM(GpetDocumentInfoCreator, GpetDocumentInfoItem, 32);
