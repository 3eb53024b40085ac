#pragma once
#include <cstdint>

#include "GGeometry.h"
#include "GName.h"
#include "GString.h"

// Values of the older (version 1) findings records.

// A word of the older findings vocabulary, by its number. The numbers are also the keys
// of an entry's values (7 the entry's kind, 8 its count, 11 its page reference, …), and
// a name is stored in PDF as the name of its word ("Error").
class XAReportName {
public:
    enum ID : int32_t {
        kNone = 0,
        kReportDatabase = 1,
        kType = 2,
        kGeneralInfo = 3,
        kGeneralInfoDict = 4,
        kActionDict = 5,
        kActionID = 6,
        kActionType = 7,
        kOccurences = 8,
        kFirst = 9,
        kText = 10,
        kReference = 11,
        kChange = 12,  // a fix
        kWarning = 13,
        kError = 14,
        kInform = 15,
        kReferenceValue = 16,
        kValue = 17,
        kOperator = 18,
        kReferenceValue2 = 19,
        kValue2 = 20,
        kPageRange = 21,
        kCreator = 22,
    };

    XAReportName() = default;
    explicit XAReportName(int32_t id) : fID(id) {}
    int32_t GetID() const { return fID; }
    // The PDF name of the word; ids outside the vocabulary are written as "N<id>".
    GName GetName() const;
    // The word of a PDF name; false for a name that is none of the vocabulary's.
    static bool FromName(const GName& name, XAReportName& out);
    bool operator==(const XAReportName& other) const { return fID == other.fID; }
    bool operator!=(const XAReportName& other) const { return fID != other.fID; }

private:
    int32_t fID = kNone;
};

// Where an older finding lies: a 0-based page index and a box on that page.
class XAReportReference {
public:
    XAReportReference() = default;
    XAReportReference(int32_t pageIndex, const GRect& bbox) : fPageIndex(pageIndex), fBBox(bbox) {}
    int32_t GetPageIndex() const { return fPageIndex; }
    const GRect& GetBBox() const { return fBBox; }

private:
    int32_t fPageIndex = 0;
    GRect fBBox;
};

// One row of text an interpreter collects, with the id of the action it belongs to.
class XAReportData {
public:
    XAReportData() = default;
    XAReportData(const GString& text, int32_t actionID) : fText(text), fActionID(actionID) {}
    const GString& GetText() const { return fText; }
    void SetText(const GString& text) { fText = text; }
    void Append(const GString& text) { fText += text; }
    int32_t GetActionID() const { return fActionID; }
    void SetActionID(int32_t id) { fActionID = id; }

private:
    GString fText;
    int32_t fActionID = -1;
};
