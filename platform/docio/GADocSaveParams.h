#pragma once
#include <cstdint>

#include "GPathName.h"
#include "GString.h"

// New encryption for a save.
class GADocEncryptionParams {
public:
    enum Type { kAES128 = 0, kAES256 = 1 };
    enum Changes {
        kChangesNone = 0,
        kChangesAssembly = 1,
        kChangesFormFill = 2,
        kChangesAnnotate = 3,
        kChangesAll = 4
    };
    enum Printing { kPrintNone = 0, kPrintLowRes = 1, kPrintFull = 2 };

    GADocEncryptionParams() = default;
    // type: Type; changes: Changes; print: Printing; general: copying of text and images
    // allowed; metadata: the metadata stream is encrypted too.
    GADocEncryptionParams(long type, long changes, long print, bool general, bool metadata)
        : fType(type), fChanges(changes), fPrint(print), fGeneral(general), fMetadata(metadata) {}

    long GetType() const { return fType; }
    long GetChanges() const { return fChanges; }
    long GetPrint() const { return fPrint; }
    bool GetGeneral() const { return fGeneral; }
    bool GetMetadata() const { return fMetadata; }

private:
    long fType = kAES256;
    long fChanges = kChangesAll;
    long fPrint = kPrintFull;
    bool fGeneral = true;
    bool fMetadata = true;
};

// How GADoc::Save writes a document.
//
// Save mode: 1 writes the whole document anew; 2 (incremental) keeps the bytes of the
// opened file as they are and appends the document's objects as an update section. 0
// keeps the bytes of the opened file when no object of it changed (and the file was read
// without repair, is not encrypted, marks itself binary, and no setting below or on the
// document changes the whole file), appending only the objects the document added as an
// update section; otherwise it writes the whole document anew.
// Object streams: 0 keep as the input had them, 1 write none, 2 generate them.
// Stream compression: 0 keep streams as they are (only data replaced without a filter get
// Flate), 1 compress uncompressed streams with Flate, 2 write streams without their
// general-purpose filters (images keep theirs). A full save adds no binary comment after
// the header where the input had none (see also GADoc::SetASCIIOnSave).
//
// The file is written to a temporary file beside the target and then moved over it, so a
// failed save leaves an existing target untouched. A target that is the document's own
// input file is refused unless SetAllowOverwriteInput(true).
class GADocSaveParams {
public:
    enum SaveMode { kSaveDefault = 0, kSaveFull = 1, kSaveIncremental = 2 };
    enum ObjectStreams { kObjectStreamsPreserve = 0, kObjectStreamsDisable = 1, kObjectStreamsGenerate = 2 };
    enum Compression { kCompressionPreserve = 0, kCompressionCompress = 1, kCompressionUncompress = 2 };

    GADocSaveParams(long saveMode = kSaveDefault, const GPathName& path = GPathName(), long objectStreams = 0,
                    long compression = 0)
        : fMode(saveMode), fPath(path), fObjectStreams(objectStreams), fCompression(compression) {}

    long GetSaveMode() const { return fMode; }
    const GPathName& GetPathName() const { return fPath; }
    void SetPathName(const GPathName& path) { fPath = path; }
    long GetObjectStreams() const { return fObjectStreams; }
    long GetCompression() const { return fCompression; }

    void SetNewEncryptionParams(const GADocEncryptionParams& params) {
        fEncryption = params;
        fEncrypt = true;
    }
    bool HasNewEncryption() const { return fEncrypt; }
    const GADocEncryptionParams& GetNewEncryptionParams() const { return fEncryption; }
    void SetNewOwnerPassword(const GString& password) { fOwnerPassword = password; }
    void SetNewUserPassword(const GString& password) { fUserPassword = password; }
    const GString& GetNewOwnerPassword() const { return fOwnerPassword; }
    const GString& GetNewUserPassword() const { return fUserPassword; }
    // Saves without the input's encryption.
    void SetRemoveSecurity(bool remove) { fRemoveSecurity = remove; }
    bool GetRemoveSecurity() const { return fRemoveSecurity; }

    void SetAllowOverwriteInput(bool allow) { fAllowOverwriteInput = allow; }
    bool GetAllowOverwriteInput() const { return fAllowOverwriteInput; }
    // A fixed file identifier derived from the contents (reproducible output for tests).
    void SetDeterministicID(bool on) { fDeterministicID = on; }
    bool GetDeterministicID() const { return fDeterministicID; }

private:
    long fMode;
    GPathName fPath;
    long fObjectStreams;
    long fCompression;
    bool fEncrypt = false;
    GADocEncryptionParams fEncryption;
    GString fOwnerPassword;
    GString fUserPassword;
    bool fRemoveSecurity = false;
    bool fAllowOverwriteInput = false;
    bool fDeterministicID = false;
};
