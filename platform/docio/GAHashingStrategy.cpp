/*
 * Hashes and compares PDF objects by content, walking arrays, dictionaries and stream data through
 * references. Equal compares the two hashes first and runs the full comparison of EqualOf when
 * they agree, so whatever EqualOf counts as the same has to get the same hash from HashOf. HashOf
 * asks Lookup before it walks an indirect object and hands its result to Remember, through which
 * the caching subclass keeps a bounded map and a queue of its keys.
 */
#include "GAHashingStrategy.h"

#include <set>

#include <qpdf/QPDF.hh>

#include "GADocioErrors.h"

namespace {
// Bounds the recursion of HashOf and EqualOf, so that references leading back to an object above
// them come to an end.
constexpr int kMaxHashDepth = 64;

uint64_t Mix(uint64_t h, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return h;
}

uint64_t Mix(uint64_t h, const std::string& s) {
    return Mix(h, s.data(), s.size());
}
}  // namespace

uint64_t GAHashingStrategy::Hash(const GAObject& object) {
    // An invalid object hashes to 0, in keeping with Equal, which holds two invalid objects to be
    // the same.
    if (!object.IsValid()) return 0;
    return GADocioGuard([&] { return HashOf(object.GetHandle(), 0); });
}

bool GAHashingStrategy::Equal(const GAObject& a, const GAObject& b) {
    if (!a.IsValid() || !b.IsValid()) return a.IsValid() == b.IsValid();
    if (a.IsEqual(b)) return true;
    return GADocioGuard([&] {
        // Different hashes settle the matter without a full walk. Equal ones prove nothing, as two
        // contents can share a hash, so EqualOf decides.
        return HashOf(a.GetHandle(), 0) == HashOf(b.GetHandle(), 0) && EqualOf(a.GetHandle(), b.GetHandle(), 0);
    });
}

uint64_t GAHashingStrategy::HashOf(QPDFObjectHandle h, int depth) {
    uint64_t cached = 0;
    if (h.isIndirect() && Lookup(h, cached)) return cached;
    uint64_t hash = 1469598103934665603ULL;
    const int type = static_cast<int>(h.getTypeCode());
    hash = Mix(hash, &type, sizeof type);
    if (depth > kMaxHashDepth) return hash;  // deep structures hash by their top levels only
    if (h.isArray()) {
        for (auto& item : h.aitems()) {
            const uint64_t sub = HashOf(item, depth + 1);
            hash = Mix(hash, &sub, sizeof sub);
        }
    } else if (h.isDictionary() || h.isStream()) {
        QPDFObjectHandle dict = h.isStream() ? h.getDict() : h;
        for (auto& item : dict.ditems()) {
            // Left out here and in EqualOf: the stream bytes are counted themselves, and the entry
            // may be direct in one stream and a reference in another.
            if (h.isStream() && item.first == "/Length") continue;
            hash = Mix(hash, item.first);
            const uint64_t sub = HashOf(item.second, depth + 1);
            hash = Mix(hash, &sub, sizeof sub);
        }
        if (h.isStream()) {
            auto raw = h.getRawStreamData();
            hash = Mix(hash, raw->getBuffer(), raw->getSize());
        }
    } else {
        // Writes the value itself, where a plain unparse of an indirect object would give its
        // reference.
        hash = Mix(hash, h.unparseResolved());
    }
    if (h.isIndirect()) Remember(h, hash);
    return hash;
}

bool GAHashingStrategy::EqualOf(QPDFObjectHandle a, QPDFObjectHandle b, int depth) {
    if (a.isIndirect() && b.isIndirect() && a.getObjGen() == b.getObjGen() && a.getOwningQPDF() == b.getOwningQPDF())
        return true;
    if (a.getTypeCode() != b.getTypeCode()) return false;
    if (depth > kMaxHashDepth) return false;  // too deep to tell: not the same
    if (a.isArray()) {
        if (a.getArrayNItems() != b.getArrayNItems()) return false;
        for (int i = 0; i < a.getArrayNItems(); ++i)
            if (!EqualOf(a.getArrayItem(i), b.getArrayItem(i), depth + 1)) return false;
        return true;
    }
    if (a.isDictionary() || a.isStream()) {
        QPDFObjectHandle da = a.isStream() ? a.getDict() : a, db = b.isStream() ? b.getDict() : b;
        std::set<std::string> keys = da.getKeys(), other = db.getKeys();
        if (a.isStream()) {
            keys.erase("/Length");
            other.erase("/Length");
        }
        if (keys != other) return false;
        for (const std::string& k : keys)
            if (!EqualOf(da.getKey(k), db.getKey(k), depth + 1)) return false;
        if (a.isStream()) {
            auto ra = a.getRawStreamData(), rb = b.getRawStreamData();
            return ra->getSize() == rb->getSize() &&
                   std::equal(ra->getBuffer(), ra->getBuffer() + ra->getSize(), rb->getBuffer());
        }
        return true;
    }
    return a.unparseResolved() == b.unparseResolved();
}

bool GACachingHashingStrategy::Lookup(const QPDFObjectHandle& h, uint64_t& hash) {
    auto it = fHashes.find(Key(QPDFObjectHandle(h).getOwningQPDF(), QPDFObjectHandle(h).getObjGen()));
    if (it == fHashes.end()) return false;
    hash = it->second;
    return true;
}

void GACachingHashingStrategy::Remember(const QPDFObjectHandle& h, uint64_t hash) {
    if (fSize == 0) return;
    const Key key(QPDFObjectHandle(h).getOwningQPDF(), QPDFObjectHandle(h).getObjGen());
    // The insertion fails for a key already present, which keeps fOrder at one entry per key of
    // fHashes. Eviction goes by age, not by use: with fSize 100, the 101st object pushes out the
    // first.
    if (fHashes.emplace(key, hash).second) {
        fOrder.push_back(key);
        if (fOrder.size() > fSize) {
            fHashes.erase(fOrder.front());
            fOrder.pop_front();
        }
    }
}
