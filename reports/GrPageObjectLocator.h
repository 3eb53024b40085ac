#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "GGeometry.h"
#include "GOPageSignature.h"
#include "GOVDocModelAccess.h"

class GOContentInterpreter;
class GODocument;
class GOPage;
class GOPageContent;
class GrRDBSliceDoc;
struct GrRDBPageReading;

// Finds the content objects that findings logged on a page of a processed document again,
// on the page as it is now. Findings name a content object by its position in the page's
// content when it was logged; the findings keep the page's signature of that moment
// (GrRDBSlicePage::GetLinkedPageSignature). The locator computes the present signature of
// each page once, matches the kept one against it and caches the result, so that all
// findings on a page share one match.
//
// A page without a kept signature, or one whose signature cannot be computed or read,
// is not obtained: its content objects are not placed. A logged object that matches no
// present object is not placed either, rather than placed on whatever object now stands
// at its old position.
//
// The run keeps its own reading of a page with the signature while the findings stay in
// memory (GrRDBPageReading), the one it made last: when the fingerprint of what the page's
// content is read from is the same now, the page reads as the run read it, and the places
// come from there without reading the page again.
//
// What the locator finds is kept for its life: the document must stay as it is meanwhile.
class GrPageObjectLocator {
public:
    struct PageInfo {
        std::shared_ptr<GOPage> page;  // null when the page does not exist or cannot be read
        bool obtained = false;         // the signature was computed and matched
        // By logged position: where each object is now. The run's own reading when it serves
        // (shared, not copied), else the match made here; the content read and its present
        // signature serve only to make it. A report names objects on every page, and what a
        // page keeps must stay small beside what its content costs.
        std::shared_ptr<const GrRDBPageReading> places;
    };

    // document and slice may be null (nothing is then located).
    GrPageObjectLocator(GODocument* document, const GrRDBSliceDoc* slice);
    ~GrPageObjectLocator();
    GrPageObjectLocator(const GrPageObjectLocator&) = delete;
    GrPageObjectLocator& operator=(const GrPageObjectLocator&) = delete;

    // The page's information, made on first use (never null; for a page index outside the
    // document the page is null and nothing is obtained).
    PageInfo& GetPageInfo(int32_t pageIndex);

    // The present position and box (page space) of the content object logged at
    // recordedIndex on the page: of the present objects matched to it, in map order, the
    // first painted element (text, path, clip path, clip text, image, form, shading) or
    // annotation. False when there is none or its box cannot be computed; presentIndex then
    // still names the object found (-1 left as it was when there is none).
    bool LocateContentObject(int32_t pageIndex, int32_t recordedIndex, long& presentIndex, GRect& box);

private:
    GODocument* fDocument;
    const GrRDBSliceDoc* fSlice;
    // The places from the run's reading of the page, when the page is still read from what
    // the run read it from: then the present signature would be the run's, every logged
    // object matched at its own position. False when the reading cannot serve.
    bool TakeRunReading(const std::shared_ptr<const GrRDBPageReading>& reading, const GOPage& page, long entries,
                        PageInfo& info);

    std::map<int32_t, PageInfo> fPages;
    // One interpreter for the pages read, so that their fonts and colour spaces are read once.
    std::unique_ptr<GOContentInterpreter> fInterpreter;
    // The fingerprints of the pages, taken while the document stays as it is (the locator
    // serves a report): what pages share is read once.
    std::unique_ptr<GOVDocModelAccess::InputsReader> fInputs;
};
