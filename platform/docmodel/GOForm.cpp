/*
 * Models two things a content stream can paint, form XObjects and shadings, on top of their QPDF
 * objects. Entries such as /Matrix, /BBox and /ShadingType are read from the dictionary at each
 * call, so no cached value can go stale. A form also owns its parsed content, which is edited
 * apart from the stream and reaches it through SaveContent. Both classes compute their box in the
 * coordinates of the content they are drawn in.
 */
#include "GOForm.h"
#include "GODocChange.h"

#include "GOContentPDF.h"
#include "GOContentWriter.h"

using namespace GOContentPDF;

GOForm::GOForm(const GOGraphicState& state, QPDFObjectHandle stream, const std::string& resourceName)
    : GOElement(state), fStream(stream), fName(resourceName) {}

// The copy gets its own clone of the parsed content but refers to the same stream object, since
// copying a QPDFObjectHandle does not copy the object. Saving or changing the box through either
// form therefore affects the one stream.
GOForm::GOForm(const GOForm& o)
    : GOElement(o),
      fStream(o.fStream),
      fName(o.fName),
      fRecursive(o.fRecursive),
      fRole(o.fRole),
      fType3Font(o.fType3Font),
      fAnnotation(o.fAnnotation),
      fAnnotationIndex(o.fAnnotationIndex) {
    if (o.fContent) {
        auto copy = o.fContent->Clone();
        fContent.reset(static_cast<GOFormContent*>(copy.release()));
        // The clone must point to this form, not to the one it was copied from.
        fContent->SetForm(this);
    }
}

std::unique_ptr<GOForm> GOForm::Create(QPDF& doc, const GRect& bbox) {
    auto stream = QPDFObjectHandle::newStream(&doc, std::string());
    auto dict = stream.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    dict.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    auto form = std::make_unique<GOForm>(GOGraphicState::GetDefault(), stream, "Fm");
    form->SetFormBBox(bbox);
    auto content = std::make_unique<GOFormContent>();
    // The content gets a handle to the very dictionary stored in the stream, so names added to its
    // resources show up in the form's /Resources without copying back.
    content->SetResources(dict.getKey("/Resources"));
    form->SetContent(std::move(content));
    return form;
}

void GOForm::SaveContent(bool force, bool) {
    if (!fContent) return;
    // Marking the content as changed is what makes force work, as the test below lets only changed
    // content through. A form without content returns earlier, which leaves the stream of an
    // unread form as it is.
    if (force) fContent->SetChanged(true);
    if (fContent->IsChanged())
        GOContentWriter::SaveForm(*this, GetParentContent() ? GetParentContent()->GetResources() : QPDFObjectHandle());
}

// A /Matrix that is missing or does not have six entries counts as the default matrix.
GMatrix GOForm::GetFormMatrix() const {
    auto m = fStream.getDict().getKey("/Matrix");
    if (m.isArray() && m.getArrayNItems() == 6) {
        double v[6];
        for (int i = 0; i < 6; ++i) v[i] = Num(m.getArrayItem(i));
        return GMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    return GMatrix();
}

GRect GOForm::GetFormBBox() const {
    auto b = fStream.getDict().getKey("/BBox");
    if (b.isArray() && b.getArrayNItems() == 4)
        return GRect(Num(b.getArrayItem(0)), Num(b.getArrayItem(1)), Num(b.getArrayItem(2)), Num(b.getArrayItem(3)));
    return GRect();
}

void GOForm::SetFormBBox(const GRect& box) {
    fStream.getDict().replaceKey(
        "/BBox",
        QPDFObjectHandle::newArray({QPDFObjectHandle::newReal(box.left, 4), QPDFObjectHandle::newReal(box.bottom, 4),
                                    QPDFObjectHandle::newReal(box.right, 4), QPDFObjectHandle::newReal(box.top, 4)}));
    GOMarkChanged(fStream);
    Changed();
}

QPDFObjectHandle GOForm::GetGroup() const {
    return fStream.getDict().getKey("/Group");
}

bool GOForm::IsTransparencyGroup() const {
    auto g = GetGroup();
    return g.isDictionary() && g.getKey("/S").isName() && g.getKey("/S").getName() == "/Transparency";
}

// A glyph procedure whose font was not set yields an uninitialised handle, so callers must test
// the result before using it.
QPDFObjectHandle GOForm::GetResources() const {
    if (fRole == eType3Glyph) return fType3Font.isDictionary() ? fType3Font.getKey("/Resources") : QPDFObjectHandle();
    return fStream.getDict().getKey("/Resources");
}

QPDFObjectHandle GOForm::GetOwnOptionalContent() const {
    return fStream.getDict().getKey("/OC");
}

// Takes ownership; null drops the present content. The new content is tied to this form and to the
// parent content the form has at this moment.
void GOForm::SetContent(std::unique_ptr<GOFormContent> content) {
    fContent = std::move(content);
    if (fContent) {
        fContent->SetForm(this);
        fContent->GOContentObject::SetContent(GetParentContent());
    }
}

GRect GOForm::ComputeContentBox(bool& empty) const {
    // The form's box, through its matrix and the CTM; narrowed to what its content draws.
    const GMatrix toContent = GetFormMatrix() * GetMatrix();
    // Both boxes are in form space and are transformed together at the end. A /BBox of 0 0 100 100
    // with drawing in 20 20 150 50 gives 20 20 100 50. Without a usable /BBox the drawn box stands
    // alone.
    GRect box = GetFormBBox();
    GRect drawn;
    if (fContent && fContent->GetContentBox(drawn))
        box = box.IsEmpty() ? drawn : box.Intersection(drawn);
    else if (fContent && fContent->GetCount() == 0) {
        // Only content known to hold no objects makes the form empty. Content that was not read,
        // or that has objects but gives no box, falls back to the /BBox.
        empty = true;
        return GRect();
    }
    empty = false;
    return toContent.Transform(box);
}

GOShading::GOShading(const GOGraphicState& state, QPDFObjectHandle shading, const std::string& resourceName)
    : GOElement(state), fShading(shading), fName(resourceName) {}

int GOShading::GetShadingType() const {
    auto d = fShading.isStream() ? fShading.getDict() : fShading;
    // Shading types 4 to 7 are streams and the others plain dictionaries, hence the choice above.
    // 0 is no valid type and means the entry is missing or no integer.
    auto t = d.getKey("/ShadingType");
    return t.isInteger() ? int(t.getIntValue()) : 0;
}

GRect GOShading::ComputeContentBox(bool& empty) const {
    // sh paints the whole clip; a shading's own /BBox narrows it.
    GRect box;
    const bool clipped = GetClipBox(box);
    auto d = fShading.isStream() ? fShading.getDict() : fShading;
    auto b = d.getKey("/BBox");
    if (b.isArray() && b.getArrayNItems() == 4) {
        // The /BBox is in the shading's space and must go through the matrix before it meets the
        // clip. With an identity matrix, a clip of 0 0 100 100 and a /BBox of 50 50 200 200 give
        // 50 50 100 100.
        GRect own = GetMatrix().Transform(
            GRect(Num(b.getArrayItem(0)), Num(b.getArrayItem(1)), Num(b.getArrayItem(2)), Num(b.getArrayItem(3))));
        box = clipped ? box.Intersection(own) : own;
        empty = false;
        return box;
    }
    // With neither a clip nor a /BBox nothing bounds the shading, so it is reported as having no
    // box.
    empty = !clipped;
    return box;
}
