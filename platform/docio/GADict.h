#pragma once
#include <vector>

#include "GAObject.h"

class GAArray;
class GAStream;

// A PDF dictionary. Keys are GAKeys: names, or integers stored as their decimal names.
//
// Typed getters return false (and leave out unchanged) when the key is missing or holds
// another type; integers are accepted where a real is asked. Put... replace an existing
// entry. Every change marks the document dirty.
class GADict : public GAPersistentObject {
public:
    // Wraps nothing (IsValid false).
    GADict() = default;
    // A new empty dictionary of the document, direct or indirect.
    explicit GADict(const GADoc& doc, GAPersistenceType type = kDirect);
    // Views an object as a dictionary; raises kGAErrTypeMismatch when it is none.
    // A stream is viewed through its stream dictionary.
    explicit GADict(const GAObject& obj);

    bool Has(const GAKey& key) const;
    // The value (indirect references resolved), or the PDF null when missing.
    GAObject Get(const GAKey& key) const;
    std::vector<GName> GetKeys() const;
    size_t GetSize() const;

    bool GetBoolean(const GAKey& key, bool& out) const;
    bool GetInteger(const GAKey& key, long& out) const;
    bool GetReal(const GAKey& key, double& out) const;
    bool GetName(const GAKey& key, GName& out) const;
    bool GetStringBytes(const GAKey& key, GBuffer& out) const;
    bool GetText(const GAKey& key, GString& out) const;
    bool GetDict(const GAKey& key, GADict& out) const;
    bool GetArray(const GAKey& key, GAArray& out) const;
    bool GetStream(const GAKey& key, GAStream& out) const;

    // The same as values, with a default for a missing key or another type.
    bool GetBooleanValue(const GAKey& key, bool defaultValue = false) const;
    long GetIntegerValue(const GAKey& key, long defaultValue = 0) const;
    double GetRealValue(const GAKey& key, double defaultValue = 0) const;
    GName GetNameValue(const GAKey& key) const;
    GString GetTextValue(const GAKey& key) const;
    // An invalid GADict when missing.
    GADict GetDictValue(const GAKey& key) const;
    // The numbers of an array entry; empty when missing or when one is not a number.
    std::vector<double> GetRealsValue(const GAKey& key) const;

    // Puts an object (a direct object is stored inside; an indirect one as a reference).
    // Putting the PDF null removes the key, as PDF reads a null value as absent.
    void Put(const GAKey& key, const GAObject& value);
    void PutBoolean(const GAKey& key, bool value);
    void PutInteger(const GAKey& key, long value);
    void PutReal(const GAKey& key, double value);
    void PutName(const GAKey& key, const GName& value);
    // A string of bytes as they are.
    void PutStringBytes(const GAKey& key, const GBuffer& value);
    // A text string: PDFDocEncoding when the text fits, UTF-16BE with its mark otherwise.
    void PutText(const GAKey& key, const GString& value);
    void Remove(const GAKey& key);

    // Does the dictionary have /Type /name?
    bool IsOfType(const GName& type) const;
};
