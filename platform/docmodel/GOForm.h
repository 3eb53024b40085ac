#pragma once
#include <memory>
#include <string>

#include <qpdf/QPDF.hh>

#include "GOContent.h"

// A form XObject drawn with Do, with its content as drawn at this place. The same model
// holds the other content streams that a content paints with: the cell of a tiling pattern,
// the group of a soft mask and the glyph procedures of a Type 3 font (GetRole); those are no
// objects of the content (no Do draws them) but are kept with it (GOContent::GetResourceForm).
class GOForm : public GOElement {
public:
    enum Role { eXObject = 0, ePatternCell = 1, eSoftMaskGroup = 2, eType3Glyph = 3 };

    GOForm(const GOGraphicState& state, QPDFObjectHandle stream, const std::string& resourceName);
    GOForm(const GOForm& o);
    // A new, empty form XObject in a document, with its bounding box and an empty content to fill.
    static std::unique_ptr<GOForm> Create(QPDF& doc, const GRect& bbox);
    GO_DECLARE_CONTENT_TYPE(GOForm, kForm)

    QPDFObjectHandle GetStream() const { return fStream; }
    const std::string& GetResourceName() const { return fName; }
    // /Matrix and /BBox of the form.
    GMatrix GetFormMatrix() const;
    GRect GetFormBBox() const;
    void SetFormBBox(const GRect& box);
    // The transparency group dictionary (null when the form is no group).
    QPDFObjectHandle GetGroup() const;
    bool IsTransparencyGroup() const;
    // The form's /Resources; for a glyph procedure those of its font.
    QPDFObjectHandle GetResources() const;

    // The form's content (may be empty when it was not read: too deep, or drawing itself).
    GOFormContent* GetContent() const { return fContent.get(); }
    void SetContent(std::unique_ptr<GOFormContent> content);
    using GOContentObject::SetContent;
    // Writes the form's content into its stream (when it changed, or always with force).
    // Names the content needs are added to the form's resources.
    void SaveContent(bool force = true, bool unused = false);
    // True when the form was not read because it draws itself or nests too deep.
    bool IsRecursive() const { return fRecursive; }
    void SetRecursive(bool r) { fRecursive = r; }

    // What the stream is: a form XObject, a tiling pattern (its /Matrix is the pattern
    // matrix) or the group of a soft mask (a transparency group that must stay one).
    Role GetRole() const { return fRole; }
    void SetRole(Role role) { fRole = role; }
    bool IsPatternCell() const { return fRole == ePatternCell; }
    bool IsSoftMaskGroup() const { return fRole == eSoftMaskGroup; }
    bool IsType3Glyph() const { return fRole == eType3Glyph; }
    // For a glyph procedure: the dictionary of its Type 3 font (whose /Resources it draws with).
    QPDFObjectHandle GetType3Font() const { return fType3Font; }
    void SetType3Font(QPDFObjectHandle font) { fType3Font = font; }

    // For the normal appearance of an annotation, drawn where the annotation is: the
    // annotation's dictionary and its index among the page's annotations (null and -1 for
    // forms of a content stream).
    bool IsAnnotationAppearance() const { return fAnnotationIndex >= 0; }
    QPDFObjectHandle GetAnnotation() const { return fAnnotation; }
    long GetAnnotationIndex() const { return fAnnotationIndex; }
    void SetAnnotation(QPDFObjectHandle annotation, long index) {
        fAnnotation = annotation;
        fAnnotationIndex = index;
    }

protected:
    GRect ComputeContentBox(bool& empty) const override;
    QPDFObjectHandle GetOwnOptionalContent() const override;

private:
    mutable QPDFObjectHandle fStream;
    std::string fName;
    std::unique_ptr<GOFormContent> fContent;
    bool fRecursive = false;
    Role fRole = eXObject;
    mutable QPDFObjectHandle fType3Font;
    mutable QPDFObjectHandle fAnnotation;
    long fAnnotationIndex = -1;
};

// A shading painted with the sh operator (over the current clip).
class GOShading : public GOElement {
public:
    GOShading(const GOGraphicState& state, QPDFObjectHandle shading, const std::string& resourceName);
    GO_DECLARE_CONTENT_TYPE(GOShading, kShading)
    QPDFObjectHandle GetShading() const { return fShading; }
    const std::string& GetResourceName() const { return fName; }
    int GetShadingType() const;
    const std::shared_ptr<GOColorSpaceResource>& GetColorSpace() const { return fColorSpace; }
    void SetColorSpace(std::shared_ptr<GOColorSpaceResource> cs) { fColorSpace = std::move(cs); }

protected:
    GRect ComputeContentBox(bool& empty) const override;

private:
    mutable QPDFObjectHandle fShading;
    std::string fName;
    std::shared_ptr<GOColorSpaceResource> fColorSpace;
};
