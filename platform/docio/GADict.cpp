#include "GADict.h"

#include <qpdf/QPDF.hh>

#include "GAArray.h"
#include "GADocioErrors.h"
#include "GAStream.h"
#include "GAString.h"

GADict::GADict(const GADoc& doc, GAPersistenceType type)
    : GAPersistentObject(doc, QPDFObjectHandle::newDictionary())
{
    ApplyPersistence(type);
}

GADict::GADict(const GAObject& obj) : GAPersistentObject(obj)
{
    if (IsStream()) {
        fHandle = GADocioGuard([&] { return fHandle.getDict(); });
        return;
    }
    RequireType(kGADict);
}

bool GADict::Has(const GAKey& key) const
{
    return IsValid() && GADocioGuard([&] { return fHandle.hasKey(key.GetPDFKey()); });
}

GAObject GADict::Get(const GAKey& key) const
{
    if (!IsValid()) return GAObject::Null();
    return GADocioGuard([&] { return GAObject(fDoc, fHandle.getKey(key.GetPDFKey())); });
}

std::vector<GName> GADict::GetKeys() const
{
    std::vector<GName> keys;
    if (!IsValid()) return keys;
    GADocioGuard([&] {
        for (const auto& k : fHandle.getKeys()) keys.emplace_back(k.substr(1));
        return 0;
    });
    return keys;
}

size_t GADict::GetSize() const
{
    if (!IsValid()) return 0;
    return GADocioGuard([&] { return fHandle.getKeys().size(); });
}

bool GADict::GetBoolean(const GAKey& key, bool& out) const
{
    GAObject v = Get(key);
    if (!v.IsBoolean()) return false;
    out = v.GetBoolean();
    return true;
}

bool GADict::GetInteger(const GAKey& key, long& out) const
{
    GAObject v = Get(key);
    if (!v.IsInteger()) return false;
    out = v.GetInteger();
    return true;
}

bool GADict::GetReal(const GAKey& key, double& out) const
{
    GAObject v = Get(key);
    if (!v.IsNumber()) return false;
    out = v.GetReal();
    return true;
}

bool GADict::GetName(const GAKey& key, GName& out) const
{
    GAObject v = Get(key);
    if (!v.IsName()) return false;
    out = v.GetName();
    return true;
}

bool GADict::GetStringBytes(const GAKey& key, GBuffer& out) const
{
    GAObject v = Get(key);
    if (!v.IsString()) return false;
    out = v.GetStringBytes();
    return true;
}

bool GADict::GetText(const GAKey& key, GString& out) const
{
    GAObject v = Get(key);
    if (!v.IsString()) return false;
    out = v.GetText();
    return true;
}

bool GADict::GetDict(const GAKey& key, GADict& out) const
{
    GAObject v = Get(key);
    if (!v.IsDict()) return false;
    out = GADict(v);
    return true;
}

bool GADict::GetArray(const GAKey& key, GAArray& out) const
{
    GAObject v = Get(key);
    if (!v.IsArray()) return false;
    out = GAArray(v);
    return true;
}

bool GADict::GetStream(const GAKey& key, GAStream& out) const
{
    GAObject v = Get(key);
    if (!v.IsStream()) return false;
    out = GAStream(v);
    return true;
}

void GADict::Put(const GAKey& key, const GAObject& value)
{
    if (!IsValid()) throw GException(kGAErrObject, {GString("a dictionary that wraps nothing cannot be changed")});
    if (!value.IsValid()) throw GException(kGAErrObject, {GString("an invalid object cannot be put into a dictionary")});
    GADocioGuard([&] {
        if (value.GetHandle().isNull()) fHandle.removeKey(key.GetPDFKey());
        else fHandle.replaceKey(key.GetPDFKey(), value.GetHandle());
        return 0;
    });
    MarkDirty();
}

void GADict::PutBoolean(const GAKey& key, bool value)
{
    Put(key, GABoolean(value));
}

void GADict::PutInteger(const GAKey& key, long value)
{
    Put(key, GANumber(value));
}

void GADict::PutReal(const GAKey& key, double value)
{
    Put(key, GANumber(value));
}

void GADict::PutName(const GAKey& key, const GName& value)
{
    Put(key, GAName(value));
}

void GADict::PutStringBytes(const GAKey& key, const GBuffer& value)
{
    Put(key, GAString(value));
}

void GADict::PutText(const GAKey& key, const GString& value)
{
    Put(key, GAString(value));
}

void GADict::Remove(const GAKey& key)
{
    if (!IsValid()) return;
    GADocioGuard([&] {
        fHandle.removeKey(key.GetPDFKey());
        return 0;
    });
    MarkDirty();
}

bool GADict::IsOfType(const GName& type) const
{
    GName t;
    return GetName("Type", t) && t == type;
}
