#pragma once
#include "GDateTime.h"
#include "GFileType.h"
#include "GString.h"

// What the preset store knows about the content of a preset file: its kind, validity,
// change state and the texts shown in lists. Each kind of preset implements it.
class GfmFileProperties {
public:
    virtual ~GfmFileProperties() = default;
    virtual const GFileType* GetType() const = 0;
    virtual bool IsValid() const = 0;
    virtual bool HasChanged() const = 0;
    virtual void GetName(GString& out) const = 0;
    virtual void SetName(const GString& name) = 0;
    virtual void GetAuthor(GString& out) const = 0;
    virtual void GetCompany(GString& out) const = 0;
    virtual void GetDescription(GString& out) const = 0;
    virtual void SetDescription(const GString& description) = 0;
    virtual void GetLastChangedDate(GDateTime& out) const = 0;
    // Told when the store has re-described the file (after a save or rename); most kinds ignore it.
    virtual void PropertiesUpdated() {}
};
