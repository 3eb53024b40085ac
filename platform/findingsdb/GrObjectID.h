#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "GGeometry.h"
#include "GString.h"

// The identifier of the object a finding is about. Every kind answers a type code:
//   1 the document as a whole              GrDocumentID
//   2 an object of a page's content        GrContentObjectID (its position in the content)
//   3 an annotation of a page              GrAnnotationID (its index in /Annots)
//   4 a page                               GrPageID
//   5 a document-level PDF object          GrIndirectObjectID (object and generation number)
//   6 a rectangle on a page                GrRectID
//   7 a wrapper that makes an id unique    GrUniqueObjectID (wraps another id)
//   8 a report's own note                  GrReportID (sorts after all others)
//   9 a list of rectangles on a page       GrRectListID
//  10 a region of a page                   GrRegionID (a rectangle with a region code)
//  11 any other object, by a number        GrAnyObjectID (as the library's own messages)
// The page an object lies on is kept beside the identifier (see GrLoggedValues).
class GrObjectID {
public:
    enum Type : int32_t {
        eDocument = 1,
        eContentObject = 2,
        eAnnotation = 3,
        ePage = 4,
        eIndirectObject = 5,
        eRect = 6,
        eUnique = 7,
        eReport = 8,
        eRectList = 9,
        eRegion = 10,
        eAny = 11,
    };

    virtual ~GrObjectID() = default;
    virtual int32_t GetType() const = 0;
    virtual std::unique_ptr<GrObjectID> Clone() const = 0;
    virtual bool IsEqual(const GrObjectID& other) const = 0;
    // A short readable form for logs and tests ("content 12", "obj 7 0").
    virtual GString Describe() const = 0;
};

class GrDocumentID : public GrObjectID {
public:
    int32_t GetType() const override { return eDocument; }
    std::unique_ptr<GrObjectID> Clone() const override { return std::make_unique<GrDocumentID>(*this); }
    bool IsEqual(const GrObjectID& o) const override { return o.GetType() == eDocument; }
    GString Describe() const override { return GString("document"); }
};

// An object of a page's content by its index in the page's parsed content (content
// objects are numbered in content order, forms and their objects included).
class GrContentObjectID : public GrObjectID {
public:
    explicit GrContentObjectID(int32_t objectIndex = -1) : fIndex(objectIndex) {}
    int32_t GetType() const override { return eContentObject; }
    int32_t GetObjectIndex() const { return fIndex; }
    std::unique_ptr<GrObjectID> Clone() const override { return std::make_unique<GrContentObjectID>(*this); }
    bool IsEqual(const GrObjectID& o) const override {
        return o.GetType() == eContentObject && static_cast<const GrContentObjectID&>(o).fIndex == fIndex;
    }
    GString Describe() const override;

private:
    int32_t fIndex;
};

class GrAnnotationID : public GrObjectID {
public:
    explicit GrAnnotationID(int32_t annotIndex = -1) : fIndex(annotIndex) {}
    int32_t GetType() const override { return eAnnotation; }
    int32_t GetAnnotIndex() const { return fIndex; }
    std::unique_ptr<GrObjectID> Clone() const override { return std::make_unique<GrAnnotationID>(*this); }
    bool IsEqual(const GrObjectID& o) const override {
        return o.GetType() == eAnnotation && static_cast<const GrAnnotationID&>(o).fIndex == fIndex;
    }
    GString Describe() const override;

private:
    int32_t fIndex;
};

class GrPageID : public GrObjectID {
public:
    explicit GrPageID(int32_t pageIndex = -1) : fPage(pageIndex) {}
    int32_t GetType() const override { return ePage; }
    int32_t GetPageIndex() const { return fPage; }
    std::unique_ptr<GrObjectID> Clone() const override { return std::make_unique<GrPageID>(*this); }
    bool IsEqual(const GrObjectID& o) const override {
        return o.GetType() == ePage && static_cast<const GrPageID&>(o).fPage == fPage;
    }
    GString Describe() const override;

private:
    int32_t fPage;
};

// A document-level object (a font, an output intent, the info dictionary) by its
// indirect object number.
class GrIndirectObjectID : public GrObjectID {
public:
    GrIndirectObjectID(int32_t objectNumber = 0, int32_t generation = 0)
        : fNumber(objectNumber), fGeneration(generation) {}
    int32_t GetType() const override { return eIndirectObject; }
    int32_t GetObjectNumber() const { return fNumber; }
    int32_t GetGeneration() const { return fGeneration; }
    std::unique_ptr<GrObjectID> Clone() const override { return std::make_unique<GrIndirectObjectID>(*this); }
    bool IsEqual(const GrObjectID& o) const override {
        if (o.GetType() != eIndirectObject) return false;
        auto& i = static_cast<const GrIndirectObjectID&>(o);
        return i.fNumber == fNumber && i.fGeneration == fGeneration;
    }
    GString Describe() const override;

private:
    int32_t fNumber;
    int32_t fGeneration;
};

class GrRectID : public GrObjectID {
public:
    explicit GrRectID(const GRect& rect = GRect()) : fRect(rect) {}
    int32_t GetType() const override { return eRect; }
    const GRect& GetRect() const { return fRect; }
    std::unique_ptr<GrObjectID> Clone() const override { return std::make_unique<GrRectID>(*this); }
    bool IsEqual(const GrObjectID& o) const override {
        return o.GetType() == eRect && static_cast<const GrRectID&>(o).fRect == fRect;
    }
    GString Describe() const override;

private:
    GRect fRect;
};

// A region of a page (a page box or a band of it) with its region code.
class GrRegionID : public GrObjectID {
public:
    GrRegionID(const GRect& rect = GRect(), int32_t regionCode = 0) : fRect(rect), fCode(regionCode) {}
    int32_t GetType() const override { return eRegion; }
    const GRect& GetRect() const { return fRect; }
    int32_t GetRegionCode() const { return fCode; }
    std::unique_ptr<GrObjectID> Clone() const override { return std::make_unique<GrRegionID>(*this); }
    bool IsEqual(const GrObjectID& o) const override {
        if (o.GetType() != eRegion) return false;
        auto& r = static_cast<const GrRegionID&>(o);
        return r.fRect == fRect && r.fCode == fCode;
    }
    GString Describe() const override;

private:
    GRect fRect;
    int32_t fCode;
};

class GrRectListID : public GrObjectID {
public:
    explicit GrRectListID(std::vector<GRect> rects = {}) : fRects(std::move(rects)) {}
    int32_t GetType() const override { return eRectList; }
    const std::vector<GRect>& GetRects() const { return fRects; }
    // The union of the rectangles; false when there is none.
    bool GetBounds(GRect& out) const;
    std::unique_ptr<GrObjectID> Clone() const override { return std::make_unique<GrRectListID>(*this); }
    bool IsEqual(const GrObjectID& o) const override {
        return o.GetType() == eRectList && static_cast<const GrRectListID&>(o).fRects == fRects;
    }
    GString Describe() const override;

private:
    std::vector<GRect> fRects;
};

// Wraps another id with a key of its own, so that findings about the same object stay
// apart (each logged occurrence keeps its own identity).
class GrUniqueObjectID : public GrObjectID {
public:
    GrUniqueObjectID(const GrObjectID& wrapped, int64_t key) : fWrapped(wrapped.Clone()), fKey(key) {}
    GrUniqueObjectID(const GrUniqueObjectID& o) : GrObjectID(o), fWrapped(o.fWrapped->Clone()), fKey(o.fKey) {}
    int32_t GetType() const override { return eUnique; }
    const GrObjectID& GetObjectID() const { return *fWrapped; }
    int64_t GetKey() const { return fKey; }
    std::unique_ptr<GrObjectID> Clone() const override { return std::make_unique<GrUniqueObjectID>(*this); }
    bool IsEqual(const GrObjectID& o) const override {
        if (o.GetType() != eUnique) return false;
        auto& u = static_cast<const GrUniqueObjectID&>(o);
        return u.fKey == fKey && u.fWrapped->IsEqual(*fWrapped);
    }
    GString Describe() const override;

private:
    std::unique_ptr<GrObjectID> fWrapped;
    int64_t fKey;
};

// The identity of a note that a report adds by itself (as "the list was cut").
class GrReportID : public GrObjectID {
public:
    explicit GrReportID(int32_t noteID = 0) : fID(noteID) {}
    int32_t GetType() const override { return eReport; }
    int32_t GetNoteID() const { return fID; }
    std::unique_ptr<GrObjectID> Clone() const override { return std::make_unique<GrReportID>(*this); }
    bool IsEqual(const GrObjectID& o) const override {
        return o.GetType() == eReport && static_cast<const GrReportID&>(o).fID == fID;
    }
    GString Describe() const override;

private:
    int32_t fID;
};

// An object known only by a number of the logger's choosing.
class GrAnyObjectID : public GrObjectID {
public:
    explicit GrAnyObjectID(int64_t number = 0) : fNumber(number) {}
    int32_t GetType() const override { return eAny; }
    int64_t GetNumber() const { return fNumber; }
    std::unique_ptr<GrObjectID> Clone() const override { return std::make_unique<GrAnyObjectID>(*this); }
    bool IsEqual(const GrObjectID& o) const override {
        return o.GetType() == eAny && static_cast<const GrAnyObjectID&>(o).fNumber == fNumber;
    }
    GString Describe() const override;

private:
    int64_t fNumber;
};
