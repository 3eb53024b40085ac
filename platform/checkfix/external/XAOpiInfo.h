#pragma once
#include <qpdf/QPDFObjectHandle.hh>

#include "GString.h"

class GOContentObject;

// The OPI (Open Prepress Interface) information of one image or form XObject: the /OPI
// dictionary of its stream, with an entry per OPI version ("1.3", "2.0") that names the
// high-resolution file the object stands in for.
//
// Read takes a snapshot of the information; the setters change only the snapshot, and
// WriteTo puts what changed back into the stream's dictionary (the one entry a version
// names its file with, or the whole version entry when it was removed; the /OPI entry
// goes when no version is left).
class XAOpiInfo {
public:
    // Which OPI versions an object carries (and which a check asks for): 0 any OPI
    // information, 1 version 1.3 only, 2 version 2.0 only, 3 both.
    enum OpiType : long { kAnyOpi = 0, kOpi13 = 1, kOpi20 = 2, kOpi13And20 = 3 };
    enum Version : int { kVersion13 = 0, kVersion20 = 1 };

    // The stream of an image or form XObject (an uninitialized handle for other objects).
    static QPDFObjectHandle XObjectStreamOf(GOContentObject& object);

    // Reads the OPI information of a stream; false (and out left empty) when the stream has
    // no /OPI dictionary with a version entry.
    static bool Read(QPDFObjectHandle stream, XAOpiInfo& out);

    bool Has(Version version) const { return fVersions[version].present; }
    // 1, 2 or 3 for information that was read; 0 when no version is present.
    OpiType GetType() const;
    // The type as the reports name it: 4300519 OPI 1.3, 4300520 OPI 2.0, 4300521 both.
    long GetReportType() const;
    // The file the version names (its /F: a string, or the /F or /UF of a file
    // specification); empty when the version is absent or names none.
    GString GetFileName(Version version) const;
    // The file of version 2.0 when present, else that of version 1.3.
    GString GetFileName() const;
    // A text entry of a version's dictionary (strings, names without the slash, numbers as
    // written); empty when absent.
    GString GetEntry(Version version, const char* key) const;

    // Names another file for a version that is present; false when it is absent.
    bool SetFileName(Version version, const GString& file);
    // Drops a version's entry.
    void Remove(Version version);
    void RemoveAll();
    bool IsEmpty() const { return !Has(kVersion13) && !Has(kVersion20); }
    // Whether a setter changed the snapshot since it was read.
    bool IsChanged() const;

    // Writes what changed back into the stream it was read from (or another stream with an
    // equal /OPI dictionary). Returns whether the stream's dictionary changed.
    bool WriteTo(QPDFObjectHandle stream) const;

private:
    struct VersionData {
        bool present = false;
        bool removed = false;
        bool fileChanged = false;
        GString file;
        QPDFObjectHandle dict;
    };
    static const char* KeyOf(Version version) { return version == kVersion13 ? "/1.3" : "/2.0"; }

    VersionData fVersions[2];
};
