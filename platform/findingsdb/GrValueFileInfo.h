#pragma once
#include <cstdint>

#include "GADoc.h"
#include "GAObject.h"
#include "GRange.h"
#include "GString.h"

class GODocument;

// File information of a processed document, as the general-document information of a
// report shows it. The fields are those a report expands, in this order: DIPath,
// CreationDate, ModDate, Producer, Creator, Author, Title, Subject, Keywords, Trapped,
// NumPages, Major, Minor, WasRepairedOnOpen, IsLinearized, ContainsThumbnails,
// LeftToRightReading, ContainsJobTicket, EncryptionType, Permissions, PrinergyTraps;
// beside them the relative DI path, the trapping-information state and the binding.
//
// Codes: Trapped 0 unknown, 2 true, 3 false (the document's /Trapped entry);
// ContainsThumbnails and the trapping-information state 0 none, 1 all pages, 2 some pages;
// EncryptionType 0 none, 1 custom handler, 2 40-bit RC4, 3 128-bit RC4 (R3), 4 128-bit
// RC4 (R4), 5 AES; Binding 0 unknown, 1 left, 2 right; PrinergyTraps as the trapping state.
class GrValueFileInfo {
public:
    GrValueFileInfo() = default;
    // The information of an open document. Page-level facts (thumbnails, trap networks)
    // are gathered over the pages of the range (page indexes from 0; empty: all pages).
    GrValueFileInfo(const GADoc& doc, const GRange& pages);
    GrValueFileInfo(const GODocument& doc, const GRange& pages);

    // The information as a PDF dictionary of the target document (keys as the field
    // names, plus "RelativeDIPath", "TrappingInfo" and "Binding"), and back. FromGAObject
    // raises GException for an object that is not such a dictionary.
    GAObject ToGAObject(const GADoc& target) const;
    static GrValueFileInfo FromGAObject(const GAObject& object);

    enum Field : int32_t {
        eDIPath,
        eCreationDate,
        eModDate,
        eProducer,
        eCreator,
        eAuthor,
        eTitle,
        eSubject,
        eKeywords,
        eTrapped,
        eNumPages,
        eMajor,
        eMinor,
        eWasRepairedOnOpen,
        eIsLinearized,
        eContainsThumbnails,
        eLeftToRightReading,
        eContainsJobTicket,
        eEncryptionType,
        ePermissions,
        ePrinergyTraps,
        kNumFields
    };
    // The report names of the 21 fields in order ("DIPath" … "PrinergyTraps").
    static const char* GetFieldName(int32_t field);

    const GString& GetDIPath() const { return fDIPath; }
    void SetDIPath(const GString& path) { fDIPath = path; }
    const GString& GetRelativeDIPath() const { return fRelativeDIPath; }
    void SetRelativeDIPath(const GString& path) { fRelativeDIPath = path; }

    // Dates as the document holds them (PDF date texts).
    GString fCreationDate;
    GString fModDate;
    GString fProducer;
    GString fCreator;
    GString fAuthor;
    GString fTitle;
    GString fSubject;
    GString fKeywords;
    int32_t fTrapped = 0;
    int32_t fNumPages = 0;
    int32_t fMajor = 1;
    int32_t fMinor = 4;
    bool fWasRepairedOnOpen = false;
    bool fIsLinearized = false;
    int32_t fContainsThumbnails = 0;
    bool fLeftToRightReading = true;
    bool fContainsJobTicket = false;
    int32_t fEncryptionType = 0;
    int32_t fPermissions = -1;
    int32_t fPrinergyTraps = 0;
    int32_t fTrappingInfoState = 0;
    int32_t fBinding = 0;

    // The value of a field as text: texts as they are, numbers in decimal, booleans "1"/"0".
    GString GetFieldText(int32_t field) const;

    bool operator==(const GrValueFileInfo& o) const;
    bool operator!=(const GrValueFileInfo& o) const { return !(*this == o); }

private:
    GString fDIPath;
    GString fRelativeDIPath;
};
