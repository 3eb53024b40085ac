#include "GOVSelectType.h"

#include "GAArray.h"
#include "GOContent.h"
#include "GOVSelectOperators.h"
#include "GOVisitorSettings.h"

namespace {
const GOObjectType kContentTypes = GOContentObject::GetClassType();
}

GOVSelectType::GOVSelectType(const GOObjectType& types) : GOVDefaultSelect(kGOVActionSelectType), fTypes(types) {}

bool GOVSelectType::WantsContent() const {
    return fTypes.Intersects(kContentTypes);
}

bool GOVSelectType::WantsAnnotations() const {
    return fTypes.Intersects(GOClassBits::Type(GOClassBits::kAnnotation));
}

bool GOVSelectType::Select(GODocument&) {
    return fTypes.Intersects(GOClassBits::Type(GOClassBits::kDocument));
}

bool GOVSelectType::Select(GOPage&) {
    // The page's content is no object of the scope's numbering: asking for page contents
    // selects the page that holds its content.
    return fTypes.Intersects(GOClassBits::Type(GOClassBits::kPage | GOClassBits::kPageContent));
}

bool GOVSelectType::Select(GOAnnotation&) {
    return fTypes.Intersects(GOClassBits::Type(GOClassBits::kAnnotation));
}

bool GOVSelectType::Select(GOContentObject& object) {
    const GOObjectType type = object.GetObjectType();
    // Subpaths are parts of their path, not objects of their own: asking for them selects
    // the paths they belong to.
    if (fTypes.Intersects(GOClassBits::Type(GOClassBits::kSubPath)) &&
        type.Intersects(GOClassBits::Type(GOClassBits::kPath)))
        return true;
    return fTypes.Intersects(type);
}

void GOVSelectType::SaveSelf(GOVisitorSettings& settings) const {
    GAArray words(settings.GetDoc());
    for (int i = 0; i < 3; ++i) words.AppendInteger(long(fTypes.GetWord(i)));
    settings.GetDict().Put(1, words);
}

void GOVSelectType::LoadSelf(const GOVisitorSettings& settings) {
    GAArray words;
    if (!settings.GetDict().GetArray(1, words) || words.GetSize() != 3) return;
    long w[3] = {0, 0, 0};
    for (size_t i = 0; i < 3; ++i) words.GetInteger(i, w[i]);
    fTypes = GOObjectType(uint32_t(w[0]), uint32_t(w[1]), uint32_t(w[2]));
}
