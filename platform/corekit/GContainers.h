#pragma once
#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "GName.h"

// The base framework's containers: an ordered table, a dictionary and a set.
template <class T>
class GTable {
public:
    GTable() = default;
    GTable(std::initializer_list<T> items) : fItems(items) {}
    size_t GetSize() const { return fItems.size(); }
    size_t GetCount() const { return fItems.size(); }
    bool IsEmpty() const { return fItems.empty(); }
    void Add(const T& item) { fItems.push_back(item); }
    void Add(T&& item) { fItems.push_back(std::move(item)); }
    void Append(const T& item) { fItems.push_back(item); }
    void Insert(size_t index, const T& item) {
        fItems.insert(fItems.begin() + static_cast<long>(std::min(index, fItems.size())), item);
    }
    void RemoveAt(size_t index) { fItems.erase(fItems.begin() + static_cast<long>(index)); }
    bool Remove(const T& item) {
        auto it = std::find(fItems.begin(), fItems.end(), item);
        if (it == fItems.end()) return false;
        fItems.erase(it);
        return true;
    }
    long Find(const T& item) const {
        auto it = std::find(fItems.begin(), fItems.end(), item);
        return it == fItems.end() ? -1 : static_cast<long>(it - fItems.begin());
    }
    void Clear() { fItems.clear(); }
    T& operator[](size_t i) { return fItems[i]; }
    const T& operator[](size_t i) const { return fItems[i]; }
    T& Last() { return fItems.back(); }
    const T& Last() const { return fItems.back(); }
    typename std::vector<T>::iterator begin() { return fItems.begin(); }
    typename std::vector<T>::iterator end() { return fItems.end(); }
    typename std::vector<T>::const_iterator begin() const { return fItems.begin(); }
    typename std::vector<T>::const_iterator end() const { return fItems.end(); }
    std::vector<T>& Items() { return fItems; }
    const std::vector<T>& Items() const { return fItems; }
    bool operator==(const GTable& o) const { return fItems == o.fItems; }

private:
    std::vector<T> fItems;
};

// A dictionary that keeps the order of first insertion when iterated.
template <class K, class V, class Hash = std::hash<K>>
class GDict {
public:
    GDict() = default;
    explicit GDict(size_t allocation) { fIndex.reserve(allocation); }
    size_t GetSize() const { return fEntries.size(); }
    bool IsEmpty() const { return fEntries.empty(); }
    bool Has(const K& key) const { return fIndex.count(key) != 0; }
    // Inserts or replaces.
    void Set(const K& key, const V& value) {
        auto it = fIndex.find(key);
        if (it != fIndex.end()) {
            fEntries[it->second].second = value;
            return;
        }
        fIndex.emplace(key, fEntries.size());
        fEntries.emplace_back(key, value);
    }
    V* Get(const K& key) {
        auto it = fIndex.find(key);
        return it == fIndex.end() ? nullptr : &fEntries[it->second].second;
    }
    const V* Get(const K& key) const {
        auto it = fIndex.find(key);
        return it == fIndex.end() ? nullptr : &fEntries[it->second].second;
    }
    V GetOr(const K& key, const V& fallback) const {
        const V* v = Get(key);
        return v ? *v : fallback;
    }
    bool Remove(const K& key) {
        auto it = fIndex.find(key);
        if (it == fIndex.end()) return false;
        size_t pos = it->second;
        fIndex.erase(it);
        fEntries.erase(fEntries.begin() + static_cast<long>(pos));
        for (auto& e : fIndex)
            if (e.second > pos) --e.second;
        return true;
    }
    void Clear() {
        fEntries.clear();
        fIndex.clear();
    }
    const std::vector<std::pair<K, V>>& Entries() const { return fEntries; }
    typename std::vector<std::pair<K, V>>::const_iterator begin() const { return fEntries.begin(); }
    typename std::vector<std::pair<K, V>>::const_iterator end() const { return fEntries.end(); }
    typename std::vector<std::pair<K, V>>::iterator begin() { return fEntries.begin(); }
    typename std::vector<std::pair<K, V>>::iterator end() { return fEntries.end(); }

private:
    std::vector<std::pair<K, V>> fEntries;
    std::unordered_map<K, size_t, Hash> fIndex;
};

// A set of values, iterated in ascending order. The base framework sizes its sets in
// advance (GDictUtil::GetAllocation); an ordered set needs no room in advance, so the
// size a caller gives only states how many entries it expects.
template <class T>
class GSet : public std::set<T> {
public:
    using std::set<T>::set;
    GSet() = default;
    explicit GSet(size_t /*allocation*/) {}
    // Adds the value unless the set holds it already.
    void AddItem(const T& item) { this->insert(item); }
    bool Contains(const T& item) const { return this->count(item) != 0; }
    size_t GetCount() const { return this->size(); }
};

class GDictUtil {
public:
    // The allocation a dictionary gets for an expected number of entries.
    static size_t GetAllocation(size_t expected) { return expected < 4 ? 4 : expected + expected / 2; }
    static const char* GetEOLString() { return "\n"; }
};

// An owning pointer slot with an explicit "owns" flag: the object is deleted at
// destruction only when the flag is set.
template <class T>
class GHolder {
public:
    GHolder() = default;
    ~GHolder() { Reset(); }
    GHolder(const GHolder&) = delete;
    GHolder& operator=(const GHolder&) = delete;
    void Set(T* object, bool owns) {
        Reset();
        fObject = object;
        fOwns = owns;
    }
    T* Get() const { return fObject; }
    bool Owns() const { return fOwns; }
    T* Release() {
        T* o = fObject;
        fObject = nullptr;
        fOwns = false;
        return o;
    }
    void Reset() {
        if (fOwns) delete fObject;
        fObject = nullptr;
        fOwns = false;
    }

private:
    T* fObject = nullptr;
    bool fOwns = false;
};

template <class T>
using GAutoPtr = std::unique_ptr<T>;
template <class T>
using GSharedPtr = std::shared_ptr<T>;
// The base framework's counted pointer, under the name its callers use: every copy holds
// one reference, and the last one to go deletes the object. A GSmartPtr<bool> made once
// and handed to several visitors is a flag they share, also through their clones.
template <class T>
using GSmartPtr = std::shared_ptr<T>;
