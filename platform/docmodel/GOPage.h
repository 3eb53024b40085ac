#pragma once
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "GADict.h"
#include "GAStream.h"
#include "GACloneStrategy.h"
#include "GGeometry.h"

class GODocument;
class GOAnnotation;
class GOContentObject;
class GOPageContent;
class GOPageSignature;

// A page of a GODocument. Pages are handed out as shared objects (GODocument::GetPage);
// a GOPage refers to its page dictionary and knows its document.
//
// Page boxes follow PDF: MediaBox and CropBox are inherited from the page tree; a missing
// CropBox is the MediaBox, a missing BleedBox, TrimBox or ArtBox is the CropBox, and every
// box is clipped to the MediaBox. A page without a usable MediaBox gets US Letter.
class GOPage {
public:
    // The page box kinds.
    enum PageBoxType { kMediaBox = 1, kCropBox = 2, kBleedBox = 3, kTrimBox = 4, kArtBox = 5 };
    // Coordinates of GetPageBox: default user space as the file states it; the same scaled
    // by /UserUnit (real size in points); or rotated page space (GetPageMatrix: the page
    // as shown, origin at the lower left corner of the crop box, after /Rotate).
    enum CoordinateSystem { kDefaultUserSpace = 0, kUserUnitSpace = 1, kRotatedPageSpace = 2 };
    // Tolerance in points when page geometry is compared.
    static constexpr double AbsolutePrecision = 0.01;

    GOPage(GODocument* document, const GADict& pageDict);

    GODocument* GetDocument() const { return fDocument; }
    GADoc GetGADoc() const { return fPage.GetDoc(); }
    GADict GetPageDict() const { return fPage; }
    // The page's index in its document (-1 when it is no longer in the page tree).
    long GetPageIndex() const;

    // The effective box in the coordinate system (see above). With statedOnly, only a box
    // that the page (or, for media and crop box, the page tree) states, unclipped; an
    // empty rectangle when none is stated.
    GRect GetPageBox(long type, bool statedOnly = false, long coordinateSystem = kDefaultUserSpace) const;
    // All five boxes as GetPageBox(type) gives each (by type - kMediaBox), the media and crop
    // boxes read once for all.
    void GetPageBoxes(GRect (&boxes)[5]) const;
    bool HasPageBox(long type) const;
    // Sets the box on the page itself, in default user space.
    void SetPageBox(long type, const GRect& box);
    // Removes the page's own box (media box: not allowed, raises kGOErrPageBoxType).
    void RemovePageBox(long type);
    static const char* GetPageBoxKey(long type);

    // /Rotate, inherited, normalised to 0, 90, 180 or 270 (other values round down to quarter turns).
    long GetRotation() const;
    void SetRotation(long degrees);
    // /UserUnit (1 when missing or invalid).
    double GetUserUnit() const;
    // Default user space to rotated page space.
    GMatrix GetPageMatrix() const;

    // The page's resource dictionary, inherited from the page tree; with create, a page
    // without resources gets an empty dictionary of its own. An inherited dictionary is
    // shared with other pages: callers that change it call MakeResourcesOwn first.
    GADict GetResources(bool create = false) const;
    // Copies inherited resources into the page so that changes stay on this page.
    GADict MakeResourcesOwn();

    // Annotations of /Annots that are dictionaries.
    std::vector<GOAnnotation> GetAnnotations() const;
    long GetNumAnnotations() const;
    // Appends the annotation's dictionary (made indirect) to /Annots and sets its /P.
    void AddAnnotation(const GOAnnotation& annotation);
    void RemoveAnnotation(long index);
    // Removes the annotations of the indexes (as GetAnnotations counts them) from /Annots,
    // with their popups; a widget also leaves the field tree. Returns how many went.
    long RemoveAnnotations(const std::set<long>& indexes);

    // The content streams in order, and their concatenated decoded data.
    std::vector<GAStream> GetContentStreams() const;
    GBuffer GetContentData() const;
    // Replaces all content streams by one stream of the data.
    void SetContentData(const GBuffer& data, const GAFilterTable& filters = GAFilterTable{GAFlateFilter()});

    // A copy of the page dictionary for another (or the same) document: every key but
    // /Parent, with inherited attributes made the page's own, objects copied by the strategy.
    GADict CopyPageDict(GACloneStrategy& strategy) const;

    // The page's content read into content objects; read on first use and kept until
    // ClearCaches (or SetContentData). Throws GException when the content cannot be read.
    GOPageContent& GetContent();
    // Writes the content objects back into the page's content stream when they changed (or
    // always with force); the document is marked changed.
    void SaveContent(bool force = false);
    // The signature of the page as it is now: its content objects in page-wide order, then
    // its annotations.
    GOPageSignature GetPageSignature();
    // Calls the visitor for every content object of the page, forms' contents included, in
    // page-wide order (the numbering of signatures); a visitor returning false stops the walk.
    void Accept(const std::function<bool(GOContentObject&)>& visitor);

    // Drops cached values (the read content) after the page dictionary was changed directly.
    void ClearCaches() { fContent.reset(); }

private:
    GAObject GetInherited(const char* key) const;
    bool ReadBox(const GAObject& value, GRect& out) const;
    GRect GetMediaBoxInDefaultSpace() const;

    GODocument* fDocument;
    GADict fPage;
    std::shared_ptr<GOPageContent> fContent;
};
