#pragma once
#include <cstdint>

#include "GContainers.h"
#include "GGeometry.h"
#include "GRange.h"
#include "GString.h"

// What the finding rows and the messages below have in common: the severity (the string id
// 301000 fix, 301001 warning, 301002 error), the action it belongs to, its text and the
// number of objects it concerns.
class GOErrorWarningFields {
public:
    int32_t GetSeverity() const { return fSeverity; }
    void SetSeverity(int32_t severity) { fSeverity = severity; }
    int32_t GetActionID() const { return fActionID; }
    void SetActionID(int32_t id) { fActionID = id; }
    const GString& GetText() const { return fText; }
    void SetText(const GString& text) { fText = text; }
    int32_t GetObjectCount() const { return fObjectCount; }
    void SetObjectCount(int32_t count) { fObjectCount = count; }

private:
    int32_t fSeverity = 0;
    int32_t fActionID = -1;
    GString fText;
    int32_t fObjectCount = 0;
};

// One finding row as an interpreter collects it for a host: severity, action, text and
// number of objects (GOErrorWarningFields), where it lies (1-based page, -1 for none; a box
// on that page, empty for none), a second count (the number of occurrences once the message
// is read) and the row's index among the rows of its action.
class GOErrorWarningInfo : public GOErrorWarningFields {
public:
    int32_t GetPage() const { return fPage; }
    void SetPage(int32_t page) { fPage = page; }
    const GRect& GetRect() const { return fRect; }
    void SetRect(const GRect& rect) { fRect = rect; }
    int32_t GetSecondCount() const { return fSecondCount; }
    void SetSecondCount(int32_t count) { fSecondCount = count; }
    int32_t GetEntryIndex() const { return fEntryIndex; }
    void SetEntryIndex(int32_t index) { fEntryIndex = index; }

private:
    int32_t fPage = -1;
    GRect fRect;
    int32_t fSecondCount = 0;
    int32_t fEntryIndex = 0;
};

// A message as a host reads it: severity, action, text and number of objects
// (GOErrorWarningFields), and the number of occurrences.
class GOErrorWarningInfoSummary : public GOErrorWarningFields {
public:
    int32_t GetNumOccurrences() const { return fNumOccurrences; }
    void SetNumOccurrences(int32_t count) { fNumOccurrences = count; }

private:
    int32_t fNumOccurrences = 0;
};

// What the document-information rows of older findings say about the pages a preflight
// looked at: the page range and page count, and the page filters (string ids of the
// filter kinds) with their flags.
class GOFileInfoFiltersPages {
public:
    const GRange& GetPageRange() const { return fPageRange; }
    void SetPageRange(const GRange& range) { fPageRange = range; }
    int32_t GetPageCount() const { return fPageCount; }
    void SetPageCount(int32_t count) { fPageCount = count; }
    // Whether a row told the page range or count.
    bool IsPageInfoKnown() const { return fPageInfoKnown; }
    void SetPageInfoKnown(bool known) { fPageInfoKnown = known; }
    const GTable<int32_t>& GetFilters() const { return fFilters; }
    void AddFilter(int32_t filterID) { fFilters.Add(filterID); }
    bool GetFirstFlag() const { return fFirstFlag; }
    void SetFirstFlag(bool on) { fFirstFlag = on; }
    bool GetSecondFlag() const { return fSecondFlag; }
    void SetSecondFlag(bool on) { fSecondFlag = on; }
    // Set until the first filter row arrives.
    bool GetLeadingFlag() const { return fLeadingFlag; }
    void SetLeadingFlag(bool on) { fLeadingFlag = on; }

private:
    GRange fPageRange;
    int32_t fPageCount = 0;
    bool fPageInfoKnown = false;
    GTable<int32_t> fFilters;
    bool fFirstFlag = false;
    bool fSecondFlag = false;
    bool fLeadingFlag = true;
};
