#pragma once
#include "GOVFamilies.h"

// Opens a report context: the findings of the visitors up to the matching
// GOVResetReportContext carry it. A context is a string-pool id whose text the reports
// show; a context given as a name of its own (a restriction's "Name: %Context%") gets an id
// of the string pool's dynamic range for its text, the same id for the same text. Contexts
// nest; the innermost one is in force.
class GOVSetReportContext : public GOVSettings {
public:
    explicit GOVSetReportContext(long contextStringID = 0);
    explicit GOVSetReportContext(const GString& contextName);
    GOV_DECLARE_CLONE(GOVSetReportContext)

    long GetContextStringID() const { return fStringID; }
    const GString& GetContextName() const { return fName; }
    // The id the findings carry.
    int32_t GetContextID() const;

    // The id of a named context (registered in the string pool on first use).
    static int32_t GetNamedContextID(const GString& name);
    static constexpr int32_t kFirstNamedContextID = 0x7f000000;

protected:
    void Apply(GOVRunScope& scope) override;
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    long fStringID;
    GString fName;
};

// Closes the innermost report context.
class GOVResetReportContext : public GOVSettings {
public:
    GOVResetReportContext();
    GOV_DECLARE_CLONE(GOVResetReportContext)

protected:
    void Apply(GOVRunScope& scope) override;
};
