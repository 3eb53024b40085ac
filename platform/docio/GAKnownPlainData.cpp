/*
 * Remembers pairs of stored and decoded stream bytes in one process-wide queue, keyed by owning
 * document and object id, with a mutex over the queue and its byte total. Know adds an entry at
 * the back and drops old ones from the front. Find copies an entry out under the lock, then checks
 * it against the stream as it now stands with the lock released.
 */
#include "GAKnownPlainData.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>

#include <cstring>
#include <deque>
#include <mutex>

namespace {
// How many streams are remembered (a job's embedded font programs), and how many decoded
// bytes at most; the oldest go first.
constexpr size_t kKnownRemembered = 32;
constexpr size_t kKeptBytes = 64u << 20;

struct Known {
    // Only compared, never dereferenced, so an entry may outlast its document.
    QPDF* owner = nullptr;
    QPDFObjGen og;
    std::shared_ptr<const std::string> raw;
    std::shared_ptr<const std::string> plain;
};

std::mutex gLock;
std::deque<Known> gKnown;
size_t gKeptBytes = 0;

// The caller holds gLock. The size is subtracted first because erasing destroys the entry it is
// read from.
void Forget(std::deque<Known>::iterator it) {
    gKeptBytes -= it->plain->size();
    gKnown.erase(it);
}

// Whether the stream's filters are Flate alone, without parameters.
bool FlateAlone(QPDFObjectHandle dict) {
    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
    if (!filter.isName() || filter.getName() != "/FlateDecode") return false;
    QPDFObjectHandle parms = dict.getKey("/DecodeParms");
    if (parms.isArray() && parms.getArrayNItems() == 1) parms = parms.getArrayItem(0);
    return parms.isNull();
}

// Compares the piped bytes with the expected ones without keeping them.
class SameBytes : public Pipeline {
public:
    explicit SameBytes(const std::string& expected) : Pipeline("same bytes", nullptr), fExpected(expected) {}
    void write(unsigned char const* data, size_t len) override {
        if (fDiffers) return;
        // fSize never passes the expected size, so the subtraction cannot wrap. With 10 bytes
        // expected and 8 matched, a 3-byte chunk is longer than the 2 left and counts as a
        // difference.
        if (len > fExpected.size() - fSize || std::memcmp(fExpected.data() + fSize, data, len) != 0) {
            fDiffers = true;
            return;
        }
        fSize += len;
    }
    void finish() override {}
    bool Same() const { return !fDiffers && fSize == fExpected.size(); }

private:
    const std::string& fExpected;
    size_t fSize = 0;
    bool fDiffers = false;
};
}  // namespace

namespace GAKnownPlainData {
void Know(QPDFObjectHandle stream, std::shared_ptr<const std::string> raw, std::shared_ptr<const std::string> plain) {
    if (!raw || !plain || plain->size() > kKeptBytes || !stream.isStream() || !stream.isIndirect()) return;
    if (!FlateAlone(stream.getDict())) return;
    Known k{stream.getOwningQPDF(), stream.getObjGen(), std::move(raw), std::move(plain)};
    std::lock_guard<std::mutex> guard(gLock);
    for (auto it = gKnown.begin(); it != gKnown.end(); ++it)
        if (it->owner == k.owner && it->og == k.og) {
            Forget(it);
            break;
        }
    gKeptBytes += k.plain->size();
    // Know refuses plain data above kKeptBytes, so the loop below stops before it reaches the
    // entry just added.
    gKnown.push_back(std::move(k));
    while (gKnown.size() > kKnownRemembered || gKeptBytes > kKeptBytes) Forget(gKnown.begin());
}

std::shared_ptr<const std::string> Find(QPDFObjectHandle stream) {
    if (!stream.isStream() || !stream.isIndirect()) return nullptr;
    Known found;
    {
        std::lock_guard<std::mutex> guard(gLock);
        for (const Known& k : gKnown)
            if (k.owner == stream.getOwningQPDF() && k.og == stream.getObjGen()) {
                // The copied shared pointers keep both strings alive if another thread drops the
                // entry before the comparison ends.
                found = k;
                break;
            }
    }
    if (!found.raw) return nullptr;
    try {
        if (!FlateAlone(stream.getDict())) return nullptr;
        SameBytes same(*found.raw);
        // Level none pipes the stored bytes without inflating them; Same also fails when the
        // stream ends early.
        if (!stream.pipeStreamData(&same, nullptr, 0, qpdf_dl_none, true, false) || !same.Same()) return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
    return found.plain;
}

void Clear() {
    std::lock_guard<std::mutex> guard(gLock);
    gKnown.clear();
    gKeptBytes = 0;
}
}  // namespace GAKnownPlainData
