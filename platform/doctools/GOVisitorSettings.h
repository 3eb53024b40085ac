#pragma once
#include "GADict.h"

class GRepository;

// A dictionary of settings with integer keys (the decimal names /100000 ...), as visitors,
// action lists and profile items keep their settings. It is a GADict: the keys may also be
// plain names, and it wraps the stored dictionary without copying it.
class GOPDFDict : public GADict {
public:
    GOPDFDict() = default;
    explicit GOPDFDict(const GADoc& doc, GAPersistenceType type = kDirect) : GADict(doc, type) {}
    explicit GOPDFDict(const GAObject& obj) : GADict(obj) {}
    GOPDFDict(const GADict& dict) : GADict(static_cast<const GAObject&>(dict)) {}
};

// Where a visitor saves its settings and loads them from: the settings dictionary and the
// repository of shared resources it is read and written with (may be null).
class GOVisitorSettings {
public:
    GOVisitorSettings() = default;
    explicit GOVisitorSettings(const GOPDFDict& dict, GRepository* repository = nullptr)
        : fDict(dict), fRepository(repository) {}

    GOPDFDict& GetDict() { return fDict; }
    const GOPDFDict& GetDict() const { return fDict; }
    GRepository* GetRepository() const { return fRepository; }
    GADoc GetDoc() const { return fDict.GetDoc(); }

private:
    GOPDFDict fDict;
    GRepository* fRepository = nullptr;
};
