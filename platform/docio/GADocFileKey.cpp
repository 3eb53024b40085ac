#include "GADocFileKey.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFCryptoImpl.hh>
#include <qpdf/QPDFCryptoProvider.hh>
#include <qpdf/QUtil.hh>

#include <cstring>
#include <optional>

namespace {
// Overwrites the bytes of a string that held a key or a password before it goes.
void Wipe(std::string& s) {
    if (!s.empty()) explicit_bzero(&s[0], s.size());
    s.clear();
}

const unsigned char kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                    0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                    0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// The entries of the file's encryption that its key follows from, each as it is written
// (a value of another kind or another spelling counts as another entry); nullopt for a
// file without an encryption dictionary.
std::optional<std::string> EncryptionEntries(QPDF& q) {
    QPDFObjectHandle trailer = q.getTrailer();
    QPDFObjectHandle encrypt = trailer.getKey("/Encrypt");
    if (!encrypt.isDictionary()) return std::nullopt;
    std::string entries;
    auto add = [&](const char* name, QPDFObjectHandle value) {
        const std::string text = value.unparseResolved();
        entries.append(name).append(std::to_string(text.size())).append(":").append(text);
    };
    for (const char* name :
         {"/Filter", "/V", "/R", "/Length", "/P", "/O", "/U", "/OE", "/UE", "/Perms", "/EncryptMetadata"})
        add(name, encrypt.getKey(name));
    QPDFObjectHandle V = encrypt.getKey("/V");
    if (!V.isInteger()) return std::nullopt;
    if (V.getIntValue() < 5) {
        // Below 256-bit AES the key depends on the first /ID string as well.
        QPDFObjectHandle id = trailer.getKey("/ID");
        const bool array = id.isArray();
        add("/ID#", QPDFObjectHandle::newInteger(array ? id.getArrayNItems() : -1));
        add("/ID0", array && id.getArrayNItems() > 0 ? id.getArrayItem(0) : QPDFObjectHandle::newNull());
    }
    return entries;
}

std::string RC4(QPDFCryptoImpl& crypto, const std::string& key, const std::string& bytes) {
    std::string out(bytes.size(), '\0');
    crypto.RC4_init(reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()));
    crypto.RC4_process(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       reinterpret_cast<unsigned char*>(&out[0]));
    crypto.RC4_finalize();
    return out;
}

// Whether the key is the one the file's encryption entries state: under 256-bit AES its
// /Perms entry decrypts with the key to the file's permissions, the /EncryptMetadata flag
// and the marker "adb" (what the library checks when it derives the key from a password,
// and warns of where it does not hold); below, the key gives the file's /U entry (how the
// library accepts a user password).
bool KeyProvesItself(const std::string& key, QPDF& q) {
    QPDFObjectHandle trailer = q.getTrailer();
    QPDFObjectHandle encrypt = trailer.getKey("/Encrypt");
    if (!encrypt.isDictionary()) return false;
    QPDFObjectHandle V = encrypt.getKey("/V"), R = encrypt.getKey("/R"), P = encrypt.getKey("/P");
    QPDFObjectHandle U = encrypt.getKey("/U");
    if (!V.isInteger() || !R.isInteger() || !P.isInteger() || !U.isString() || key.empty()) return false;
    auto crypto = QPDFCryptoProvider::getImpl();
    if (V.getIntValue() >= 5) {
        QPDFObjectHandle perms = encrypt.getKey("/Perms");
        if (key.size() != 32 || !perms.isString()) return false;
        std::string block = perms.getStringValue();
        if (block.size() < 16) return false;
        unsigned char iv[16] = {0};
        unsigned char clear[16];
        crypto->rijndael_init(false, reinterpret_cast<const unsigned char*>(key.data()), key.size(), true, iv);
        crypto->rijndael_process(reinterpret_cast<unsigned char*>(&block[0]), clear);
        crypto->rijndael_finalize();
        QPDFObjectHandle metadata = encrypt.getKey("/EncryptMetadata");
        const bool encryptsMetadata = !(V.getIntValue() >= 4 && metadata.isBool() && !metadata.getBoolValue());
        const auto p = static_cast<unsigned long long>(P.getIntValue());
        unsigned char expected[12];
        for (int i = 0; i < 4; ++i) expected[i] = static_cast<unsigned char>((p >> (8 * i)) & 0xff);
        for (int i = 4; i < 8; ++i) expected[i] = 0xff;
        expected[8] = encryptsMetadata ? 'T' : 'F';
        expected[9] = 'a';
        expected[10] = 'd';
        expected[11] = 'b';
        const bool same = std::memcmp(clear, expected, sizeof expected) == 0;
        explicit_bzero(clear, sizeof clear);
        return same;
    }
    const std::string u = U.getStringValue();
    if (u.size() < 32) return false;
    QPDFObjectHandle id = trailer.getKey("/ID");
    const std::string id1 = id.isArray() && id.getArrayNItems() == 2 && id.getArrayItem(0).isString()
                                ? id.getArrayItem(0).getStringValue()
                                : std::string();
    return GAUserEntryOfKey(key, static_cast<int>(R.getIntValue()), id1).compare(0, R.getIntValue() >= 3 ? 16 : 32,
                                                                                 u, 0, R.getIntValue() >= 3 ? 16 : 32) == 0;
}

std::string PasswordDigest(const std::string& salt, const std::string& password) {
    auto crypto = QPDFCryptoProvider::getImpl();
    crypto->SHA2_init(256);
    crypto->SHA2_update(reinterpret_cast<const unsigned char*>(salt.data()), salt.size());
    crypto->SHA2_update(reinterpret_cast<const unsigned char*>(password.data()), password.size());
    crypto->SHA2_finalize();
    return crypto->SHA2_digest();
}
}  // namespace

std::string GAUserEntryOfKey(const std::string& key, int R, const std::string& id1) {
    auto crypto = QPDFCryptoProvider::getImpl();
    const std::string padding(reinterpret_cast<const char*>(kPadding), sizeof kPadding);
    if (R == 2) return RC4(*crypto, key, padding);
    crypto->MD5_init();
    crypto->MD5_update(kPadding, sizeof kPadding);
    crypto->MD5_update(reinterpret_cast<const unsigned char*>(id1.data()), id1.size());
    crypto->MD5_finalize();
    QPDFCryptoImpl::MD5_Digest digest;
    crypto->MD5_digest(digest);
    std::string u(reinterpret_cast<const char*>(digest), sizeof digest);
    for (int i = 0; i < 20; ++i) {
        std::string roundKey = key;
        for (char& c : roundKey) c = static_cast<char>(c ^ i);
        u = RC4(*crypto, roundKey, u);
        Wipe(roundKey);
    }
    u.append(padding, 0, 16);  // 16 bytes of no meaning
    return u;
}

std::shared_ptr<const GADocFileKey> GADocFileKey::Take(QPDF& opened, const std::string& password) {
    try {
        if (!opened.isEncrypted()) return nullptr;
        std::optional<std::string> entries = EncryptionEntries(opened);
        if (!entries) return nullptr;
        std::string key = opened.getEncryptionKey();
        if (!KeyProvesItself(key, opened)) {
            Wipe(key);
            return nullptr;
        }
        std::shared_ptr<GADocFileKey> taken(new GADocFileKey);
        taken->fKey = std::move(key);
        taken->fEntries = std::move(*entries);
        taken->fSalt.assign(16, '\0');
        QPDFCryptoProvider::getImpl()->provideRandomData(reinterpret_cast<unsigned char*>(&taken->fSalt[0]),
                                                         taken->fSalt.size());
        taken->fPasswordDigest = PasswordDigest(taken->fSalt, password);
        return taken;
    } catch (...) {
        return nullptr;
    }
}

GADocFileKey::~GADocFileKey() {
    Wipe(fKey);
    Wipe(fPasswordDigest);
}

bool GADocFileKey::IsFor(const std::string& password) const {
    std::string digest = PasswordDigest(fSalt, password);
    const bool same = digest == fPasswordDigest;
    Wipe(digest);
    return same;
}

bool GADocFileKey::IsKeyOf(QPDF& reader) const {
    // The key proved itself on these entries when it was taken: on the same entries it does
    // again (the proof reads nothing else), and needs no second run.
    try {
        const std::optional<std::string> entries = EncryptionEntries(reader);
        return entries && *entries == fEntries;
    } catch (...) {
        return false;
    }
}

std::unique_ptr<QPDF> GADocFileKey::Read(const GADocFileKey* key, const std::string& password,
                                         const std::function<void(QPDF&, const char*)>& process) {
    if (key && key->IsFor(password)) {
        auto reader = std::make_unique<QPDF>();
        reader->setSuppressWarnings(true);
        reader->setPasswordIsHexKey(true);
        std::string hex = QUtil::hex_encode(key->fKey);
        bool fits = false;
        try {
            process(*reader, hex.c_str());
            fits = key->IsKeyOf(*reader);
        } catch (...) {
            // Read with the password below: that reading gives the file's own errors.
        }
        Wipe(hex);
        if (fits) return reader;
    }
    auto reader = std::make_unique<QPDF>();
    reader->setSuppressWarnings(true);
    process(*reader, password.empty() ? nullptr : password.c_str());
    return reader;
}
