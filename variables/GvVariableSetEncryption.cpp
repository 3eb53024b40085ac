// The encrypted form of variable sets: a 64-byte header (masked password digest and salt,
// a check digest, random fields) followed by the AES-encrypted plain document, stored as
// hexadecimal text in the element "Encrypted". The key derives from values stored in the
// file plus a fixed 16-byte sequence, so the form hides the contents from casual readers;
// it does not protect secrets from anyone who has the program.

#include <algorithm>
#include <mutex>

#include <libxml/xmlwriter.h>

#include "GAESEnDeCrypt.h"
#include "GMD5Digest.h"
#include "GPreferences.h"
#include "GSecureRandom.h"
#include "GlxParseSupport.h"
#include "GlxTreeSupport.h"
#include "GvVariableSet.h"

namespace {
// The header is laid out as 11 random bytes, 16 of masked hash, 16 of masked salt, 16 of check
// digest and 5 random bytes: 11 + 48 + 5 = 64. BuildEncryptedStream and ReadEncryptedHeader both
// rely on these sizes, so changing one makes existing files unreadable.
constexpr size_t kRandomPrefixSize = 11;
constexpr size_t kRandomSuffixSize = 5;
constexpr size_t kDigestSize = 16;
constexpr size_t kHeaderSize = kRandomPrefixSize + 3 * kDigestSize + kRandomSuffixSize;  // 64

std::mutex gKeyLock;
// Guarded by gKeyLock. An empty buffer means that no override is set.
GBuffer gKeySequenceOverride;

const xmlChar* EncryptionXml(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// Frees a libxml2 text writer and its memory buffer.
struct MemoryWriter {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr writer = nullptr;
    MemoryWriter() {
        if (!buffer) throw GException(kGErrOutOfMemory);
        writer = xmlNewTextWriterMemory(buffer, 0);
        if (!writer) {
            // The destructor does not run for an object whose constructor throws, so the buffer
            // has to be freed here.
            xmlBufferFree(buffer);
            throw GException(kGErrOutOfMemory);
        }
    }
    ~MemoryWriter() {
        if (writer) xmlFreeTextWriter(writer);
        xmlBufferFree(buffer);
    }
    // Ends the writer so that the buffer holds everything written.
    GBuffer Finish() {
        // Freeing the writer flushes its pending output into the buffer, so this must come before
        // the content is read. The pointer is then cleared to keep the destructor from freeing the
        // writer again.
        xmlFreeTextWriter(writer);
        writer = nullptr;
        return GBuffer(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                       static_cast<size_t>(xmlBufferLength(buffer)));
    }
    MemoryWriter(const MemoryWriter&) = delete;
    MemoryWriter& operator=(const MemoryWriter&) = delete;
};

// The libxml2 writer functions return a negative number on failure and a byte count otherwise, so
// zero passes.
void EncryptionCheckWrite(int result) {
    if (result < 0) throw GCustomException(kGxfMsgWriteError);
}
}  // namespace

GBuffer GetDefaultVariableSetKeySequence() {
    // Built byte by byte at run time.
    GBuffer sequence;
    unsigned value = 0x6B;
    for (size_t i = 0; i < kDigestSize; ++i) {
        // The mask keeps the running value within one byte. Any change to these constants changes
        // the derived key, and sets written with the default sequence could no longer be
        // decrypted.
        value = (value * 73 + 41 + static_cast<unsigned>(i)) & 0xFF;
        sequence.Append(static_cast<char>(value));
    }
    return sequence;
}

// Passing an empty buffer removes the override, and lookups go back to the preference or the
// default.
void SetVariableSetKeySequence(const GBuffer& sequence) {
    std::lock_guard<std::mutex> guard(gKeyLock);
    gKeySequenceOverride = sequence;
}

// Looks in three places in turn: the override, the preference, the built-in default. The lock
// covers just the override and is released before the preferences are read.
GBuffer GetVariableSetKeySequence() {
    {
        std::lock_guard<std::mutex> guard(gKeyLock);
        if (!gKeySequenceOverride.IsEmpty()) return gKeySequenceOverride;
    }
    GBuffer hex;
    if (GPreferences::Get(GPreferences::kAnyModule, GBuffer("VariableSets"), GBuffer("EncryptionKeySequence"), hex)) {
        GBuffer bytes;
        // A preference that is not valid hex or does not give exactly 16 bytes is passed over
        // silently in favour of the default.
        if (GHexDecode(hex, bytes) && bytes.GetSize() == kDigestSize) return bytes;
    }
    return GetDefaultVariableSetKeySequence();
}

GBuffer RandomBytes(size_t count) {
    return GSecureRandom::Bytes(count);
}

GBuffer NewPasswordSalt() {
    return RandomBytes(kDigestSize);
}

GBuffer DigestOfConcatenation(const GBuffer& a, const GBuffer& b) {
    return GMD5Digest::DigestToBuffer(a + b);
}

// Computes MD5(MD5(password) + salt). The result serves as the stored hash and as input to the
// key, so the order of the two parts is part of the file format.
GBuffer HashVariableSetPassword(const GString& password, const GBuffer& salt) {
    return DigestOfConcatenation(GMD5Digest::DigestToBuffer(password.GetBuffer()), salt);
}

GBuffer XorBuffers(const GBuffer& value, const GBuffer& mask) {
    GBuffer out = value;
    // Stops at the shorter buffer, and bytes of the value beyond the mask stay as they are. Since
    // XOR undoes itself, the same call both masks and unmasks.
    for (size_t i = 0; i < out.GetSize() && i < mask.GetSize(); ++i) out[i] = static_cast<char>(out[i] ^ mask[i]);
    return out;
}

GBuffer MaskWithDigest(const GBuffer& value, const GBuffer& data) {
    return XorBuffers(value, GMD5Digest::DigestToBuffer(data));
}

// Computes MD5(MD5(hash + salt) + sequence), which gives a 16-byte key. The sequence is fetched at
// each call, so a set must be read under the same sequence it was written with.
GBuffer DeriveVariableSetKey(const GBuffer& hash, const GBuffer& salt) {
    return DigestOfConcatenation(GMD5Digest::DigestToBuffer(hash + salt), GetVariableSetKeySequence());
}

std::unique_ptr<GInStream> CreateEncryptingStream(std::unique_ptr<GInStream> source, const GBuffer& hash,
                                                  const GBuffer& salt) {
    return std::make_unique<GAESEnDeCrypt>(std::move(source), DeriveVariableSetKey(hash, salt), GAESEnDeCrypt::kEncrypt,
                                           GAESEnDeCrypt::kModeCBC);
}

std::unique_ptr<GInStream> CreateDecryptingStream(std::unique_ptr<GInStream> source, const GBuffer& hash,
                                                  const GBuffer& salt) {
    return std::make_unique<GAESEnDeCrypt>(std::move(source), DeriveVariableSetKey(hash, salt), GAESEnDeCrypt::kDecrypt,
                                           GAESEnDeCrypt::kModeCBC);
}

// Digests the prefix and then the whole stream. The stream is rewound first so that no byte is
// missed, and again at the end because BuildEncryptedStream still has to hand it on for output. It
// must therefore yield the same bytes on a second pass.
GBuffer ComputeEncryptedCheck(const GBuffer& prefix, GInStream& stream) {
    GMD5Digest digest;
    digest.Update(prefix);
    stream.Reset();
    char chunk[4096];
    for (size_t n; (n = stream.Read(chunk, sizeof chunk)) > 0;) digest.Update(chunk, n);
    stream.Reset();
    return digest.Finish();
}

namespace {
// The header bytes, then everything a stream yields.
class HeaderThenStream : public GInStream {
public:
    HeaderThenStream(GBuffer header, std::unique_ptr<GInStream> rest)
        : fHeader(std::move(header)), fRest(std::move(rest)) {}
    size_t Read(void* data, size_t size) override {
        size_t done = 0;
        // One call may span both parts: a first read of 4096 bytes takes the 64 header bytes and
        // asks the stream for the other 4032.
        if (fPos < fHeader.GetSize()) {
            done = std::min(size, fHeader.GetSize() - fPos);
            std::copy_n(fHeader.GetData() + fPos, done, static_cast<char*>(data));
            fPos += done;
        }
        if (done < size) done += fRest->Read(static_cast<char*>(data) + done, size - done);
        return done;
    }
    bool Reset() override {
        fPos = 0;
        return fRest->Reset();
    }
    bool IsEOF() const override { return fPos >= fHeader.GetSize() && fRest->IsEOF(); }

private:
    GBuffer fHeader;
    std::unique_ptr<GInStream> fRest;
    size_t fPos = 0;
};
}  // namespace

std::unique_ptr<GInStream> BuildEncryptedStream(const GBuffer& hash, const GBuffer& salt,
                                                std::unique_ptr<GInStream> ciphertext) {
    // Fresh random bytes for each call make the header differ even when the same set is written
    // twice.
    const GBuffer r = RandomBytes(kRandomPrefixSize);
    const GBuffer o = RandomBytes(kRandomSuffixSize);
    // The check covers the unmasked hash and salt, so the reader has to unmask them before it can
    // compare.
    const GBuffer check = ComputeEncryptedCheck(r + hash + salt + o, *ciphertext);
    // The two masks come from the same random bytes in opposite order, r + o for the hash and o +
    // r for the salt. ReadEncryptedHeader must use the same orders.
    GBuffer header = r + MaskWithDigest(hash, r + o) + MaskWithDigest(salt, o + r) + check + o;
    return std::make_unique<HeaderThenStream>(std::move(header), std::move(ciphertext));
}

bool ReadEncryptedHeader(const GBuffer& bytes, GBuffer& hash, GBuffer& salt, GBuffer& ciphertext) {
    hash.Clear();
    salt.Clear();
    ciphertext.Clear();
    // Input of exactly 64 bytes goes on with an empty ciphertext; anything shorter is refused with
    // the outputs already cleared.
    if (bytes.GetSize() < kHeaderSize) return false;
    size_t at = 0;
    // Each call moves the position on, so the calls below must stay in header order.
    auto take = [&](size_t n) {
        GBuffer part = bytes.SubBuffer(at, n);
        at += n;
        return part;
    };
    const GBuffer r = take(kRandomPrefixSize);
    const GBuffer maskedHash = take(kDigestSize);
    const GBuffer maskedSalt = take(kDigestSize);
    const GBuffer check = take(kDigestSize);
    const GBuffer o = take(kRandomSuffixSize);
    const GBuffer h = MaskWithDigest(maskedHash, r + o);
    const GBuffer s = MaskWithDigest(maskedSalt, o + r);
    GMemoryInStream rest(bytes.SubBuffer(kHeaderSize));
    // The outputs are assigned after this comparison, so a mismatch leaves all three empty.
    if (ComputeEncryptedCheck(r + h + s + o, rest) != check) return false;
    hash = h;
    salt = s;
    ciphertext = rest.GetData();
    return true;
}

void GvVariableSet::WriteEncryptedContents(xmlTextWriterPtr writer) {
    // The plain document, written by a temporary set over the same variable records.
    GBuffer plain;
    {
        MemoryWriter memory;
        EncryptionCheckWrite(xmlTextWriterSetIndent(memory.writer, 1));
        EncryptionCheckWrite(xmlTextWriterSetIndentString(memory.writer, EncryptionXml("  ")));
        EncryptionCheckWrite(xmlTextWriterStartDocument(memory.writer, nullptr, "UTF-8", nullptr));
        // The temporary set gets the texts, names and records, but not this set's encrypted flag,
        // hash or salt.
        GvVariableSet plainSet;
        plainSet.SetLocalizedName(GetLocalizedName());
        plainSet.SetLocalizedDescription(GetLocalizedDescription());
        plainSet.fNames = fNames;
        plainSet.fVariables = fVariables;
        plainSet.WriteXml(memory.writer);
        EncryptionCheckWrite(xmlTextWriterEndDocument(memory.writer));
        plain = memory.Finish();
    }
    auto ciphertext = CreateEncryptingStream(std::make_unique<GMemoryInStream>(plain), fPasswordHash, fPasswordSalt);
    // The hash and salt that made the key also go into the header, from which ReadEncryptedElement
    // recovers them.
    const GBuffer content = BuildEncryptedStream(fPasswordHash, fPasswordSalt, std::move(ciphertext))->ReadAll();
    // Hex turns the binary content into characters that XML text can hold, at two per byte: the
    // header alone takes 128.
    const GBuffer hex = GHexEncode(content, false);
    EncryptionCheckWrite(
        xmlTextWriterWriteElement(writer, EncryptionXml("Encrypted"), EncryptionXml(hex.Str().c_str())));
}

void GvVariableSet::ReadEncryptedElement(xmlNode* element) {
    GBuffer bytes, hash, salt, ciphertext;
    if (!GHexDecode(GlxTreeSupport::ReadTextUTF8(element, false), bytes) ||
        !ReadEncryptedHeader(bytes, hash, salt, ciphertext)) {
        SetInvalid();
        return;
    }
    // Nothing is decrypted yet. The ciphertext is kept until ParseDecryptedDocument runs, which
    // needs the hash and salt stored here to derive the key.
    fEncrypted = true;
    fPasswordHash = hash;
    fPasswordSalt = salt;
    fRead.ciphertext = std::make_unique<GBuffer>(std::move(ciphertext));
}

// Requires that ReadEncryptedElement has stored a ciphertext, which is dereferenced without a
// test.
void GvVariableSet::ParseDecryptedDocument() {
    GBuffer plain;
    try {
        plain =
            CreateDecryptingStream(std::make_unique<GMemoryInStream>(*fRead.ciphertext), fPasswordHash, fPasswordSalt)
                ->ReadAll();
    } catch (const GException&) {
        // Another key sequence or damaged data: the set cannot be read.
        SetInvalid();
        return;
    }
    xmlDocPtr document = GlxParseSupport::ParseMemorySafely(plain.GetData(), plain.GetSize());
    if (!document) {
        SetInvalid();
        return;
    }
    // The document is read into a separate set, so this one takes over contents only once they
    // have proved valid.
    GvVariableSet inner;
    try {
        inner.ReadXml(document);
    } catch (...) {
        // libxml2 documents are not freed by unwinding, so the tree is released before the
        // exception goes on.
        xmlFreeDoc(document);
        throw;
    }
    xmlFreeDoc(document);
    if (!inner.IsValid()) {
        SetInvalid();
        return;
    }
    TakeContentsOf(inner);
}
