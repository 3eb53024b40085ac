/*
 * Selects content objects and annotations by the names of the layers they belong to. Both kinds
 * end in the same test of an optional-content dictionary, which goes down through membership
 * dictionaries to the groups and compares each group's name with the wanted text.
 */
#include "GOVSelectContentsByLayerName.h"

#include <algorithm>
#include <cctype>

#include "GOAnnotation.h"
#include "GOContent.h"

namespace {
std::string Lower(std::string text) {
    // The character is taken as unsigned because tolower is undefined for negative values, which
    // the bytes of non-ASCII UTF-8 text can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
}  // namespace

GOVSelectContentsByLayerName::GOVSelectContentsByLayerName(const GString& name, bool wholeName, bool startsWith,
                                                           bool ignoreCase, bool contentOnly)
    : GOVDefaultSelect(0),
      fName(name),
      fWholeName(wholeName),
      fStartsWith(startsWith),
      fIgnoreCase(ignoreCase),
      fContentOnly(contentOnly) {}

bool GOVSelectContentsByLayerName::NameMatches(const std::string& name) const {
    std::string wanted = fName.GetUTF8();
    std::string actual = name;
    if (fIgnoreCase) {
        wanted = Lower(wanted);
        actual = Lower(actual);
    }
    if (fWholeName && actual == wanted) return true;
    // With startsWith, "Lay" matches "Layer 1". A name shorter than the wanted text compares
    // unequal, so it needs no length check.
    return fStartsWith && actual.compare(0, wanted.size(), wanted) == 0;
}

bool GOVSelectContentsByLayerName::MatchesOptionalContent(QPDFObjectHandle oc) const {
    if (!oc.isDictionary()) return false;
    QPDFObjectHandle type = oc.getKey("/Type");
    // A membership dictionary matches as soon as one of its groups does; its visibility policy
    // plays no part. Its /OCGs may be a single group or an array.
    if (type.isName() && type.getName() == "/OCMD") {
        QPDFObjectHandle groups = oc.getKey("/OCGs");
        if (groups.isDictionary()) return MatchesOptionalContent(groups);
        if (groups.isArray())
            for (auto& group : groups.aitems())
                if (MatchesOptionalContent(group)) return true;
        return false;
    }
    QPDFObjectHandle name = oc.getKey("/Name");
    return name.isString() && NameMatches(name.getUTF8Value());
}

bool GOVSelectContentsByLayerName::Select(GOContentObject& object) {
    for (const QPDFObjectHandle& oc : object.GetOptionalContent())
        if (MatchesOptionalContent(oc)) return true;
    return false;
}

bool GOVSelectContentsByLayerName::Select(GOAnnotation& annotation) {
    return MatchesOptionalContent(annotation.GetDict().Get("OC").GetHandle());
}
