#pragma once
#include <cstdint>
#include <vector>

#include "GGeometry.h"
#include "GRange.h"
#include "GString.h"
#include "GrLoggedValues.h"
#include "GrRecordConfiguration.h"

// Where the objects of a report item occur. The page range holds page numbers from 1.
// Occurrence type bits: 1 some object is not on a page (document level), 2 objects lie
// on exactly one page, 4 objects lie on more than one page.
class GrGroupInstances {
public:
    enum : int32_t { eNotOnPage = 1, eOnOnePage = 2, eOnSeveralPages = 4 };

    GrGroupInstances() = default;
    GrGroupInstances(const GRange& pages, bool notOnPage) : fPages(pages), fNotOnPage(notOnPage) {}

    int32_t GetOccurrenceType() const;
    // The pages (numbers from 1) that objects lie on.
    const GRange& GetActualPages() const { return fPages; }
    bool IsOnDocumentLevel() const { return fNotOnPage; }

private:
    GRange fPages;
    bool fNotOnPage = false;
};

// One entry of a report: the occurrences of one configuration that belong together
// (see GrRecordConfiguration for the grouping). An item refers to its configuration
// and to the logged occurrences; both stay owned by the database, which must outlive
// the item. Items come from a pool, as reports make many of them.
class GrReportItem {
public:
    GrReportItem(GrRecordConfiguration* configuration, const GRect& bbox);

    static void* operator new(size_t size);
    static void operator delete(void* p);

    // Adds an occurrence when it belongs to this item (the first one always does);
    // pageIndex is the occurrence's page (-1 not on a page), the one it names.
    bool TryAdd(const GrLoggedValues* values, int32_t pageIndex);

    GrRecordConfiguration* GetConfiguration() const { return fConfig; }
    uint32_t GetConfigurationNumber() const { return fConfig->GetNumber(); }
    int32_t GetReportCategory() const;
    // Changes the category of this item alone (signed-off items of an updated database).
    void SetReportCategory(int32_t category) { fCategory = category; }
    const GrWarningLevel* GetWarningLevel() const { return &fConfig->GetWarningLevel(); }
    bool GetAllowSignOff() const { return fConfig->GetAllowSignOff(); }
    int64_t GetActionID() const { return fConfig->GetActionID(); }
    const GRect& GetBBox() const { return fBBox; }

    GrGroupInstances GetInstances() const;
    size_t GetNumObjects() const { return fObjects.size(); }
    const GrObjectID* GetObjectID(size_t index) const;
    // The page of an object (-1 when it is not on a page or the index is out of range).
    int32_t GetObjectPageIdx(size_t index) const;
    // The lowest page index of the item's objects that lie on a page, -1 when none does.
    int32_t GetFirstObjPageIndex() const;
    // Whether one of the item's objects is the report's own (a note such as "the list is
    // incomplete", GrObjectID::eReport).
    bool HasReportObject() const;
    const GrLoggedValues* GetObjectValues(size_t index) const;

    // The message in the current language (language -1) with its placeholders filled.
    GString GetString(int32_t language = -1) const;
    // The base text: the report context's text when the item's findings were made in one,
    // else the configuration's message before its placeholders are filled.
    GString GetContextString() const;

    // A value by name: object index -1 reads the configuration's constants, else the
    // object's logged values. validity is 1 when the value is present, 0 otherwise.
    const GrValue* GetValue(const GName& name, int32_t objectIndex, int32_t& validity) const;

private:
    GString GetBaseString() const;
    const std::vector<GName>& GetKeyNames() const;

    GrRecordConfiguration* fConfig;
    GRect fBBox;
    int32_t fCategory = -1;
    // The occurrences, each on the page it names (GrLoggedValues::GetPageIndex).
    std::vector<const GrLoggedValues*> fObjects;
    mutable std::vector<GName> fKeyNames;
    mutable bool fKeyNamesKnown = false;
    // What GetFirstObjPageIndex and HasReportObject found over all objects, until one is
    // added (the ordering of a report asks for both in every comparison of two items).
    mutable bool fObjectsScanned = false;
    mutable bool fHasReportObject = false;
    mutable int32_t fFirstObjPageIndex = -1;
    void ScanObjects() const;
};
