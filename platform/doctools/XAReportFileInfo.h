#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "GADict.h"
#include "GADoc.h"
#include "GString.h"

class GODocument;

// What older reports say about the document they describe: its identity and paths, the
// texts and dates of its information dictionary, its PDF version and a few properties,
// and the profile it was checked with.
//
// In a report PDF the file information is the dictionary "FileInfo" of the private catalog
// dictionary "QVZL:Brenmoor" (the older form; current reports keep the findings database's
// file information there instead). Its keys are the words of the older vocabulary:
// "UniqueID", "DIPath", "Relative DIPath", "Creation Date", "Modification Date" (PDF date
// strings), "Creation Date2", "Modification Date2" (the same dates as ISO 8601 texts in
// UTC), "Producer", "Creator", "Author", "Title", "Subject", "Keywords", "Trapped"
// (integer), "Major", "Minor", "Profile Name", "Profile Author", "Profile Company", and the
// property codes "Encrypted", "Linearized", "Marked", "Forms", "EmbeddedFiles",
// "EncryptionMethod", "Permissions", "OutputIntent" (integers).
class XAReportFileInfo {
public:
    // Trapped states.
    enum Trapped : int32_t { kTrappedUnknown = 0, kTrappedTrue = 2, kTrappedFalse = 3 };
    // Encryption methods (property F).
    enum EncryptionMethod : int32_t { kNotEncrypted = 0, kRC4 = 1, kAES128 = 8, kAES256 = 16 };
    // States of the marked-content flag (property C) and of the output intent (property H).
    enum State : int32_t { kStateUnknown = 0, kStatePartial = 1, kStateYes = 2, kStateNo = 3 };

    // Empty file information (no version: major and minor -1).
    XAReportFileInfo() = default;
    // The file information of a document; its file's path is the device-independent path.
    explicit XAReportFileInfo(const GODocument& document);

    // Copies every entry of other.
    void Set(const XAReportFileInfo& other) { *this = other; }
    // Reads the "FileInfo" dictionary of a private catalog dictionary; false (and nothing
    // changed) when there is none.
    bool ReadFrom(const GADict& privateDict);
    // Writes the "FileInfo" dictionary into the private catalog dictionary of doc.
    void CopyTo(const GADoc& doc, GADict& privateDict) const;

    void SetProfile(const GString& name, const GString& author, const GString& company);
    GString GetProfileName() const { return GetText("Profile Name"); }
    GString GetProfileAuthor() const { return GetText("Profile Author"); }
    GString GetProfileCompany() const { return GetText("Profile Company"); }

    GString GetUniqueID() const { return GetText("UniqueID"); }
    GString GetDIPath() const { return GetText("DIPath"); }
    void SetDIPath(const GString& path) { SetText("DIPath", path); }
    GString GetRelativeDIPath() const { return GetText("Relative DIPath"); }
    void SetRelativeDIPath(const GString& path) { SetText("Relative DIPath", path); }

    // The dates as "YYYY-MM-DD HH:MM:SS" (withTime false: the date only), in UTC or as
    // written in the document (with its offset from UTC); empty when the document has none.
    GString GetCreationDate(bool withTime, bool utc) const { return FormatDate(fCreationDate, withTime, utc); }
    GString GetModDate(bool withTime, bool utc) const { return FormatDate(fModDate, withTime, utc); }
    void SetCreationDate(const GBuffer& pdfDate) { fCreationDate = pdfDate; }
    void SetModDate(const GBuffer& pdfDate) { fModDate = pdfDate; }

    GString GetProducer() const { return GetText("Producer"); }
    GString GetCreator() const { return GetText("Creator"); }
    GString GetAuthor() const { return GetText("Author"); }
    GString GetTitle() const { return GetText("Title"); }
    GString GetSubject() const { return GetText("Subject"); }
    GString GetKeywords() const { return GetText("Keywords"); }
    GString GetText(const std::string& key) const;
    void SetText(const std::string& key, const GString& text);

    int32_t GetTrapped() const { return GetNumber("Trapped", kTrappedUnknown); }
    // -1 when unknown.
    int32_t GetMajorVersion() const { return GetNumber("Major", -1); }
    int32_t GetMinorVersion() const { return GetNumber("Minor", -1); }
    bool IsEncrypted() const { return GetNumber("Encrypted", 0) != 0; }                             // A
    bool IsLinearized() const { return GetNumber("Linearized", 0) != 0; }                           // B
    int32_t GetMarkedState() const { return GetNumber("Marked", kStateUnknown); }                   // C
    bool HasForms() const { return GetNumber("Forms", 0) != 0; }                                    // D
    bool HasEmbeddedFiles() const { return GetNumber("EmbeddedFiles", 0) != 0; }                    // E
    int32_t GetEncryptionMethod() const { return GetNumber("EncryptionMethod", kNotEncrypted); }    // F
    uint32_t GetPermissions() const { return static_cast<uint32_t>(GetNumber("Permissions", 0)); }  // G
    int32_t GetOutputIntentState() const { return GetNumber("OutputIntent", kStateUnknown); }       // H
    int32_t GetNumber(const std::string& key, int32_t missing) const;
    void SetNumber(const std::string& key, int32_t value) { fNumbers[key] = value; }

private:
    static GString FormatDate(const GBuffer& pdfDate, bool withTime, bool utc);

    std::map<std::string, GString> fTexts;
    std::map<std::string, int32_t> fNumbers;
    GBuffer fCreationDate;
    GBuffer fModDate;
};
