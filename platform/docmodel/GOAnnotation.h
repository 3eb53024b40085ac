#pragma once
#include <memory>
#include <set>

#include <qpdf/QPDFObjGen.hh>

#include "GADict.h"
#include "GAStream.h"
#include "GGeometry.h"

// An annotation: a view on its dictionary.
class GOAnnotation {
public:
    // Bits of /F.
    enum Flags {
        kInvisible = 1,
        kHidden = 2,
        kPrint = 4,
        kNoZoom = 8,
        kNoRotate = 16,
        kNoView = 32,
        kReadOnly = 64,
        kLocked = 128,
        kToggleNoView = 256,
        kLockedContents = 512
    };

    GOAnnotation() = default;
    explicit GOAnnotation(const GADict& dict) : fDict(dict) {}
    // A new annotation dictionary (indirect) of the subtype in the document.
    GOAnnotation(const GADoc& doc, const GName& subtype, const GRect& rect);
    virtual ~GOAnnotation() = default;

    bool IsValid() const { return fDict.IsValid(); }
    GADict GetDict() const { return fDict; }

    // /Subtype ("Link", "Text", …); empty when missing.
    GName GetSubType() const;
    GRect GetRect() const;
    void SetRect(const GRect& rect);
    long GetFlags() const;
    void SetFlags(long flags);
    GString GetContents() const;
    void SetContents(const GString& text);
    // /Name (the icon of text and stamp annotations).
    GName GetIconName() const;
    void SetIconName(const GName& name);
    bool GetOpen() const;
    void SetOpen(bool open);
    // /C: 0 values (transparent), 1 gray, 3 RGB or 4 CMYK.
    std::vector<double> GetColor() const;
    void SetColor(const std::vector<double>& components);
    // /A
    GADict GetAction() const;
    void SetAction(const GADict& action);

    // The appearance stream of the kind ("N" normal, "R" rollover, "D" down): for a state
    // dictionary, the stream of /AS. An invalid GAStream when there is none.
    GAStream GetAppearance(const char* kind = "N") const;
    void SetAppearance(const GAStream& stream, const char* kind = "N");
    GADict GetAppearanceDict() const;

    // Whether the annotation prints: /F has the Print bit and not the Hidden bit (NoView keeps
    // it off the screen, not off the press).
    bool IsPrinted() const;
    static bool IsPrinted(QPDFObjectHandle annotation);
    // The normal appearance stream (for a state dictionary, the stream of /AS); a null
    // handle when there is none.
    static QPDFObjectHandle GetNormalAppearance(QPDFObjectHandle annotation);
    // The matrix that places an appearance form of the annotation as a viewer does: the
    // form's /BBox, through its /Matrix, mapped onto /Rect (the form's /Matrix itself comes
    // first). False when the rectangle or the box is missing or has no area.
    static bool GetAppearancePlacement(QPDFObjectHandle annotation, QPDFObjectHandle appearance, GMatrix& placement);
    // Changes the annotation's rectangle to m's image of it, and the /Matrix of every
    // appearance stream so that a viewer draws the appearances turned, scaled and moved by
    // m with the rectangle, instead of squeezing them into it. Streams listed in done were
    // changed already (shared by annotations of the same page); the changed ones are added.
    void TransformWithAppearances(const GMatrix& m, std::set<QPDFObjGen>* done = nullptr);

protected:
    GADict fDict;
};

// A link annotation.
class GOAnnotLink : public GOAnnotation {
public:
    using GOAnnotation::GOAnnotation;
    // A destination to a page of the same document: the page's top left at the point given
    // in that page's default user space (/XYZ left top, zoom unchanged). Removes /A.
    void SetInternalLink(long pageIndex, const GPoint& point);
    // The target page index of a /Dest or GoTo action to this document, or -1.
    long GetTargetPageIndex() const;
    // A URI action.
    void SetURI(const GBuffer& uri);
};
