#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GBuffer.h"
#include "GPathName.h"
#include "GString.h"

class QPDF;
class GAObject;
class GADict;
class GADocSaveParams;
class GAPDFFile;
struct GADocData;

// Permission bits of GADoc::GetPermissions.
enum GADocPermissions : uint32_t {
    kGAPermPrint = 0x4,
    kGAPermModify = 0x8,
    kGAPermCopy = 0x10,
    kGAPermAnnotate = 0x20,
    kGAPermFullAccess = 0x100,  // not encrypted, or opened with the owner password
};

// A low-level PDF document: a counted handle. Copies of a GADoc refer to the same
// document; the document lives while a handle or an object of it lives, but Close ends
// it for every handle (objects of a closed document must not be used any more).
//
// Open reads a file read-only. A damaged file is repaired in memory when possible
// (IsRepairedOnOpen tells, GetWarnings says what was wrong): broken cross-reference
// tables, bad stream lengths, a missing trailer, page trees with loops, repeated or
// foreign kids and wrong counts. An encrypted file opens with the empty user password or
// the password given. With the open limits on (GADocOpenProbe), the file is read in a
// child process first. Nothing is ever written to the input file, and Save does not write
// over it unless the save parameters allow it.
//
// Every change made through GADict, GAArray, GAString and GAStream marks the document
// dirty; code that changes qpdf objects directly calls SetDirty itself.
class GADoc {
public:
    // No document (IsValid false) until Open.
    GADoc();
    // Opens the file; raises GException (kGAErrOpen, kGAErrPassword, kGAErrNotPDF,
    // kGAErrDamaged, kGErrFileNotFound) when it cannot.
    explicit GADoc(const GPathName& path, const GString& password = GString());

    // What a file is opened for. kOpenToEdit keeps what its objects read as at open, for a
    // save that keeps the file's bytes (see GADocOpenState); kOpenToRead, for a file that is
    // only read or else saved in full (a profile, an action list), keeps nothing of the kind.
    enum OpenUse { kOpenToEdit, kOpenToRead };

    // A new empty document (catalog and empty page tree, PDF 1.4).
    void Open();
    void Open(const GPathName& path, const GString& password = GString(), OpenUse use = kOpenToEdit);
    // Opens a PDF held in memory; description names it in messages.
    void OpenFromMemory(const GBuffer& data, const GString& description, const GString& password = GString());
    // Ends the document for every handle. Harmless on a closed document.
    void Close();

    bool IsValid() const;
    bool IsOpen() const { return IsValid(); }
    // The same document.
    bool IsEqual(const GADoc& other) const { return fData == other.fData; }
    bool operator==(const GADoc& other) const { return fData == other.fData; }
    bool operator!=(const GADoc& other) const { return fData != other.fData; }
    bool operator<(const GADoc& other) const { return fData < other.fData; }
    size_t Hash() const { return std::hash<const void*>()(fData.get()); }

    // The file the document was opened from (empty for new and in-memory documents).
    GPathName GetPathName() const;
    // The bytes of a document opened from memory (null for documents opened from a file or
    // new ones): checks of the file's own bytes read them here instead of copying them.
    std::shared_ptr<const std::string> GetMemoryBytes() const;
    // Changed since open or the last save. Every change made through the docio objects
    // sets it; code that changes qpdf objects directly calls SetDirty.
    bool IsDirty() const;
    void SetDirty(bool dirty = true) const;

    // The file needed repair to open (broken cross-reference table, bad stream lengths, …).
    bool IsRepairedOnOpen() const;
    // Every warning of the PDF library about this document so far (open and later reads).
    std::vector<GString> GetWarnings() const;

    bool IsEncrypted() const;
    // GADocPermissions bits.
    uint32_t GetPermissions() const;
    // Reopens the document's file with another password (the owner password gives full
    // access). False when the password does not open the file; the document stays as it was.
    // Only for unchanged documents opened from a file.
    bool Authorize(const GString& password);

    GADict GetCatalog() const;
    GADict GetTrailer() const;
    // The document information dictionary; created (indirect) when missing and create is true,
    // otherwise an invalid GADict when missing.
    GADict GetInfo(bool create = false) const;
    // "1.7"
    GBuffer GetPDFVersion() const;
    // Raises the version written on save to at least the given one ("1.6"); raises a
    // forced version below it as well.
    void SetMinimumPDFVersion(const GBuffer& version) const;
    // Writes the document with exactly this header version ("1.4") on a full save, also when
    // it is lower than the one it has (earlier minimums are dropped). Features of newer
    // versions are not rewritten; object streams go when the version is below 1.5. An
    // output that stays encrypted takes the version as a minimum only, so that its
    // encryption is never dropped for the header's sake.
    void ForcePDFVersion(const GBuffer& version) const;
    // What a save whose parameters keep the input's object streams (kObjectStreamsPreserve)
    // does with them: a GADocSaveParams::ObjectStreams value that a fix chose for the
    // document (kObjectStreamsDisable writes every object on its own). Parameters that ask
    // for another mode still win.
    void SetObjectStreamsOnSave(long mode) const;
    long GetObjectStreamsOnSave() const;
    // A full save writes a 7-bit file where the PDF library would not: no comment of binary
    // bytes after the header, and bytes above 127 in literal strings as octal escapes.
    // (Stream data and object streams are the caller's to make 7-bit.) Without it, a full
    // save still leaves the comment out when the input had none.
    void SetASCIIOnSave(bool ascii) const;
    bool GetASCIIOnSave() const;

    // The indirect object of that number (the PDF null when there is none).
    GAObject GetObject(int objNum, int genNum = 0) const;
    // Every indirect object of the document.
    std::vector<GAObject> GetAllObjects() const;
    size_t GetObjectCount() const;

    // Writes the document (see GADocSaveParams). Clears the dirty flag.
    void Save(const GADocSaveParams& params) const;

    // The file the document was last saved to, or else opened from (invalid for new and
    // in-memory documents that were never saved).
    GAPDFFile GetFile() const;
    // The byte offset in that file at which the indirect object's header ("n g obj")
    // begins; -1 when the object has none there (new since, or inside an object stream).
    int64_t GetByteOffset(const GAObject& object) const;
    // The lengths of the file's sections (the original and each incremental update).
    std::vector<int64_t> GetFileUpdateSizes() const;

    // The qpdf document; raises GException kGAErrNoDocument when not open.
    QPDF& GetQPDF() const;
    // A serial number unique to the document in this process.
    long GetID() const;
    // The GADoc that owns the qpdf document, or an invalid GADoc.
    static GADoc FromQPDF(const QPDF* qpdf);

private:
    explicit GADoc(std::shared_ptr<GADocData> data) : fData(std::move(data)) {}
    void Adopt(std::shared_ptr<GADocData> data);
    GADocData& Data() const;

    std::shared_ptr<GADocData> fData;
};

struct GADocHash {
    size_t operator()(const GADoc& d) const { return d.Hash(); }
};

// A process-wide empty document that holds objects made before any real document exists
// (resources of profile items). Lives until the process ends.
class GAScratchDoc {
public:
    static GADoc GetInstance();
};
