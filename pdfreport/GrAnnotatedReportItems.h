#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "GContainers.h"
#include "GGeometry.h"
#include "GNonCopyable.h"
#include "GOPageSignature.h"
#include "GString.h"

class GODocument;
class GOPage;
class GrReportDatabase;
class GrReportItem;

// Finds the objects that a report item names on one page in the page as it is now: the
// findings name objects by their position when they were logged, and the database keeps
// the page's signature of that time, which is matched against the present one.
class GrPageObjectMatcher : GNonCopyable {
public:
    GrPageObjectMatcher(GODocument* document, GrReportDatabase* database, int32_t pageIndex);
    ~GrPageObjectMatcher();

    int32_t GetPageIndex() const { return fPage; }
    // The quads of the item's objects on the page.
    void GetItemQuads(const GrReportItem* item, GTable<GQuadPoint>& quads);

private:
    void AddContentQuads(const GTable<long>& indices, GTable<GQuadPoint>& quads);
    void AddAnnotationQuads(const GTable<long>& indices, GTable<GQuadPoint>& quads);

    GODocument* fDocument;
    GrReportDatabase* fDatabase;
    int32_t fPage;
    std::shared_ptr<GOPage> fPageObject;  // held while the present signature points into its content
    GOPageSignature fStored;
    GOPageSignature fCurrent;
    GTable<int32_t> fStoredAnnots;
};

// The report items of an annotated report (fixes, errors and warnings, failures, sign-offs)
// with their counts, the preflight host information, and the quads of an item's objects on
// a page.
class GrAnnotatedReportItems : GNonCopyable {
public:
    GrAnnotatedReportItems(GODocument* document, GrReportDatabase* database, const std::vector<GrReportItem*>& items);
    ~GrAnnotatedReportItems();

    const std::vector<GrReportItem*>& GetItems() const { return fItems; }
    int32_t GetNumErrors() const { return fErrors; }
    int32_t GetNumWarnings() const { return fWarnings; }
    int32_t GetNumFixes() const { return fFixes; }
    int32_t GetNumNonCriticalFailures() const { return fNonCritical; }
    int32_t GetNumCriticalFailures() const { return fCritical; }
    int32_t GetNumSignOffs() const { return fSignOffs; }

    const GString& GetHostAppName() const { return fHostAppName; }
    const GString& GetEngineFlavor() const { return fEngineFlavor; }
    const GString& GetExtendedEngineFlavor() const { return fExtendedEngineFlavor; }
    const GString& GetPreflightDate() const { return fPreflightDate; }
    const GString& GetPreflightTime() const { return fPreflightTime; }

    // The quads of an item's objects on a page; valid until the next call. Ask page by page.
    const GTable<GQuadPoint>& GetItemQuads(int32_t pageIndex, const GrReportItem* item);

private:
    void CollectItems(const std::vector<GrReportItem*>& items);

    std::vector<GrReportItem*> fItems;
    GODocument* fDocument;
    GrReportDatabase* fDatabase;
    int32_t fErrors = 0, fWarnings = 0, fFixes = 0, fNonCritical = 0, fCritical = 0, fSignOffs = 0;
    GString fHostAppName, fEngineFlavor, fExtendedEngineFlavor, fPreflightDate, fPreflightTime;
    GTable<GQuadPoint> fQuads;
    std::unique_ptr<GrPageObjectMatcher> fMatcher;
};
