/*
 * Gives callers one entry point for making annotations, bookmarks, fonts and colour spaces. Most
 * methods pass straight on to the class that does the work; the system font lookup adds a search
 * through several names, and the separation space adds registration in the document. Failures
 * reach the caller as exceptions.
 */
#include "GOObjectFactory.h"
#include "GOColor.h"
#include "GOContentErrors.h"
#include "GODocErrors.h"
#include "GOFontFactory.h"
#include "GOFontResource.h"

#include <qpdf/QPDF.hh>

GOObjectFactory* GOObjectFactory::GetInstance() {
    static GOObjectFactory instance;
    return &instance;
}

std::unique_ptr<GOAnnotation> GOObjectFactory::CreateAnnotation(const GADict& dict) {
    if (!dict.IsValid()) throw GException(kGOErrBadAnnotation, {GString("no annotation dictionary")});
    GName subtype;
    dict.GetName("Subtype", subtype);
    // Any other subtype, or none, gets the general class.
    if (subtype == "Link") return std::make_unique<GOAnnotLink>(dict);
    return std::make_unique<GOAnnotation>(dict);
}

GOBookmark GOObjectFactory::GetBookmark(const GADoc& doc, const GString& title) {
    return GOBookmark(doc, title);
}

std::shared_ptr<GOFontResource> GOObjectFactory::CreateBase14Font(const GString& name, const GEncoding* encoding,
                                                                  const GADoc& doc) {
    return GOFontFactory::CreateBase14Font(name, encoding, doc);
}

std::shared_ptr<GOFontResource> GOObjectFactory::CreateSystemFont(const GString& name, const GADoc& doc, long embedType,
                                                                  const GString& style,
                                                                  const std::vector<GString>* alternatives,
                                                                  bool composite, long /*options*/) {
    // Any value other than 0 embeds the font.
    const int embed = embedType == 0 ? GOFontFactory::eEmbedNone : GOFontFactory::eEmbedFull;
    std::vector<GString> names;
    // With "Arial", "Bold" and the alternative "Helvetica" the names tried are "ArialBold",
    // "Arial" and "Helvetica". The list has at least one name, which the lookup below relies on.
    names.push_back(style.IsEmpty() ? name : GString(name.GetUTF8() + style.GetUTF8()));
    if (!style.IsEmpty()) names.push_back(name);
    if (alternatives) names.insert(names.end(), alternatives->begin(), alternatives->end());
    // Stops before the last name: a failure here only moves the search on.
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        try {
            return GOFontFactory::CreateSystemFont(names[i], doc, embed, composite);
        } catch (const GException&) {
            // not installed under this name: try the next one
        }
    }
    // Outside the try block, so when every name fails the caller gets the exception of the last
    // one.
    return GOFontFactory::CreateSystemFont(names.back(), doc, embed, composite);
}

std::shared_ptr<GOColorSpaceResource> GOObjectFactory::GetDeviceGraySpace() {
    return GOColorSpaceResource::GetDeviceGray();
}
std::shared_ptr<GOColorSpaceResource> GOObjectFactory::GetDeviceRGBSpace() {
    return GOColorSpaceResource::GetDeviceRGB();
}
std::shared_ptr<GOColorSpaceResource> GOObjectFactory::GetDeviceCMYKSpace() {
    return GOColorSpaceResource::GetDeviceCMYK();
}

std::shared_ptr<GOColorSpaceResource> GOObjectFactory::CreateSeparationSpace(const GADoc& doc, const GBuffer& colorant,
                                                                             double c, double m, double y, double k) {
    // Checked before anything is added to the document.
    if (colorant.GetSize() == 0) throw GOContentError(kGOErrBadColorSpace, "empty colorant name");
    auto direct =
        GOColorSpaceResource::CreateSeparation(std::string(colorant.GetData(), colorant.GetSize()), c, m, y, k);
    try {
        // The resource is created again from the indirect object, so that it stands for the object
        // held by the document rather than the direct one.
        QPDFObjectHandle object = doc.GetQPDF().makeIndirectObject(direct->GetObject());
        doc.SetDirty();
        return GOColorSpaceResource::Create(object);
    } catch (...) {
        GRethrowAsGException();
    }
}
