#pragma once
#include <string>
#include <utility>
#include <vector>

#include "QX_TAny.h"
#include "QX_TString.h"

// A framework dictionary: text keys to values, in the order the keys were first set.
class QX_TDict : public QX_TObject {
    QX_DECLARE_CLASS(QX_TDict)
public:
    using Entry = std::pair<QX_TString, QX_TAny>;

    bool HasKey(const QX_TString& key) const { return Find(key) != nullptr; }
    bool HasKey(const char* key) const { return HasKey(QX_TString(key)); }
    // The value under a key; an absent key raises QX_ENoSuchKey.
    const QX_TAny& Get(const QX_TString& key) const;
    const QX_TAny& Get(const char* key) const { return Get(QX_TString(key)); }
    // The value under a key, or nullptr.
    const QX_TAny* Find(const QX_TString& key) const;
    void Set(const QX_TString& key, const QX_TAny& value);
    bool Remove(const QX_TString& key);
    size_t Count() const { return fEntries.size(); }
    const std::vector<Entry>& Entries() const { return fEntries; }

    std::string Print() const override;
    void Pack(QX_TPacker& packer) const override;
    void Unpack(QX_TUnpacker& unpacker) override;

private:
    std::vector<Entry> fEntries;
};

// Ordered sequences of values. A list grows and shrinks freely; an array is the form the
// host uses for parameter tables. Both are read with QX_TConstIterator.
class QX_TSequence : public QX_TObject {
public:
    void Append(const QX_TAny& value) { fItems.push_back(value); }
    size_t Count() const { return fItems.size(); }
    const QX_TAny& At(size_t index) const;
    void Clear() { fItems.clear(); }
    const std::vector<QX_TAny>& Items() const { return fItems; }

    std::string Print() const override;
    void Pack(QX_TPacker& packer) const override;
    void Unpack(QX_TUnpacker& unpacker) override;

protected:
    std::vector<QX_TAny> fItems;
};

class QX_TList : public QX_TSequence {
    QX_DECLARE_CLASS(QX_TList)
};

class QX_TArray : public QX_TSequence {
    QX_DECLARE_CLASS(QX_TArray)
};

// Walks a list or an array in order: while (it.More()) use(it.Next());
class QX_TConstIterator {
public:
    explicit QX_TConstIterator(const QX_TSequence& sequence) : fSequence(sequence) {}
    bool More() const { return fIndex < fSequence.Count(); }
    const QX_TAny& Next() { return fSequence.At(fIndex++); }

private:
    const QX_TSequence& fSequence;
    size_t fIndex = 0;
};
