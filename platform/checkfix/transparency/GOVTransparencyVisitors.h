#pragma once
#include <cstdint>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

#include "GOVFamilies.h"
#include "GOVFamilyDeclarations.h"
#include "GString.h"
#include "GOVFixFailures.h"

class GOContentObject;
class GOVObjectSet;
class GrRecordConfiguration;

// Transparency: objects painted under a soft mask, a constant alpha below 1 or a blend mode
// other than Normal (Compatible counts as Normal), images with a soft mask, annotations
// shown with an opacity below 1; pages holding such objects and the blending colour space of
// their transparency group; the selections that reach from forms to their contents and back.

enum GOVTransparencyActionIDs : long {
    kGOVActionCheckTransparency = 2401,
    kGOVActionSelectTransparency = 2402,
    kGOVActionChangeRemoveTrans = 2403,
    kGOVActionSelectTransparentPages = 2404,
    kGOVActionCheckBlendingColorSpace = 2405,
    kGOVActionChangeBlendingColorSpace = 2406,
    kGOVActionCheckLogSelection = 2407,
    kGOVActionSelectContentsFromForm = 2408,
    kGOVActionSelectFormFromContents = 2409,
    kGOVActionChangeRemoveTransparencyGroups = 2410,
};

// Message ids: the action id times 1000 plus 1 (the finding), 2 (a failure), 100 (the title).
enum GOVTransparencyStringIDs : int32_t {
    kStrTransparency = 2401001,
    kStrTitleCheckTransparency = 2401100,
    kStrTitleSelectTransparency = 2402100,
    kStrTransparencyRemoved = 2403001,
    kStrTransparencyNotRemoved = 2403002,
    kStrTitleChangeRemoveTrans = 2403100,
    kStrTitleSelectTransparentPages = 2404100,
    kStrBlendingColorSpace = 2405001,
    kStrTitleCheckBlendingColorSpace = 2405100,
    kStrBlendingColorSpaceChanged = 2406001,
    kStrBlendingColorSpaceNotChanged = 2406002,
    kStrTitleChangeBlendingColorSpace = 2406100,
    kStrSelectedObject = 2407001,
    kStrTitleCheckLogSelection = 2407100,
    kStrTitleSelectContentsFromForm = 2408100,
    kStrTitleSelectFormFromContents = 2409100,
    kStrTransparencyGroupRemoved = 2410001,
    kStrTitleChangeRemoveTransparencyGroups = 2410100,
};

// Registers the visitors with the action registry and their texts with the string pool.
void GOVRegisterTransparencyActions();
void GOVRegisterTransparencyStrings();

// What makes an object transparent. The three flags leave kinds out (all false: every kind
// counts): soft masks (of the graphic state and of images), constant alpha (of the graphic
// state and annotation opacity), blend modes.
struct GOVTransparencyKinds {
    bool ignoreSoftMasks = false;
    bool ignoreAlpha = false;
    bool ignoreBlendModes = false;
};

class GOVTransparencySupport {
public:
    // Whether the object paints with transparency of the kinds; what gives a short text of it
    // ("ca 0.5, BM Multiply, SMask").
    static bool IsTransparent(const GOContentObject& object, const GOVTransparencyKinds& kinds,
                              std::string* what = nullptr);
    // The page's transparency group dictionary (null when the page has none).
    static QPDFObjectHandle GetPageGroup(QPDFObjectHandle page);
};

// Reports each object painted with transparency, logging "Transparency".
class GOVCheckTransparency : public GOVContentCheck {
public:
    GOVCheckTransparency(bool ignoreSoftMasks = false, bool ignoreAlpha = false, bool ignoreBlendModes = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckTransparency)
    void Visit(GOContentObject& object) override;

private:
    GOVTransparencyKinds fKinds;
};

// Selects the objects painted with transparency.
class GOVSelectTransparency : public GOVContentSelect {
public:
    GOVSelectTransparency(bool ignoreSoftMasks = false, bool ignoreAlpha = false, bool ignoreBlendModes = false);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectTransparency)
    bool Select(GOContentObject& object) override;

private:
    GOVTransparencyKinds fKinds;
};

// Makes the selected objects opaque: the blend mode becomes Normal, constant alphas 1, the
// soft mask of the graphic state None; an image XObject loses its soft mask (/SMask,
// /SMaskInData; a changed copy, so that other uses keep it); an annotation appearance loses
// the annotation's opacity (/CA); a selected form that is a transparency group stops being
// one. The look changes where the object was see-through. Each changed object is a finding
// (category "Fix") logging what was removed; an object that cannot be changed is a failure
// ("Reason").
class GOVChangeRemoveTrans : public GOVFailureLoggingFix<GOVDefaultChange> {
public:
    GOVChangeRemoveTrans(bool ignoreSoftMasks = false, bool ignoreAlpha = false, bool ignoreBlendModes = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeRemoveTrans)
    using GOVDefaultChange::Visit;
    void Visit(GOContentObject& object) override;

private:
    bool Remove(GOContentObject& object, std::string& what);

    GOVTransparencyKinds fKinds;
};

// Selects the pages that hold an object painted with transparency (in their content, their
// forms or their annotations' appearances).
class GOVSelectTransparentPages : public GOVSelect {
public:
    GOVSelectTransparentPages();
    GOV_DECLARE_CLONE(GOVSelectTransparentPages)
    bool WantsContent() const override { return true; }
    bool WantsAnnotations() const override { return true; }
    void ApplySelection(GOVRunScope& scope) override;
};

// The blending colour space of a page: the /CS of its transparency group.
// Reports each selected page whose group has no colour space (the blending space is then
// the viewer's choice) or one that cannot serve as a blending space (anything but a device
// or ICC-based space), logging "BlendingColorSpace".
class GOVCheckBlendingColorSpace : public GOVDefaultCheck {
public:
    GOVCheckBlendingColorSpace();
    GOV_DECLARE_CLONE(GOVCheckBlendingColorSpace)
    void LogConfiguration() override;
    void Visit(GOPage& page) override;
};

// Sets the blending colour space of the selected pages (a transparency group is made where
// the page has none; its other entries stay). Target and source are BlendCS values; only
// pages whose space is the source change (kAny: every page whose space is not the target).
class GOVChangeBlendingColorSpace : public GOVFailureLoggingFix<GOVDefaultChange> {
public:
    enum BlendCS : long { kNone = 0, kDeviceCMYK = 1, kDeviceRGB = 2, kDeviceGray = 3, kAny = 4 };

    GOVChangeBlendingColorSpace(long target = kDeviceCMYK, long from = kAny);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeBlendingColorSpace)
    using GOVDefaultChange::Visit;
    void Visit(GOPage& page) override;

    // The BlendCS value of a group's colour space (kNone without one, kAny for another space).
    static long GetBlendCS(QPDFObjectHandle group);

private:
    long fTarget, fFrom;
};

// Reports each selected content object, with the label as "Label" (the text of the report
// context the item puts around it).
class GOVCheckLogSelection : public GOVContentCheck {
public:
    explicit GOVCheckLogSelection(const GString& label = GString());
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckLogSelection)
    const GString& GetLabel() const { return fLabel; }
    void Visit(GOContentObject& object) override;

private:
    GString fLabel;
};

// A selection that derives from the selection in force (the top set, which it replaces)
// through the forms around the content objects: the new set starts empty or as the set in
// force, and Note is called for each content object (its position) and each form around it,
// innermost first, with the form's position among the page's content objects (-1 when it is
// none of them); Note marks what it selects in result and answers whether to go on to the
// next form around the object.
class GOVFormSelectionDerivation : public GOVSelect {
public:
    using GOVSelect::GOVSelect;
    bool WantsContent() const override { return true; }
    long GetRemovedPreviousSelections() const override { return 1; }
    long GetUsedPreviousSelections() const override { return 1; }
    void ApplySelection(GOVRunScope& scope) override;

protected:
    virtual bool StartsFromInput() const = 0;
    virtual bool Note(const GOVObjectSet& input, long object, long form, GOVObjectSet& result) const = 0;
};

// Derives from the selection in force (the top set, which it replaces): SelectAction 0 adds
// the content objects of the selected forms (at any depth, annotation appearances included)
// to the selection; 1 keeps those contents alone.
class GOVSelectContentsFromForm : public GOVFormSelectionDerivation {
public:
    enum SelectAction : long { kAddContents = 0, kContentsOnly = 1 };
    explicit GOVSelectContentsFromForm(long action = kAddContents);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectContentsFromForm)

protected:
    bool StartsFromInput() const override { return fAction != kContentsOnly; }
    bool Note(const GOVObjectSet& input, long object, long form, GOVObjectSet& result) const override;

private:
    long fAction;
};

// Replaces the selection in force (the top set) by the forms that hold its content objects:
// every enclosing form, or with innermostOnly the form right around each object. After a
// GOVSelectOperator 8 (duplicate) and followed by 3 (union), the selection gains the forms
// that hold what it selected, as the transparency fixes need to reach those forms.
class GOVSelectFormFromContents : public GOVFormSelectionDerivation {
public:
    explicit GOVSelectFormFromContents(bool innermostOnly = false);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectFormFromContents)

protected:
    bool StartsFromInput() const override { return false; }
    bool Note(const GOVObjectSet& input, long object, long form, GOVObjectSet& result) const override;

private:
    bool fInnermostOnly;
};

// Removes the transparency group (/Group with /S /Transparency) of every page and form XObject,
// which ISO 19005-1 6.4 forbids. The groups of soft masks stay (a mask is drawn from a group;
// the masks themselves are the transparency fix's to remove). Meant to follow the removal of
// transparency, after which a group no longer changes what is drawn. Each page or form changed
// is a finding (category "Fix") naming it.
class GOVChangeRemoveTransparencyGroups : public GOVWholeDocumentChange {
public:
    GOVChangeRemoveTransparencyGroups();
    GOV_DECLARE_LOGGING_CLONE(GOVChangeRemoveTransparencyGroups)
    void Visit(GODocument& document) override;
};
