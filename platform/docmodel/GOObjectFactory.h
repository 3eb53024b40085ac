#pragma once
#include <memory>

#include "GADict.h"
#include "GBuffer.h"
#include "GEncoding.h"
#include "GOAnnotation.h"
#include "GOBookmark.h"
#include <vector>

class GOFontResource;
class GOColorSpaceResource;

// Makes object-model objects from PDF objects and new objects for documents. One
// process-wide instance (GetInstance); the factory methods are static as well, so both
// GOObjectFactory::CreateAnnotation(d) and GetInstance()->CreateAnnotation(d) work.
// Each object family implements its factory methods in its own source file.
class GOObjectFactory {
public:
    static GOObjectFactory* GetInstance();

    // The annotation class of the dictionary's /Subtype (GOAnnotLink for links).
    // Raises kGOErrBadAnnotation when the object is no dictionary.
    static std::unique_ptr<GOAnnotation> CreateAnnotation(const GADict& dict);
    // A new outline item with the title (not yet in the outline).
    static GOBookmark GetBookmark(const GADoc& doc, const GString& title);

    // A standard font (one of the 14 or an alternative name) in the document, with the given
    // encoding (nullptr keeps the font's own). Throws GException for other names.
    static std::shared_ptr<GOFontResource> CreateBase14Font(const GString& name, const GEncoding* encoding,
                                                            const GADoc& doc);
    // An installed font in the document; embedType 1 embeds the program, 0 does not. The
    // style, the list of alternatives, the composite flag and the options keep the call
    // form of the callers: the style, when not empty, is appended to the name ("Arial"
    // + "Bold"); a font not found by name is looked for under the alternatives in order.
    static std::shared_ptr<GOFontResource> CreateSystemFont(const GString& name, const GADoc& doc, long embedType = 1,
                                                            const GString& style = GString(),
                                                            const std::vector<GString>* alternatives = nullptr,
                                                            bool composite = false, long options = 0);

    // The device spaces (shared by every document; they need no PDF object of their own).
    static std::shared_ptr<GOColorSpaceResource> GetDeviceGraySpace();
    static std::shared_ptr<GOColorSpaceResource> GetDeviceRGBSpace();
    static std::shared_ptr<GOColorSpaceResource> GetDeviceCMYKSpace();
    // A Separation space over DeviceCMYK whose full tint is the CMYK colour, kept as an
    // indirect object of the document. The colorant name is taken as UTF-8 bytes.
    static std::shared_ptr<GOColorSpaceResource> CreateSeparationSpace(const GADoc& doc, const GBuffer& colorant,
                                                                       double c, double m, double y, double k);
};
