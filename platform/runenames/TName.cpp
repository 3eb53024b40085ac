/*
 * Replaces name references in texts, paths and URLs by the values kept in fNames. The Resolve
 * overloads choose which form of the input is searched, and the work ends in Substitute, which
 * makes one pass and treats every value as its ValueUse says. Add and SetValue update an existing
 * record instead of appending a second one, so Find, a linear search, has at most one match. The
 * description getters go through Require, which throws for an unknown name.
 */
#include "TName.h"

QX_DEFINE_CLASS(TN_EResolveException, QX_EException)

namespace {
bool gInitialized = false;

// The Runename of a reference "<Name/>" starting at text[pos] ('<'); false when the text
// there is no reference.
bool ReadReference(const std::u16string& text, size_t pos, std::u16string& name, size_t& end) {
    // For a reference to the name Job starting at 0, close is 4, the name is the 3 characters from
    // 1, and end is 6.
    size_t close = text.find(u"/>", pos + 1);
    if (close == std::u16string::npos || close == pos + 1) return false;
    std::u16string inner = text.substr(pos + 1, close - pos - 1);
    // A bracket inside means that this '<' is plain text; the caller then moves on by one
    // character, so a reference starting further on is still found.
    if (inner.find_first_of(u"<>") != std::u16string::npos) return false;
    name = inner;
    end = close + 2;
    return true;
}

// A Runename's value made one component of a path.
std::u16string PathComponent(const std::u16string& value) {
    // Only a value that is dots and nothing else needs this: "../x" becomes ".._x" below, which is
    // an ordinary name.
    if (value == u".") return u"_";
    if (value == u"..") return u"__";
    std::u16string out = value;
    for (char16_t& c : out)
        if (c == u'/' || c == u'\\' || c == u'\0') c = u'_';
    return out;
}
}  // namespace

void TName::Add(const TN_TNameInfo& info) {
    for (TN_TNameInfo& n : fNames) {
        if (n.name == info.name) {
            // Overwriting in place keeps the name's position in the list that GetTNames returns.
            n = info;
            return;
        }
    }
    fNames.push_back(info);
}

void TName::SetValue(const QX_TString& name, const QX_TString& value) {
    for (TN_TNameInfo& n : fNames) {
        if (n.name == name) {
            n.value = value;
            // Set for an empty value too, so that its reference resolves to nothing instead of
            // throwing.
            n.hasValue = true;
            return;
        }
    }
    TN_TNameInfo info;
    info.name = name;
    info.value = value;
    info.hasValue = true;
    fNames.push_back(info);
}

// The pointer leads into fNames, so a later Add or SetValue that appends a record can invalidate
// it.
const TN_TNameInfo* TName::Find(const QX_TString& name) const {
    for (const TN_TNameInfo& n : fNames)
        if (n.name == name) return &n;
    return nullptr;
}

const TN_TNameInfo& TName::Require(const QX_TString& name) const {
    const TN_TNameInfo* info = Find(name);
    if (!info) QX_THROW(QX_ENoSuchKey(name));
    return *info;
}

QX_TList TName::GetTNames() const {
    QX_TList list;
    for (const TN_TNameInfo& n : fNames) list.Append(QX_TAny(n.name));
    return list;
}

void TName::Resolve(const QX_TString& text, QX_TString& result) const {
    Substitute(text, result, ValueUse::kText);
}

void TName::Substitute(const QX_TString& text, QX_TString& result, ValueUse use) const {
    const std::u16string& in = text.Get16Bit();
    std::u16string out;
    size_t pos = 0;
    while (pos < in.size()) {
        size_t lt = in.find(u'<', pos);
        if (lt == std::u16string::npos) {
            out.append(in, pos, std::u16string::npos);
            break;
        }
        out.append(in, pos, lt - pos);
        std::u16string name;
        size_t end = 0;
        if (!ReadReference(in, lt, name, end)) {
            out.push_back(u'<');
            pos = lt + 1;
            continue;
        }
        const TN_TNameInfo* info = Find(QX_TString(name));
        if (!info) QX_THROW(TN_EResolveException(QX_TString("Unknown Runename"), QX_TAny(QX_TString(name))));
        if (!info->hasValue)
            QX_THROW(
                TN_EResolveException(QX_TString("The Runename has no value in this job"), QX_TAny(QX_TString(name))));
        if (use == ValueUse::kText) {
            out += info->value.Get16Bit();
        } else {
            // Separators are replaced before the encoding, because EncodePathText keeps '/'.
            const std::u16string component = PathComponent(info->value.Get16Bit());
            if (use == ValueUse::kPathComponent)
                out += component;
            else
                out += QX_TString(QX_TURL::EncodePathText(QX_TString(component).Get8Bit())).Get16Bit();
        }
        // The scan goes on behind the reference in the input, so a reference inside a value is
        // copied as text and cannot recurse.
        pos = end;
    }
    // Assigned only at the end, so an exception leaves result as it was, and text and result may
    // be the same object.
    result = QX_TString(out);
}

void TName::Resolve(const QX_TString& text, QX_TURL& result) const {
    // Whether the text is a URL or a path is decided by the text as written, never by
    // what a value brings.
    if (QX_TURL::IsURLText(text)) {
        Resolve(QX_TURL(text), result);
        return;
    }
    QX_TString path;
    Substitute(text, path, ValueUse::kPathComponent);
    result = path.IsEmpty() ? QX_TURL() : QX_TURL::FromPath(path.Get8Bit());
}

void TName::Resolve(const QX_TURL& url, QX_TURL& result) const {
    if (url.IsLocalFile()) {
        QX_TString path;
        // The search runs on the decoded path, so a reference whose brackets are percent-encoded
        // in the URL is found too.
        Substitute(url.GetPath(), path, ValueUse::kPathComponent);
        result = QX_TURL::FromPath(path.Get8Bit());
        return;
    }
    QX_TString text;
    Substitute(url.GetText(), text, ValueUse::kURLComponent);
    result = QX_TURL(text);
}

QX_TString TName::GetLocalizationFile(const QX_TString& name) const {
    const TN_TNameInfo& info = Require(name);
    return info.localizationFile.IsEmpty() ? fDefaultLocalizationFile : info.localizationFile;
}

QX_TString TName::GetUserInfo(const QX_TString& name) const {
    return Require(name).userInfo;
}

QX_TString TName::GetUserDescription(const QX_TString& name) const {
    return Require(name).userDescription;
}

QX_TString TName::GetLocalization(const QX_TString& name) const {
    return Require(name).localizationKey;
}

QX_TString TName::GetDescription(const QX_TString& name) const {
    return Require(name).descriptionKey;
}

bool __QX_INITIALIZATION_FUNCTION_runenames__() {
    TN_EResolveException::QX_ClassObject()->SetRegistered();
    gInitialized = true;
    return true;
}

bool TN_IsInitialized() {
    return gInitialized;
}
