#pragma once
#include <functional>
#include <memory>
#include <string>

class GADoc;
class QPDF;

// The file key of an encrypted document, taken from the document once it has been read with
// its password, so that the readers that open the same file again (to compare its streams,
// to check a file the document saved with its encryption kept, to find offsets in it) need
// not derive the key from the password once more: under 256-bit AES that derivation costs
// as much as reading a small document.
//
// A reader gets the key only for a file whose encryption entries (the encryption
// dictionary's /Filter, /V, /R, /Length, /P, /O, /U, /OE, /UE, /Perms, /EncryptMetadata and,
// below 256-bit AES, the first /ID string) are exactly those the key was taken with, read
// with the same password: the key follows from them. A key is taken only where it proves
// itself on the document's file: under 256-bit AES the /Perms entry decrypts with it to the
// permissions and the marker the file states (where it does not, the library's own reading
// warns, which a reading with the key would not); below, the key gives the /U entry. Any
// other file (another file at the same path, new encryption, a file without encryption) is
// read with the password as before, by a reader of its own. The reading with the key reads
// what the reading with the password reads, warnings included; only what the reader says
// of the passwords (userPasswordMatched, ownerPasswordMatched: neither) differs, which is
// why the document itself is always read with its password.
//
// The key lives as long as the object (the document holds it as long as it is open) and is
// overwritten when it goes; the password is kept only as a salted digest.
class GADocFileKey {
public:
    // The key of a document just read with `password` (null when the document is not
    // encrypted or its key does not prove itself on it).
    static std::shared_ptr<const GADocFileKey> Take(QPDF& opened, const std::string& password);

    // Reads a file into a new reader: `process` hands the reader its input with the password
    // it is given (null for none, as the library takes it). With `key` (may be null) the
    // file is read with the key where the key is the file's (see above), and otherwise with
    // the password; raises what the library raises on that reading.
    static std::unique_ptr<QPDF> Read(const GADocFileKey* key, const std::string& password,
                                      const std::function<void(QPDF&, const char*)>& process);

    // Whether the key is that of the file the reader has read (its encryption entries the
    // ones the key was taken with, on which it proved itself); the password aside.
    bool IsKeyOf(QPDF& reader) const;
    // Whether `password` is the one the key was taken with.
    bool IsFor(const std::string& password) const;

    GADocFileKey(const GADocFileKey&) = delete;
    GADocFileKey& operator=(const GADocFileKey&) = delete;
    ~GADocFileKey();

private:
    GADocFileKey() = default;
    std::string fKey;             // the key's bytes
    std::string fEntries;         // the encryption entries it belongs to
    std::string fSalt;            // of the password digest
    std::string fPasswordDigest;  // SHA-256 of the salt and the password
};

// The /U entry of a file encrypted below 256-bit AES (revisions 2 to 4) with the file key
// `key` and the first /ID string id1: under revision 2 the padding string encrypted with
// the key; above, the digest of the padding and id1 encrypted twenty times with variants of
// the key, followed by 16 bytes of no meaning (the first 16 of the padding).
std::string GAUserEntryOfKey(const std::string& key, int R, const std::string& id1);

// The file key an open document was read with (null for a document without encryption, one
// whose key does not prove itself, and a closed one).
std::shared_ptr<const GADocFileKey> GAGetFileKey(const GADoc& doc);
