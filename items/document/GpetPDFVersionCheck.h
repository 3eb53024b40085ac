#pragma once
#include "GRange.h"
#include "GpetProfileItem.h"

// The PDF version item (type 9, category 101): reports documents whose PDF version meets one
// or two conditions (an operator and one of six versions, PDF 1.2 to 1.7), and as its fix
// selects those documents and gives them the fix's version.
// Visitors: check GOVCheckPDFVersion; fix GOVSelectByPDFVersion (the negated conditions) and
// GOVChangePDFVersion.
// Compares: by the sets of versions the conditions report (stricter when it reports at least those).
class GpetPDFVersionCheck : public GpetItem<9, kGpetGroupAll> {
public:
    enum Key : long {
        kNumbering = 3000,
        kOperator1 = 3001,
        kVersion1 = 3002,
        kUseCondition2 = 3003,
        kOperator2 = 3004,
        kVersion2 = 3005,
        kFixOn = 3012,
        kFixVersion = 3013,
    };
    static constexpr long kCategory = 101;

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    GPET_DECLARE_ITEM_COMPARISON;

    // The version values and operators of the visitors for condition 1 and, when condition 2
    // is used, condition 2 (left unchanged otherwise).
    void GetVersionConditions(long& version1, long& operator1, long& version2, long& operator2) const;
    // Adds the version ordinals (3..8) that the item's conditions describe.
    static void GetVersionConditionRange(const GpetProfileItem& item, GRange& range);

    // The visitors' version value of a setting in a numbering (1, or any other value).
    static long VersionValue(long setting, long numbering);
    // The visitors' operator of an operator setting.
    static long OperatorValue(long setting);
};
