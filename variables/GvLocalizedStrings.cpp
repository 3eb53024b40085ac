/*
 * Keeps texts by language tag and picks the closest one by score. Setting and reading both go
 * through SetLocalizedText, which normalises the tag and replaces an entry with the same tag, so
 * these paths do not add a tag twice. Lookup normalises the wanted language too, then scores the
 * entries. ChooseLocalizedElementText does a similar choice directly on XML elements, without
 * building a list, and has a scale of its own.
 */
#include "GvLocalizedStrings.h"

#include "GStringPool.h"
#include "GlxTreeSupport.h"

namespace {
struct Tag {
    GString language;  // lower case
    GString region;    // upper case
};

// "en-us" gives "en" and "US"; a tag without a dash, such as "de", gives an empty region. Fixing
// the case here lets Score compare with plain equality.
Tag SplitTag(const GString& tag) {
    Tag out;
    long dash = tag.Find(u'-');
    if (dash < 0) {
        out.language = tag;
    } else {
        out.language = tag.SubString(0, static_cast<size_t>(dash));
        out.region = tag.SubString(static_cast<size_t>(dash) + 1);
    }
    out.language.ToLower();
    out.region.ToUpper();
    return out;
}

// For wanted "de-AT": "de-AT" scores 8, "de" 7, "de-CH" 6, a text without language 5, "en-US" 4,
// "en" 3, "en-GB" 2 and "fr" 1.
int Score(const Tag& wanted, const Tag& entry) {
    if (!entry.language.IsEmpty() && entry.language == wanted.language) {
        if (entry.region == wanted.region) return 8;
        if (entry.region.IsEmpty()) return 7;
        return 6;
    }
    if (entry.language.IsEmpty()) return 5;
    if (entry.language == GString("en")) {
        if (entry.region == GString("US")) return 4;
        if (entry.region.IsEmpty()) return 3;
        return 2;
    }
    return 1;
}

const xmlChar* X(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}
}  // namespace

GString NormalizeLanguageTag(const GString& language) {
    return GString(GStringPoolSupport::ToIETF(language.GetBuffer()).Str());
}

GString GetCurrentLanguageTag() {
    return NormalizeLanguageTag(GString(GStringPool::GetInstance().GetLanguage().Str()));
}

GString GvLocalizedStrings::GetText() const {
    return GetTextForLanguage(GetCurrentLanguageTag());
}

GString GvLocalizedStrings::GetTextForLanguage(const GString& language) const {
    const Tag wanted = SplitTag(NormalizeLanguageTag(language));
    int best = 0;
    const Entry* chosen = nullptr;
    for (const Entry& e : fEntries) {
        int score = Score(wanted, SplitTag(e.language));
        // The strict comparison keeps the earlier entry on a tie. As Score gives at least 1, a
        // list with entries yields one of them.
        if (score > best) {
            best = score;
            chosen = &e;
        }
    }
    return chosen ? chosen->text : GString();
}

void GvLocalizedStrings::SetText(const GString& text) {
    fEntries.clear();
    SetLocalizedText(*this, GetCurrentLanguageTag(), text);
}

void SetLocalizedText(GvLocalizedStrings& list, const GString& language, const GString& text) {
    const GString tag = NormalizeLanguageTag(language);
    for (auto& e : list.fEntries) {
        if (e.language == tag) {
            e.text = text;
            return;
        }
    }
    list.fEntries.push_back(GvLocalizedStrings::Entry{tag, text});
}

void GvLocalizedStrings::ReadElement(const xmlNode* element) {
    SetLocalizedText(*this, GlxTreeSupport::GetAttribute(element, "lang"), GlxTreeSupport::ReadText(element, false));
}

void GvLocalizedStrings::WriteElements(xmlTextWriterPtr writer, const char* elementName) const {
    for (const Entry& e : fEntries) {
        xmlTextWriterStartElement(writer, X(elementName));
        if (!e.language.IsEmpty()) xmlTextWriterWriteAttribute(writer, X("xml:lang"), X(e.language.GetUTF8().c_str()));
        xmlTextWriterWriteString(writer, X(e.text.GetUTF8().c_str()));
        xmlTextWriterEndElement(writer);
    }
}

// Meant to be called for one element after another with the same bestScore and text. The score
// must start below 1, or an element in an unrelated language could not be taken even when it is
// the only one.
void ChooseLocalizedElementText(const xmlNode* element, int& bestScore, GString& text) {
    const std::string current = GStringPool::GetInstance().GetLanguage().Str();
    // The pool's code is split by position, not at a dash: "deDE" gives "de" and "DE", and "de" an
    // empty region.
    GString curLanguage(current.substr(0, 2)), curRegion(current.size() > 2 ? current.substr(2) : "");
    curLanguage.ToLower();
    curRegion.ToUpper();
    const Tag tag = SplitTag(NormalizeLanguageTag(GlxTreeSupport::GetAttribute(element, "lang")));
    int score = 1;
    if (!tag.language.IsEmpty() && tag.language == curLanguage)
        score = tag.region == curRegion ? 6 : 5;
    else if (tag.language.IsEmpty())
        score = 4;
    else if (tag.language == GString("en"))
        score = tag.region == GString("US") ? 3 : 2;
    if (score > bestScore) {
        bestScore = score;
        text = GlxTreeSupport::ReadText(element, false);
    }
}
