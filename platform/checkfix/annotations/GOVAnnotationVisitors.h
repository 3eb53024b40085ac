#pragma once
#include <set>

#include <qpdf/QPDFObjGen.hh>

#include "GGeometry.h"
#include "GOVCodes.h"
#include "GOVFamilies.h"
#include "GOVSettingVisitor.h"
#include "GOVFamilyDeclarations.h"

class GOAnnotation;
class GOPage;

// Visitors of annotations: by type, by print setting and as external links; their removal,
// the change of their print setting and their move against a page box.
//
// Annotation-type mask: one bit per annotation subtype (GOVAnnotationTypeBits, GOVCodes.h).
// The mask bit of an annotation's subtype.
long GOVAnnotationTypeBit(const GOAnnotation& annotation);
// The subtype as the findings name it ("(none)" when missing).
GString GOVAnnotationTypeName(const GOAnnotation& annotation);
// Whether the annotation is printed: its print flag is set and it is not hidden.
bool GOVAnnotationPrints(const GOAnnotation& annotation);

// Link kinds of the external-link visitors (bits): 1 web links (URI actions), 2 launch
// actions, 4 links into other files (GoToR, GoToE, ImportData, SubmitForm).
enum GOVExternalLinkKinds : long { kGOVLinkURI = 1, kGOVLinkLaunch = 2, kGOVLinkRemote = 4 };
// The kind of the annotation's action chain (/A and its /Next actions) among the given
// ones: the first kind found, 0 when none.
long GOVExternalLinkKind(const GOAnnotation& annotation, long kinds);

// Selects the annotations whose type is in the mask.
class GOVSelectAnnotation : public GOVSettingVisitor<GOVAnnotationsVisitor<GOVDefaultSelect>, long> {
public:
    explicit GOVSelectAnnotation(long mask = 0);
    GOV_DECLARE_CLONE(GOVSelectAnnotation)
    bool Select(GOAnnotation& annotation) override;
};

// Reports the selected annotations whose type is in the mask; the finding logs
// "AnnotationType".
class GOVCheckAnnotationType : public GOVSettingVisitor<GOVAnnotationsVisitor<GOVDefaultCheck>, long> {
public:
    explicit GOVCheckAnnotationType(long mask = 0);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckAnnotationType)
    void Visit(GOAnnotation& annotation) override;
};

// Selects the annotations that are printed (printing true) or not printed (false). Popup
// annotations follow their parent and are never selected.
class GOVSelectAnnotationByPrint : public GOVSettingVisitor<GOVAnnotationsVisitor<GOVDefaultSelect>, bool> {
public:
    explicit GOVSelectAnnotationByPrint(bool printing = true);
    GOV_DECLARE_CLONE(GOVSelectAnnotationByPrint)
    bool Select(GOAnnotation& annotation) override;
};

// Reports the selected annotations that are printed (printing true) or not printed;
// the finding logs "AnnotationType" and "Prints" ("yes"/"no").
class GOVCheckAnnotPrintSetting : public GOVSettingVisitor<GOVAnnotationsVisitor<GOVDefaultCheck>, bool> {
public:
    explicit GOVCheckAnnotPrintSetting(bool printing = true);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckAnnotPrintSetting)
    void Visit(GOAnnotation& annotation) override;
};

// Makes the selected annotations print (print true: sets the print flag and clears the
// hidden flag) or not print (clears the print flag).
class GOVChangeAnnotPrintSetting : public GOVSettingVisitor<GOVAnnotationsVisitor<GOVDocumentChange>, bool> {
public:
    explicit GOVChangeAnnotPrintSetting(bool print = true);
    GOV_DECLARE_LOGGING_CLONE(GOVChangeAnnotPrintSetting)
    using GOVDefaultChange::Visit;
    void Visit(GOAnnotation& annotation) override;
};

// Selects the annotations whose action leads out of the document (GOVExternalLinkKinds).
class GOVSelectExtLinkAnnot : public GOVSettingVisitor<GOVAnnotationsVisitor<GOVDefaultSelect>, long> {
public:
    explicit GOVSelectExtLinkAnnot(long kinds = kGOVLinkURI | kGOVLinkLaunch | kGOVLinkRemote);
    GOV_DECLARE_CLONE(GOVSelectExtLinkAnnot)
    bool Select(GOAnnotation& annotation) override;
};

// Reports the selected annotations whose action leads out of the document; the finding logs
// "AnnotationType", "LinkKind" ("web", "launch", "file") and "Target".
class GOVCheckExternalLink : public GOVSettingVisitor<GOVAnnotationsVisitor<GOVDefaultCheck>, long> {
public:
    explicit GOVCheckExternalLink(long kinds = kGOVLinkURI | kGOVLinkLaunch | kGOVLinkRemote);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckExternalLink)
    void Visit(GOAnnotation& annotation) override;
};

// Removes the selected annotations from their page, together with their popup annotation;
// a removed widget also leaves the interactive form's field tree. It runs as a step of its
// own, so that later visitors see the pages without the removed annotations. With logging
// on each removal is a finding of the fix category logging "AnnotationType".
class GOVRemoveAnnot : public GOVAnnotationsVisitor<GOVDefaultRemoveBase> {
public:
    GOVRemoveAnnot();
    GOV_DECLARE_LOGGING_CLONE(GOVRemoveAnnot)
    RunKind GetRunKind() const override { return kWholeDocument; }
    void RunPage(GOVRunScope& scope) override;

    // Removes the annotations of the page at the indexes (of its dictionary annotations),
    // their popups and, for widgets, their fields; returns how many of the indexes went.
    static long RemoveAnnotations(GOPage& page, const std::set<long>& indexes);
};

// Moves the selected annotations against a page box (GOPage::PageBoxType: 1 media, 2 crop,
// 3 bleed, 4 trim, 5 art; after SetPrintingArea the printing area, the trim box less an
// eighth of an inch): with inside, an annotation that is not completely inside is shifted
// (by the shortest way) into the box; without, an annotation that reaches into the box is
// shifted out of it, to the nearest side. Only annotations move (annotations false: nothing
// moves). With logging on each move is a finding of the fix category logging
// "AnnotationType".
// An annotation that prints with an appearance would take what it shows off the page when
// moved out of the box: it is flattened instead (its normal appearance drawn into the page
// content where it printed, GOVFlattenAnnotations) and removed, logged as a finding of the
// second configuration with "AnnotationType" and "Name" (the field's name for a widget).
// It removes annotations, so it runs as a step of its own.
class GOVMoveObjectsInOutBox : public GOVDocumentChange {
public:
    GOVMoveObjectsInOutBox(long pageBox = 4, bool inside = true, bool annotations = true);
    GOV_DECLARE_LOGGING_VISITOR(GOVMoveObjectsInOutBox)
    using GOVDefaultChange::Visit;
    void SetPrintingArea() { fPrintingArea = true; }
    bool WantsAnnotations() const override { return fAnnotations; }
    RunKind GetRunKind() const override { return kWholeDocument; }
    void RunPage(GOVRunScope& scope) override;
    void Visit(GOAnnotation& annotation) override;
    // Nothing to move: no annotation of any page has a rectangle that would move.
    bool ChangesNothingIn(GODocument& document) const override;

    // Where a rectangle goes: moved into the box, or out of it to the nearest side.
    static GRect MovedRect(const GRect& rect, const GRect& box, bool inside);

private:
    // Whether annotations are moved, into or out of a box the visitor can name.
    bool MovesAnnotations() const;
    // Whether an annotation of the rectangle moves on the page, and where to (a rectangle
    // without area stays).
    bool Moves(const GOPage& page, const GRect& rect, GRect& moved) const;

    long fPageBox;
    bool fInside;
    bool fAnnotations;
    bool fPrintingArea = false;
    // The annotations of the page being visited that are to be flattened (by index).
    std::set<long> fFlatten;
};

// Whether the annotation prints something: it prints (GOVAnnotationPrints) and its normal
// appearance (the state of /AS for a state dictionary) is a form that can be placed on its
// rectangle.
bool GOVHasPrintableAppearance(const GOAnnotation& annotation);

// Draws the normal appearances of the page's annotations of the indexes (as
// GOPage::GetAnnotations counts them) into the page content, each where a viewer prints it:
// the page's content is wrapped in q ... Q, then each appearance is drawn as a form XObject
// resource of the page (/FlattenedAnnotN) through the matrix that maps its box, transformed by
// its /Matrix, onto the annotation's rectangle. The annotations themselves stay. Returns the
// indexes drawn (those without a printable appearance are left out).
std::set<long> GOVFlattenAnnotations(GOPage& page, const std::set<long>& indexes);

// Reports the selected annotations that reach into an area of the page: 0 the printing area
// (the trim box less an eighth of an inch), 1 the trim box, 2 the crop box. The finding
// logs "AnnotationType".
class GOVCheckAnnotInArea : public GOVAnnotationsVisitor<GOVDefaultCheck> {
public:
    enum Area : long { kPrintingArea = 0, kTrimBox = 1, kCropBox = 2 };

    explicit GOVCheckAnnotInArea(Area area = kPrintingArea);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckAnnotInArea)
    bool WantsAnnotations() const override { return true; }
    void Visit(GOAnnotation& annotation) override;

private:
    long fArea;
};
