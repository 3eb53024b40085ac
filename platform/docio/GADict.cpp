/*
 * Gives typed access to a PDF dictionary held as a qpdf handle. Reads go through Get, which
 * answers a missing key with the PDF null; GetTyped then checks the type and converts, and the
 * getters with defaults build on that. Writes go through Put, which checks the value before
 * storing it, or through Remove, and both mark the document dirty. On a dictionary that wraps
 * nothing, reads find nothing, Remove does nothing and Put throws.
 */
#include "GADict.h"

#include <qpdf/QPDF.hh>

#include "GAArray.h"
#include "GADocioErrors.h"
#include "GAStream.h"
#include "GAString.h"

GADict::GADict(const GADoc& doc, GAPersistenceType type) : GAPersistentObject(doc, QPDFObjectHandle::newDictionary()) {
    ApplyPersistence(type);
}

GADict::GADict(const GAObject& obj) : GAPersistentObject(obj) {
    // From here on the handle is the stream's dictionary and no longer the stream, so edits reach
    // the stream's entries but not its data.
    if (IsStream()) {
        fHandle = GADocioGuard([&] { return fHandle.getDict(); });
        return;
    }
    RequireType(kGADict);
}

bool GADict::Has(const GAKey& key) const {
    // qpdf's hasKey reports a key whose value is null as absent, which agrees with Get.
    return IsValid() && GADocioGuard([&] { return fHandle.hasKey(key.GetPDFKey()); });
}

GAObject GADict::Get(const GAKey& key) const {
    if (!IsValid()) return GAObject::Null();
    return GADocioGuard([&] { return GAObject(fDoc, fHandle.getKey(key.GetPDFKey())); });
}

std::vector<GName> GADict::GetKeys() const {
    std::vector<GName> keys;
    if (!IsValid()) return keys;
    GADocioGuard([&] {
        // qpdf keeps the slash in its keys: "/Type" becomes "Type".
        for (const auto& k : fHandle.getKeys()) keys.emplace_back(k.substr(1));
        return 0;
    });
    return keys;
}

size_t GADict::GetSize() const {
    if (!IsValid()) return 0;
    return GADocioGuard([&] { return fHandle.getKeys().size(); });
}

namespace {
// Reads the entry when `test` accepts it; otherwise leaves out unchanged.
template <typename T, typename Test, typename Read>
bool GetTyped(const GADict& dict, const GAKey& key, T& out, Test test, Read read) {
    GAObject v = dict.Get(key);
    // `test` is a pointer to a GAObject member, called on the value just read. A missing key needs
    // no check of its own, as the null fails the type test.
    if (!(v.*test)()) return false;
    out = read(v);
    return true;
}
}  // namespace

bool GADict::GetBoolean(const GAKey& key, bool& out) const {
    return GetTyped(*this, key, out, &GAObject::IsBoolean, [](const GAObject& v) { return v.GetBoolean(); });
}

bool GADict::GetInteger(const GAKey& key, long& out) const {
    return GetTyped(*this, key, out, &GAObject::IsInteger, [](const GAObject& v) { return v.GetInteger(); });
}

bool GADict::GetReal(const GAKey& key, double& out) const {
    // Tests IsNumber and not a real alone, so an entry 12 reads as 12.0.
    return GetTyped(*this, key, out, &GAObject::IsNumber, [](const GAObject& v) { return v.GetReal(); });
}

bool GADict::GetName(const GAKey& key, GName& out) const {
    return GetTyped(*this, key, out, &GAObject::IsName, [](const GAObject& v) { return v.GetName(); });
}

bool GADict::GetStringBytes(const GAKey& key, GBuffer& out) const {
    return GetTyped(*this, key, out, &GAObject::IsString, [](const GAObject& v) { return v.GetStringBytes(); });
}

bool GADict::GetText(const GAKey& key, GString& out) const {
    return GetTyped(*this, key, out, &GAObject::IsString, [](const GAObject& v) { return v.GetText(); });
}

bool GADict::GetDict(const GAKey& key, GADict& out) const {
    return GetTyped(*this, key, out, &GAObject::IsDict, [](const GAObject& v) { return GADict(v); });
}

bool GADict::GetArray(const GAKey& key, GAArray& out) const {
    return GetTyped(*this, key, out, &GAObject::IsArray, [](const GAObject& v) { return GAArray(v); });
}

bool GADict::GetStream(const GAKey& key, GAStream& out) const {
    return GetTyped(*this, key, out, &GAObject::IsStream, [](const GAObject& v) { return GAStream(v); });
}

bool GADict::GetBooleanValue(const GAKey& key, bool defaultValue) const {
    // The parameter serves as the output: the getter overwrites it only on success, so a missing
    // key or another type leaves the default to be returned.
    GetBoolean(key, defaultValue);
    return defaultValue;
}

long GADict::GetIntegerValue(const GAKey& key, long defaultValue) const {
    GetInteger(key, defaultValue);
    return defaultValue;
}

double GADict::GetRealValue(const GAKey& key, double defaultValue) const {
    GetReal(key, defaultValue);
    return defaultValue;
}

GName GADict::GetNameValue(const GAKey& key) const {
    GName n;
    GetName(key, n);
    return n;
}

GString GADict::GetTextValue(const GAKey& key) const {
    GString t;
    GetText(key, t);
    return t;
}

// Lookups can be chained without checks: if /A is missing, GetDictValue("A").GetIntegerValue("B",
// 7) reads from an invalid dictionary and gives 7.
GADict GADict::GetDictValue(const GAKey& key) const {
    GADict d;
    GetDict(key, d);
    return d;
}

std::vector<double> GADict::GetRealsValue(const GAKey& key) const {
    std::vector<double> v;
    GAArray a;
    // Whatever GetReals leaves in v is returned, so the empty result for an array with a
    // non-number depends on GetReals.
    if (GetArray(key, a)) a.GetReals(v);
    return v;
}

void GADict::Put(const GAKey& key, const GAObject& value) {
    if (!IsValid()) throw GException(kGAErrObject, {GString("a dictionary that wraps nothing cannot be changed")});
    if (!value.IsValid())
        throw GException(kGAErrObject, {GString("an invalid object cannot be put into a dictionary")});
    // An object number means something only within its own document, so an object of another one
    // has to be cloned into this document first.
    RequireSameDocument(value);
    GADocioGuard([&] {
        // isNull looks through references, so a reference to a null object removes the key too.
        if (value.GetHandle().isNull())
            fHandle.removeKey(key.GetPDFKey());
        else
            fHandle.replaceKey(key.GetPDFKey(), value.GetHandle());
        return 0;
    });
    MarkDirty();
}

void GADict::PutBoolean(const GAKey& key, bool value) {
    Put(key, GABoolean(value));
}

void GADict::PutInteger(const GAKey& key, long value) {
    Put(key, GANumber(value));
}

void GADict::PutReal(const GAKey& key, double value) {
    Put(key, GANumber(value));
}

void GADict::PutName(const GAKey& key, const GName& value) {
    Put(key, GAName(value));
}

// The type of `value` picks the GAString constructor: a GBuffer here for raw bytes, a GString in
// PutText for encoded text.
void GADict::PutStringBytes(const GAKey& key, const GBuffer& value) {
    Put(key, GAString(value));
}

void GADict::PutText(const GAKey& key, const GString& value) {
    Put(key, GAString(value));
}

// Unlike Put, this ignores an invalid dictionary. The document becomes dirty even when the key was
// not there.
void GADict::Remove(const GAKey& key) {
    if (!IsValid()) return;
    GADocioGuard([&] {
        fHandle.removeKey(key.GetPDFKey());
        return 0;
    });
    MarkDirty();
}

bool GADict::IsOfType(const GName& type) const {
    // The stored name is compared as the library keeps it ("/" and the name), without making
    // a name of it.
    const GAObject value = Get("Type");
    if (!value.IsName()) return false;
    const std::string stored = value.GetHandle().getName();
    // Comparing from position 1 skips the slash: "/Page" matches Page, while "/Pages" does not.
    // The empty case is handled apart because compare throws when the position lies past the end.
    return stored.empty() ? type.IsEmpty() : stored.compare(1, std::string::npos, type.Str()) == 0;
}
