#pragma once
#include "GOVCodes.h"
#include "GOVFamilies.h"
#include "GOVFixFailures.h"

class GOPage;
class GrRecordConfiguration;

// The number of pages of a document and empty pages: checked, selected, pages added and
// empty pages removed.

// Page-count relations shared by the check and the selection.
class GOVPageCountSupport {
public:
    // Relations of the count check (GOVPageCountRelation): the relation that must hold
    // between the page count and the number. 1..6 are GComparatorBase operators (<, <=, ==,
    // !=, >=, >), 7 the count is even, 8 the count is odd, 9 the count is a multiple of the
    // number.
    static bool CheckRelationHolds(long relation, long count, long number);
    // Texts of the relations for findings ("a multiple of 4", ">= 2").
    static GString CheckRelationText(long relation, long number);
    // Whether the page has nothing that paints: no text, path, image, shading or embedded
    // PostScript in its content, its forms or the appearances of its printed annotations.
    // With useBox, objects that lie wholly outside the page box of the given type
    // (GOPage::PageBoxType) do not count. Clipping paths and invisible text never paint; a
    // page whose content could not be read completely is not empty.
    static bool IsPageEmpty(GOPage& page, bool useBox, long boxType);
};

// Reports the document when its page count does not stand in the relation to the number.
// Logs "NumPages" and "Required". An unknown relation reports nothing.
class GOVCheckNumPages : public GOVDefaultCheck {
public:
    GOVCheckNumPages(long relation = kGOVPagesEqual, long number = 1);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckNumPages)
    void Visit(GODocument& document) override;

private:
    long fRelation;
    long fNumber;
};

// Selects the document and all its pages when its page count meets a condition (the
// comparison form), or nothing; or, in the page-type form, the pages of a kind.
class GOVSelectPages : public GOVDefaultSelect {
public:
    // Conditions: 1 less than, 2 at most, 3 equal to, 4 not equal to, 5 greater than,
    // 6 at least the number; 7 the count is even, 8 the count is odd; 9 the count is not a
    // multiple of the number.
    enum tCompareOperator : long {
        kLess = 1,
        kAtMost = 2,
        kEqual = 3,
        kNotEqual = 4,
        kGreater = 5,
        kAtLeast = 6,
        kEven = 7,
        kOdd = 8,
        kNotMultipleOf = 9,
    };
    // Page types: 1 the odd pages, 2 the even pages (counted from 1), 3 every page and the
    // document.
    enum tPageType : long { kNoPageType = 0, kOddPages = 1, kEvenPages = 2, kAllPages = 3 };
    GOVSelectPages(long compareOperator = kEqual, long number = 1);
    explicit GOVSelectPages(tPageType type);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectPages)
    bool Select(GODocument& document) override;
    bool Select(GOPage& page) override;
    // Whether the count meets the condition (false for an unknown condition).
    static bool ConditionHolds(long compareOperator, long count, long number);

private:
    long fOperator;
    long fNumber;
    long fPageType = kNoPageType;  // the comparison form when none
};

// Appends empty pages, the size of the last page, to the selected document: up to the next
// multiple of the number (kToMultiple) or until it has at least the number of pages
// (kToAtLeast). A number below 1 or a request for more than kMaxAddedPages pages adds
// nothing and logs the failure. Logs "AddedPages" and "NumPages" (the new count).
class GOVAddPages : public GOVFailureLoggingFix<GOVDefaultAdd> {
public:
    enum CompareOperator : long { kToMultiple = 1, kToAtLeast = 2 };
    static constexpr long kMaxAddedPages = 10000;
    GOVAddPages(long compareOperator = kToMultiple, long number = 1);
    GOV_DECLARE_LOGGING_VISITOR(GOVAddPages)
    RunKind GetRunKind() const override { return kWholeDocument; }
    void Visit(GODocument& document) override;
    bool CanDoEditLogging() const override { return true; }

private:
    long fOperator;
    long fNumber;
};

// Reports every selected page that is empty (GOVPageCountSupport::IsPageEmpty).
class GOVCheckEmptyPages : public GOVDefaultCheck {
public:
    GOVCheckEmptyPages(bool useBox = false, long boxType = 1);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckEmptyPages)
    void Visit(GOPage& page) override;

private:
    bool fUseBox;
    long fBoxType;
};

// Removes the empty pages of the selected document. A document whose pages are all empty
// keeps its first page (a PDF needs one) and the failure is logged. Each removal logs
// "PageNumber" (1-based, in the document as it was).
class GOVRemoveEmptyPages : public GOVFailureLoggingFix<GOVDefaultRemoveBase> {
public:
    GOVRemoveEmptyPages(bool useBox = false, long boxType = 1);
    GOV_DECLARE_LOGGING_VISITOR(GOVRemoveEmptyPages)
    RunKind GetRunKind() const override { return kWholeDocument; }
    void Visit(GODocument& document) override;

private:
    bool fUseBox;
    long fBoxType;
};
