#pragma once
#include "GString.h"

// The operator of a certification workflow: who edits and certifies documents.
class GcwPersonalInfo {
public:
    GcwPersonalInfo() = default;
    GcwPersonalInfo(const GString& name, const GString& email) : fName(name), fEmail(email) {}
    const GString& GetName() const { return fName; }
    const GString& GetEmail() const { return fEmail; }
    void SetName(const GString& name) { fName = name; }
    void SetEmail(const GString& email) { fEmail = email; }
    bool IsEmpty() const { return fName.IsEmpty() && fEmail.IsEmpty(); }
    bool operator==(const GcwPersonalInfo& o) const { return fName == o.fName && fEmail == o.fEmail; }
    bool operator!=(const GcwPersonalInfo& o) const { return !(*this == o); }

private:
    GString fName;
    GString fEmail;
};

// The system on which a session was made: application and operating system.
class GcwSystemInfo {
public:
    GcwSystemInfo() = default;
    GcwSystemInfo(const GString& application, const GString& applicationVersion, const GString& operatingSystem)
        : fApplication(application), fApplicationVersion(applicationVersion), fOperatingSystem(operatingSystem) {}
    const GString& GetApplication() const { return fApplication; }
    const GString& GetApplicationVersion() const { return fApplicationVersion; }
    const GString& GetOperatingSystem() const { return fOperatingSystem; }
    bool operator==(const GcwSystemInfo& o) const {
        return fApplication == o.fApplication && fApplicationVersion == o.fApplicationVersion &&
               fOperatingSystem == o.fOperatingSystem;
    }
    bool operator!=(const GcwSystemInfo& o) const { return !(*this == o); }

private:
    GString fApplication;
    GString fApplicationVersion;
    GString fOperatingSystem;
};

// The registration of the product that certifies: four texts (the first the product name).
class GcwRegistrationInfo {
public:
    GcwRegistrationInfo() = default;
    GcwRegistrationInfo(const GString& t1, const GString& t2, const GString& t3, const GString& t4)
        : fTexts{t1, t2, t3, t4} {}
    // index 0..3; other indices give an empty text and set nothing.
    GString GetText(int index) const { return index >= 0 && index < 4 ? fTexts[index] : GString(); }
    void SetText(int index, const GString& text) {
        if (index >= 0 && index < 4) fTexts[index] = text;
    }
    bool operator==(const GcwRegistrationInfo& o) const {
        for (int i = 0; i < 4; ++i)
            if (fTexts[i] != o.fTexts[i]) return false;
        return true;
    }
    bool operator!=(const GcwRegistrationInfo& o) const { return !(*this == o); }

private:
    GString fTexts[4];
};
