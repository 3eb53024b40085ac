#pragma once
#include "GString.h"

class GOPDFDict;
class GOVisitorSettings;

// What every configurable object of the object tools has: an id, a version of its stored
// settings, a title and a description, and a way to keep its settings in a dictionary.
// Visitors derive from it, and so do the profile items of the system, which are stored the
// same way.
class GOVisitorIdentity {
public:
    virtual ~GOVisitorIdentity() = default;

    virtual long GetID() const = 0;
    // The version of the settings this object writes.
    virtual long GetVersion() const = 0;
    virtual void GetTitle(GString& title) const = 0;
    virtual void GetDescription(GString& description) const = 0;
    virtual void SetID(long id) = 0;
    // The newest version of the settings stored in a dictionary; negative when the
    // dictionary cannot be read at all.
    virtual long GetLatestReadableVersion(const GOPDFDict& dict) const = 0;
    virtual void Save(GOVisitorSettings& settings) const = 0;
    // Raises GException when the settings cannot be read.
    virtual void Load(const GOVisitorSettings& settings) = 0;
    // A sort key among objects of equal standing; this interface's default sorts last.
    virtual long GetOrdinal() const { return 0x7ffffff0; }
};
