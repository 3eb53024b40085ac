#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <utility>

#include "GAObject.h"

class QPDF;

// Compares PDF objects by content: two objects are equal when they have the same type
// and value, references followed (two separate but identical ICC streams are equal).
// Hash and Equal make it usable as the key comparison of hashed containers.
class GAHashingStrategy {
public:
    virtual ~GAHashingStrategy() = default;
    virtual uint64_t Hash(const GAObject& object);
    virtual bool Equal(const GAObject& a, const GAObject& b);

protected:
    uint64_t HashOf(QPDFObjectHandle h, int depth);
    bool EqualOf(QPDFObjectHandle a, QPDFObjectHandle b, int depth);
    virtual bool Lookup(const QPDFObjectHandle&, uint64_t&) { return false; }
    virtual void Remember(const QPDFObjectHandle&, uint64_t) {}
};

// The same, remembering the hashes of the last `size` indirect objects (stream data are
// read once, not at every comparison).
class GACachingHashingStrategy : public GAHashingStrategy {
public:
    explicit GACachingHashingStrategy(size_t size = 100) : fSize(size) {}

protected:
    bool Lookup(const QPDFObjectHandle& h, uint64_t& hash) override;
    void Remember(const QPDFObjectHandle& h, uint64_t hash) override;

private:
    using Key = std::pair<const QPDF*, QPDFObjGen>;
    size_t fSize;
    std::map<Key, uint64_t> fHashes;
    std::deque<Key> fOrder;
};

// Adapters for standard containers: std::unordered_map<GAObject, V, GAObjectHash, GAObjectEqual>.
struct GAObjectHash {
    GAHashingStrategy* strategy;
    size_t operator()(const GAObject& o) const { return static_cast<size_t>(strategy->Hash(o)); }
};
struct GAObjectEqual {
    GAHashingStrategy* strategy;
    bool operator()(const GAObject& a, const GAObject& b) const { return strategy->Equal(a, b); }
};
