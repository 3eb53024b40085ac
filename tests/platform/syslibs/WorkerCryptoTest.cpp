/*
 * Checks the worker's qpdf crypto provider in two ways: against published test vectors, and
 * against qpdf's own GnuTLS provider on generated data. The helpers drive any QPDFCryptoImpl
 * through the same sequence of start, data, end and read, so one routine serves both providers.
 * One provider object is used for many operations in turn, which also shows that a new start
 * leaves nothing behind from the operation before. The remaining tests deal with calls out of the
 * plain order and with sizes that must be refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <qpdf/QPDFCryptoProvider.hh>

#include "GQPDFWorkerCrypto.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Two digits make one byte, so "00ff" gives 0 and 255. A single digit left at the end is dropped,
// and text that is not hexadecimal raises from stoi.
Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(const unsigned char* data, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        // The high half comes first: 0xa5 gives 'a' and then '5'.
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}
std::string ToHex(const Bytes& b) { return ToHex(b.data(), b.size()); }
std::string ToHex(const std::string& s) { return ToHex(reinterpret_cast<const unsigned char*>(s.data()), s.size()); }

Bytes RandomBytes(std::mt19937& random, size_t size) {
    Bytes out(size);
    // Keeps the low eight bits of each draw; the caller's generator moves on, so successive calls
    // give different bytes.
    for (auto& b : out) b = static_cast<unsigned char>(random());
    return out;
}

// AES over whole blocks, one block per call as qpdf hands them over.
Bytes AES(QPDFCryptoImpl& crypto, bool encrypt, const Bytes& key, bool cbc, Bytes iv, const Bytes& data,
          bool inPlace = false) {
    // One start serves every block, so in CBC mode the provider itself has to carry the chaining
    // value from call to call. The length of the data must be a multiple of 16, or the last block
    // would reach past the buffers.
    crypto.rijndael_init(encrypt, key.data(), key.size(), cbc, iv.data());
    Bytes out(data.size());
    // A copy, because the in-place variant overwrites its input.
    Bytes in = data;
    for (size_t i = 0; i < data.size(); i += 16) {
        if (inPlace) {
            // With input and output the same, CBC decryption must set the encrypted block aside
            // before overwriting it, as the next block still needs it.
            crypto.rijndael_process(&in[i], &in[i]);
            std::memcpy(&out[i], &in[i], 16);
        } else {
            crypto.rijndael_process(&in[i], &out[i]);
        }
    }
    crypto.rijndael_finalize();
    return out;
}

std::string SHA2(QPDFCryptoImpl& crypto, int bits, const std::vector<std::string>& parts) {
    // The parts are hashed as one message, so {"a", "bc"} must give the digest of "abc".
    crypto.SHA2_init(bits);
    for (const std::string& p : parts)
        crypto.SHA2_update(reinterpret_cast<const unsigned char*>(p.data()), p.size());
    crypto.SHA2_finalize();
    return crypto.SHA2_digest();
}

// The published answers of the ciphers and digests (FIPS-197 appendix C, FIPS 180-2's "abc",
// RFC 6229's first RC4 key).
TEST(WorkerCrypto, KnownAnswers) {
    GQPDFWorkerCrypto crypto;
    const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
    const struct {
        const char* key;
        const char* cipher;
    } aes[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& c : aes) {
        const Bytes key = FromHex(c.key);
        // The initialisation vector plays no part without CBC; the argument just has to point at
        // 16 bytes.
        EXPECT_EQ(ToHex(AES(crypto, true, key, false, Bytes(16), plain)), c.cipher) << c.key;
        EXPECT_EQ(ToHex(AES(crypto, false, key, false, Bytes(16), FromHex(c.cipher))), ToHex(plain)) << c.key;
    }
    EXPECT_EQ(ToHex(SHA2(crypto, 256, {"a", "bc"})),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ToHex(SHA2(crypto, 384, {"abc"})),
              "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7");
    EXPECT_EQ(ToHex(SHA2(crypto, 512, {"ab", "c"})),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
              "454d4423643ce80e2a9ac94fa54ca49f");
    const Bytes key = FromHex("0102030405");
    // Encrypting zeros yields the key stream itself, which is what the published answer lists.
    Bytes stream(16, 0);
    crypto.RC4_init(key.data(), int(key.size()));
    // A null output means that the result replaces the input.
    crypto.RC4_process(stream.data(), stream.size(), nullptr);
    crypto.RC4_finalize();
    EXPECT_EQ(ToHex(stream), "b2396305f03dc027ccc3524a0a1118a8");
    unsigned char digest[16];
    crypto.MD5_init();
    crypto.MD5_update(reinterpret_cast<const unsigned char*>("abc"), 3);
    crypto.MD5_finalize();
    crypto.MD5_digest(digest);
    EXPECT_EQ(ToHex(digest, 16), "900150983cd24fb0d6963f7d28e17f72");
}

// What qpdf reads and writes with the worker's provider is what it reads and writes with its
// own GnuTLS provider: every key size, both AES modes and directions over several chained
// blocks (also in place), RC4 in pieces and with a string key, SHA-2 in pieces.
TEST(WorkerCrypto, AgreesWithQpdfsGnuTLSProvider) {
    // Needs a qpdf that was built with its GnuTLS provider.
    std::shared_ptr<QPDFCryptoImpl> reference = QPDFCryptoProvider::getImpl("gnutls");
    GQPDFWorkerCrypto crypto;
    // A fixed seed makes a failing round come out the same on the next run.
    std::mt19937 random(20261215);
    for (int round = 0; round < 8; ++round) {
        for (size_t keySize : {16, 24, 32}) {
            const Bytes key = RandomBytes(random, keySize);
            const Bytes iv = RandomBytes(random, 16);
            // From 1 block in round 0 to 36 blocks in round 7.
            const Bytes data = RandomBytes(random, 16 * (1 + round * 5));
            for (bool cbc : {true, false}) {
                for (bool encrypt : {true, false}) {
                    // Without CBC the reference gets a zero vector while the worker's provider
                    // below gets the random one, so equal results also show that the vector is
                    // ignored in that mode.
                    const Bytes expected = AES(*reference, encrypt, key, cbc, cbc ? iv : Bytes(16), data);
                    SCOPED_TRACE(testing::Message() << "key " << keySize << " cbc " << cbc << " encrypt " << encrypt);
                    EXPECT_EQ(ToHex(AES(crypto, encrypt, key, cbc, iv, data)), ToHex(expected));
                    EXPECT_EQ(ToHex(AES(crypto, encrypt, key, cbc, iv, data, true)), ToHex(expected));
                }
            }
        }
        // The remainder applies to round * 3, so the key lengths run 5, 8, 11, 14 and then repeat.
        const Bytes rc4Key = RandomBytes(random, 5 + size_t(round) * 3 % 12);
        const Bytes text = RandomBytes(random, 100 + size_t(round) * 37);
        Bytes expected(text.size()), actual(text.size());
        reference->RC4_init(rc4Key.data(), int(rc4Key.size()));
        reference->RC4_process(text.data(), text.size(), expected.data());
        reference->RC4_finalize();
        crypto.RC4_init(rc4Key.data(), int(rc4Key.size()));
        // The text has at least 100 bytes, so both pieces hold data. The second must continue the
        // key stream at byte 30; starting it again would differ from the reference, which took the
        // text in one call.
        crypto.RC4_process(text.data(), 30, actual.data());
        crypto.RC4_process(text.data() + 30, text.size() - 30, actual.data() + 30);
        crypto.RC4_finalize();
        EXPECT_EQ(ToHex(actual), ToHex(expected)) << "RC4 round " << round;

        const std::string message(reinterpret_cast<const char*>(text.data()), text.size());
        for (int bits : {256, 384, 512})
            EXPECT_EQ(ToHex(SHA2(crypto, bits, {message.substr(0, 17), message.substr(17)})),
                      ToHex(SHA2(*reference, bits, {message})))
                << bits;
    }
    const unsigned char stringKey[] = "Key";
    Bytes expected(9), actual(9);
    // A length of -1 means that the key ends at its NUL, here after three bytes.
    reference->RC4_init(stringKey, -1);
    reference->RC4_process(reinterpret_cast<const unsigned char*>("Plaintext"), 9, expected.data());
    crypto.RC4_init(stringKey, -1);
    crypto.RC4_process(reinterpret_cast<const unsigned char*>("Plaintext"), 9, actual.data());
    EXPECT_EQ(ToHex(actual), "bbf316e8d940af0ad3");  // the classic "Key"/"Plaintext" pair
    EXPECT_EQ(ToHex(actual), ToHex(expected));
}

// qpdf ends a digest more than once (an explicit end, then the end inside its digest read) and
// reads it more than once: every end and read after the first gives the digest of the data, as
// qpdf's own provider does, not the digest of no data; a new start begins a new digest.
TEST(WorkerCrypto, ADigestEndedOrReadAgainStaysTheDigestOfItsData) {
    std::shared_ptr<QPDFCryptoImpl> reference = QPDFCryptoProvider::getImpl("gnutls");
    GQPDFWorkerCrypto crypto;
    const std::string data = "two saved files never share an identifier";
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const struct {
        int ends;
        int reads;
    } cases[] = {{1, 1}, {2, 1}, {1, 2}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ends << " ends, " << c.reads << " reads");
        std::vector<std::string> md5, expectedMD5;
        for (QPDFCryptoImpl* impl : {static_cast<QPDFCryptoImpl*>(&crypto), reference.get()}) {
            // Sorts the results by provider, so both run exactly the same sequence of calls.
            std::vector<std::string>& out = impl == &crypto ? md5 : expectedMD5;
            impl->MD5_init();
            impl->MD5_update(bytes, 10);
            impl->MD5_update(bytes + 10, data.size() - 10);
            // The reads come after every end, not just the last: 3 ends with 3 reads give 9
            // digests, and the digest has to survive each further end.
            for (int i = 0; i < c.ends; ++i) {
                impl->MD5_finalize();
                for (int j = 0; j < c.reads; ++j) {
                    unsigned char digest[16];
                    impl->MD5_digest(digest);
                    out.push_back(ToHex(digest, 16));
                }
            }
        }
        EXPECT_EQ(md5, expectedMD5);
        ASSERT_FALSE(md5.empty());
        // Agreeing with the reference is not enough; each digest must also equal the first one.
        EXPECT_EQ(md5, std::vector<std::string>(md5.size(), md5.front()));
        EXPECT_NE(md5.front(), "d41d8cd98f00b204e9800998ecf8427e");  // the digest of no data
        for (int bits : {256, 384, 512}) {
            std::vector<std::string> sha, expectedSHA;
            for (QPDFCryptoImpl* impl : {static_cast<QPDFCryptoImpl*>(&crypto), reference.get()}) {
                std::vector<std::string>& out = impl == &crypto ? sha : expectedSHA;
                impl->SHA2_init(bits);
                impl->SHA2_update(bytes, data.size());
                for (int i = 0; i < c.ends; ++i) {
                    impl->SHA2_finalize();
                    for (int j = 0; j < c.reads; ++j) out.push_back(ToHex(impl->SHA2_digest()));
                }
            }
            EXPECT_EQ(sha, expectedSHA) << bits;
            // The expected value comes from a fresh run with a single end and a single read.
            EXPECT_EQ(sha, std::vector<std::string>(sha.size(), ToHex(SHA2(crypto, bits, {data})))) << bits;
        }
    }
    // A new start after an end makes a new digest.
    unsigned char digest[16];
    crypto.MD5_init();
    crypto.MD5_update(reinterpret_cast<const unsigned char*>("abc"), 3);
    crypto.MD5_finalize();
    // Nothing of "abc" may remain: started and ended with no data, the result is the digest of no
    // data.
    crypto.MD5_init();
    crypto.MD5_finalize();
    crypto.MD5_digest(digest);
    EXPECT_EQ(ToHex(digest, 16), "d41d8cd98f00b204e9800998ecf8427e");
    // After an end, more data needs a new start first; adding it to the finished digest raises.
    EXPECT_THROW(crypto.MD5_update(digest, 1), std::logic_error);
}

// Sizes qpdf never asks for are refused rather than read past the key; random data comes.
TEST(WorkerCrypto, RefusesUnsupportedSizesAndGivesRandomData) {
    GQPDFWorkerCrypto crypto;
    // Longer than any size tried below, so a refusal depends on the size given and not on the
    // buffer.
    const Bytes key(64, 7);
    Bytes block(16);
    EXPECT_THROW(crypto.rijndael_init(true, key.data(), 20, true, block.data()), std::logic_error);
    // The refused start above left no cipher set up, so there is nothing to process a block with.
    EXPECT_THROW(crypto.rijndael_process(block.data(), block.data()), std::logic_error);
    EXPECT_THROW(crypto.SHA2_init(224), std::logic_error);
    // Zero is refused, whereas -1 asks for the length of a string key.
    EXPECT_THROW(crypto.RC4_init(key.data(), 0), std::logic_error);
    Bytes a(32), b(32);
    crypto.provideRandomData(a.data(), a.size());
    crypto.provideRandomData(b.data(), b.size());
    // Two draws of 32 random bytes practically never match, and buffers left unwritten would both
    // be zero and fail here.
    EXPECT_NE(a, b);
}

}  // namespace
