#pragma once
#include <memory>

#include "GADict.h"
#include "GOAnnotation.h"
#include "GOBookmark.h"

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
};
