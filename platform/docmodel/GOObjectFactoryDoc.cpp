#include "GOObjectFactory.h"
#include "GODocErrors.h"

GOObjectFactory* GOObjectFactory::GetInstance()
{
    static GOObjectFactory instance;
    return &instance;
}

std::unique_ptr<GOAnnotation> GOObjectFactory::CreateAnnotation(const GADict& dict)
{
    if (!dict.IsValid()) throw GException(kGOErrBadAnnotation, {GString("no annotation dictionary")});
    GName subtype;
    dict.GetName("Subtype", subtype);
    if (subtype == "Link") return std::make_unique<GOAnnotLink>(dict);
    return std::make_unique<GOAnnotation>(dict);
}

GOBookmark GOObjectFactory::GetBookmark(const GADoc& doc, const GString& title)
{
    return GOBookmark(doc, title);
}
