/*
 * Stores a dictionary as a vector of key and value pairs searched from the front, which keeps the
 * insertion order, and a sequence as a vector of slots. Both pack as a count followed by their
 * items, and Unpack replaces the old content by reading in that same order. Values go through
 * PutObject and GetObject, so containers can nest to the depth the unpacker allows.
 */
#include "QX_TContainers.h"

#include <unordered_map>

#include "QX_EException.h"

QX_DEFINE_CLASS(QX_TDict, QX_TObject)
QX_DEFINE_CLASS(QX_TList, QX_TObject)
QX_DEFINE_CLASS(QX_TArray, QX_TObject)

const QX_TAny* QX_TDict::Find(const QX_TString& key) const {
    // The result points into the vector, so adding a new key or removing one can leave it
    // dangling.
    for (const Entry& e : fEntries)
        if (e.first == key) return &e.second;
    return nullptr;
}

const QX_TAny& QX_TDict::Get(const QX_TString& key) const {
    const QX_TAny* value = Find(key);
    if (!value) QX_THROW(QX_ENoSuchKey(key));
    return *value;
}

void QX_TDict::Set(const QX_TString& key, const QX_TAny& value) {
    for (Entry& e : fEntries) {
        if (e.first == key) {
            // Replacing in place keeps the position the key got when it was first set.
            e.second = value;
            return;
        }
    }
    fEntries.emplace_back(key, value);
}

bool QX_TDict::Remove(const QX_TString& key) {
    for (auto it = fEntries.begin(); it != fEntries.end(); ++it) {
        if (it->first == key) {
            fEntries.erase(it);
            return true;
        }
    }
    return false;
}

std::string QX_TDict::Print() const {
    std::string out = "{";
    for (size_t i = 0; i < fEntries.size(); ++i) {
        if (i) out += ", ";
        out += fEntries[i].first.Get8Bit() + ": " + fEntries[i].second.Print();
    }
    return out + "}";
}

void QX_TDict::Pack(QX_TPacker& packer) const {
    packer.PutInt32(static_cast<int32_t>(fEntries.size()));
    for (const Entry& e : fEntries) {
        packer.PutBytes(e.first.Get8Bit());
        // An empty slot yields nullptr here, which is packed as an empty value and comes back as
        // an empty slot.
        packer.PutObject(e.second.Get());
    }
}

void QX_TDict::Unpack(QX_TUnpacker& unpacker) {
    fEntries.clear();
    int32_t count = unpacker.GetInt32();
    // Packed data comes from outside (a server's answer): the keys are indexed while they
    // are read, so that a dictionary of many keys costs linear time, not quadratic. A key
    // that comes again replaces the value of its first place, as Set does.
    std::unordered_map<std::u16string, size_t> places;
    for (int32_t i = 0; i < count; ++i) {
        QX_TString key(unpacker.GetBytes());
        QX_TAny value(unpacker.GetObject());
        // The current size is the index a new entry is about to get, so this must run before the
        // entry is added. For the keys a, b, a the map holds a=0 and b=1; the third emplace
        // inserts nothing and its value goes to entry 0.
        auto place = places.emplace(key.Get16Bit(), fEntries.size());
        if (place.second)
            fEntries.emplace_back(std::move(key), std::move(value));
        else
            fEntries[place.first->second].second = std::move(value);
    }
}

const QX_TAny& QX_TSequence::At(size_t index) const {
    if (index >= fItems.size())
        QX_THROW(QX_EException(QX_TString("Index " + std::to_string(index) + " is outside the sequence")));
    return fItems[index];
}

std::string QX_TSequence::Print() const {
    std::string out = "[";
    for (size_t i = 0; i < fItems.size(); ++i) {
        if (i) out += ", ";
        out += fItems[i].Print();
    }
    return out + "]";
}

void QX_TSequence::Pack(QX_TPacker& packer) const {
    packer.PutInt32(static_cast<int32_t>(fItems.size()));
    for (const QX_TAny& v : fItems) packer.PutObject(v.Get());
}

void QX_TSequence::Unpack(QX_TUnpacker& unpacker) {
    fItems.clear();
    int32_t count = unpacker.GetInt32();
    if (count < 0) QX_THROW(QX_EException(QX_TString("Packed data holds a negative count")));
    // Nothing is reserved from the count: a count larger than the data ends in GetObject's error,
    // not in a huge allocation.
    for (int32_t i = 0; i < count; ++i) fItems.emplace_back(unpacker.GetObject());
}
