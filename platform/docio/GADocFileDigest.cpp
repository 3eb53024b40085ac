/*
 * Seals a finished file in place and later checks the seal, working on the raw bytes through a
 * memory mapping, with no PDF parsing. Fill finds three fixed-width placeholder names, writes the
 * length, digests the result and derives the code from both, so its steps build on each other in
 * that order. Matches takes the filled names from its caller, rejects malformed ones before
 * opening the file, then repeats the same digest and code computations and compares. Both sides
 * share FindOnce, DigestWithout and CodeOf, so a change to one of these makes files filled earlier
 * stop matching.
 */
#include "GADocFileDigest.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/QPDFCryptoProvider.hh>

#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

#include "GHMACDigest.h"

namespace {
// Twenty decimal digits hold the largest 64-bit value, 18446744073709551615.
constexpr size_t kLengthDigits = 20;
constexpr size_t kDigestDigits = 64;

// A file mapped into memory for the time of one fill or comparison.
class MappedFile {
public:
    // Failure is reported only by Data() staying null. An empty file or anything but a regular
    // file counts as failure, and the destructor still closes a descriptor that was opened.
    MappedFile(const std::string& path, bool write) {
        fFd = ::open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        struct stat st {};
        if (fFd < 0 || ::fstat(fFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return;
        // MAP_SHARED is what carries Fill's writes into the file; a private mapping would keep
        // them in memory.
        void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), write ? PROT_READ | PROT_WRITE : PROT_READ,
                         MAP_SHARED, fFd, 0);
        if (p == MAP_FAILED) return;
        fData = static_cast<char*>(p);
        fSize = static_cast<size_t>(st.st_size);
    }
    ~MappedFile() {
        if (fData) ::munmap(fData, fSize);
        if (fFd >= 0) ::close(fFd);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    char* Data() const { return fData; }
    size_t Size() const { return fSize; }

private:
    int fFd = -1;
    char* fData = nullptr;
    size_t fSize = 0;
};

// The place of the only occurrence of `token` as a whole name ("/" before it, no name
// character after it); npos when there is none or more than one.
size_t FindOnce(std::string_view bytes, const std::string& token) {
    const std::string name = "/" + token;
    size_t found = std::string_view::npos;
    for (size_t at = bytes.find(name); at != std::string_view::npos; at = bytes.find(name, at + 1)) {
        const size_t end = at + name.size();
        // A longer name that merely starts with the token is skipped; '#' counts because it starts
        // an escaped character in a PDF name.
        if (end < bytes.size() && (std::isalnum(static_cast<unsigned char>(bytes[end])) || bytes[end] == '#'))
            continue;
        if (found != std::string_view::npos) return std::string_view::npos;
        // Skips the slash and the kind letter, so callers get the offset of the digits themselves.
        found = at + 2;  // the first digit
    }
    return found;
}

std::string Hex(const std::string& raw) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

// The digest of the bytes without the 64 digits at `a` and those at `b` (two places that
// do not overlap).
std::string DigestWithout(std::string_view bytes, size_t a, size_t b) {
    // The places may come in either order, but the unsigned lengths below need the lower one
    // first. With a = 100, b = 300 and 1000 bytes, the ranges hashed are 0-99, 164-299 and
    // 364-999.
    if (b < a) std::swap(a, b);
    auto sha = QPDFCryptoProvider::getImpl();
    sha->SHA2_init(256);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    sha->SHA2_update(data, a);
    sha->SHA2_update(data + a + kDigestDigits, b - a - kDigestDigits);
    sha->SHA2_update(data + b + kDigestDigits, bytes.size() - b - kDigestDigits);
    sha->SHA2_finalize();
    return Hex(sha->SHA2_digest());
}

// The code of the length and digest names under the key, as 64 hex digits.
std::string CodeOf(const std::string& key, const std::string& lengthName, const std::string& digestName) {
    // Both names go in with their kind letters, so Fill and Matches must pass them in the same
    // form.
    return Hex(GHMACDigest::SHA256(key, "file-binding-1\n" + lengthName + "\n" + digestName + "\n"));
}

// Upper-case digits are refused because Hex writes lower case and the values are compared as text.
bool IsHexName(const std::string& name, char kind) {
    if (name.size() != kDigestDigits + 1 || name[0] != kind) return false;
    for (size_t i = 1; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])) && (name[i] < 'a' || name[i] > 'f')) return false;
    return true;
}
}  // namespace

namespace GAFileDigest {
// Placeholders are as wide as the final values, so filling them moves no byte and offsets recorded
// in the file stay right.
std::string LengthPlaceholder() {
    return "L" + std::string(kLengthDigits, '0');
}

std::string DigestPlaceholder() {
    return "D" + std::string(kDigestDigits, '0');
}

std::string CodePlaceholder() {
    return "M" + std::string(kDigestDigits, '0');
}

bool Fill(const std::string& path, const std::string& key) {
    if (key.empty()) return false;
    MappedFile file(path, true);
    if (!file.Data()) return false;
    const std::string_view bytes(file.Data(), file.Size());
    const size_t length = FindOnce(bytes, LengthPlaceholder());
    const size_t digest = FindOnce(bytes, DigestPlaceholder());
    const size_t code = FindOnce(bytes, CodePlaceholder());
    // All three places are known before the first write, so a missing or repeated placeholder
    // leaves the file untouched.
    if (length == std::string_view::npos || digest == std::string_view::npos || code == std::string_view::npos)
        return false;
    const std::string size = std::to_string(file.Size());
    if (size.size() > kLengthDigits) return false;
    // Right-aligns the number over the zeros: size 12345 goes 15 digits in, giving
    // L00000000000000012345.
    std::memcpy(file.Data() + length + kLengthDigits - size.size(), size.data(), size.size());
    // The view shares the mapping, so the digest covers the length just written; hashing earlier
    // would give a value Matches could not reproduce.
    const std::string value = DigestWithout(bytes, digest, code);
    // Starting one byte before the digits takes in the letter L.
    const std::string mac = CodeOf(key, std::string(file.Data() + length - 1, kLengthDigits + 1), "D" + value);
    std::memcpy(file.Data() + digest, value.data(), kDigestDigits);
    std::memcpy(file.Data() + code, mac.data(), kDigestDigits);
    return ::msync(file.Data(), file.Size(), MS_SYNC) == 0;
}

bool Matches(const std::string& path, const std::string& lengthName, const std::string& digestName,
             const std::string& codeName, const std::string& key) {
    // Names still equal to their placeholders belong to a file that was never filled.
    if (key.empty() || lengthName.size() != kLengthDigits + 1 || lengthName[0] != 'L' ||
        !IsHexName(digestName, 'D') || digestName == DigestPlaceholder() || !IsHexName(codeName, 'M') ||
        codeName == CodePlaceholder())
        return false;
    for (size_t i = 1; i < lengthName.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(lengthName[i]))) return false;
    MappedFile file(path, false);
    // Going through a number drops the leading zeros, so L00000000000000012345 compares as 12345.
    // An appended update fails here, before any hashing.
    if (!file.Data() || std::to_string(file.Size()) != std::to_string(std::stoull(lengthName.substr(1)))) return false;
    const std::string_view bytes(file.Data(), file.Size());
    const size_t digest = FindOnce(bytes, digestName);
    const size_t code = FindOnce(bytes, codeName);
    if (digest == std::string_view::npos || code == std::string_view::npos) return false;
    if (DigestWithout(bytes, digest, code) != digestName.substr(1)) return false;
    return GHMACDigest::Equal(CodeOf(key, lengthName, digestName), codeName.substr(1));
}
}  // namespace GAFileDigest
