#include "GAStreamLimits.h"

#include "GGuardedValue.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <tuple>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>

namespace {
GGuardedValue<GAStreamLimits> gLimits;

// The limit on decoded data of a stream with `encoded` raw bytes, under the limits and a
// lower bound of the one decode (maxBytes above 0). Data up to the floor pass whatever the
// encoded length; past it, at most the allowed expansion of the encoded length.
uint64_t LimitFor(GAStreamLimits limits, uint64_t maxBytes, uint64_t encoded) {
    if (maxBytes > 0) {
        limits.maxBytes = std::min(limits.maxBytes, maxBytes);
        limits.floorBytes = std::min(limits.floorBytes, limits.maxBytes);
    }
    uint64_t limit = limits.maxBytes;
    if (encoded <= limit / std::max<uint64_t>(limits.maxExpansion, 1))
        limit = std::max(limits.floorBytes, encoded * limits.maxExpansion);
    return limit;
}

uint64_t EncodedLength(QPDFObjectHandle stream) {
    struct Counter : Pipeline {
        Counter() : Pipeline("counter", nullptr) {}
        void write(unsigned char const*, size_t len) override { count += len; }
        void finish() override {}
        uint64_t count = 0;
    } counter;
    try {
        stream.pipeStreamData(&counter, 0, qpdf_dl_none, true, false);
    } catch (...) {
    }
    return counter.count;
}

// Counts piped bytes; past the floor the limit comes down to the allowed expansion of the
// encoded length (measured only then, since most streams never get there).
class BoundedSink : public Pipeline {
public:
    // Raised by a sink that has counted enough (not a std::exception, so that the library
    // lets it through rather than warning of damage).
    struct Enough {};

    BoundedSink(QPDFObjectHandle stream, std::string* out, uint64_t maxBytes = 0, uint64_t enough = 0)
        : Pipeline("bounded-sink", nullptr), fStream(stream), fOut(out), fLimits(GAStreamLimits::Get()),
          fMaxBytes(maxBytes), fEnough(enough) {
        // Up to the floor (or the lower bound of this decode below it) the encoded length is not
        // measured; the limit is at least that.
        fFloor = maxBytes > 0 ? std::min({fLimits.floorBytes, fLimits.maxBytes, maxBytes}) : fLimits.floorBytes;
        fLimit = LimitFor(fLimits, fMaxBytes, UINT64_MAX);
    }
    void write(unsigned char const* data, size_t len) override {
        if (fCount + len > fFloor && !fExpansionChecked) {
            fExpansionChecked = true;
            fEncoded = EncodedLength(fStream);
            fLimit = LimitFor(fLimits, fMaxBytes, fEncoded);
        }
        if (fCount + len > fLimit) {
            fOverflow = true;
            fReached = fCount + len;
            throw GAStreamLimitExceeded(fLimit);
        }
        fCount += len;
        if (fOut) fOut->append(reinterpret_cast<const char*>(data), len);
        if (fEnough > 0 && fCount >= fEnough) {
            fHadEnough = true;
            throw Enough();
        }
    }
    void finish() override {}
    bool HadEnough() const { return fHadEnough; }
    uint64_t GetCount() const { return fCount; }
    // The library turns what a pipeline throws into a warning and a failed read: this
    // tells the limit apart from damaged data.
    bool Overflowed() const { return fOverflow; }
    void ThrowIfOverflowed() const {
        if (fOverflow) throw GAStreamLimitExceeded(fLimit);
    }
    uint64_t GetReached() const { return fReached; }
    uint64_t GetEncoded() const { return fEncoded; }

private:
    QPDFObjectHandle fStream;
    std::string* fOut;
    GAStreamLimits fLimits;
    uint64_t fMaxBytes = 0;
    uint64_t fEnough = 0;
    bool fHadEnough = false;
    uint64_t fFloor = 0;
    uint64_t fLimit = 0;
    uint64_t fCount = 0;
    uint64_t fReached = 0;
    uint64_t fEncoded = 0;
    bool fExpansionChecked = false;
    bool fOverflow = false;
};

// Refusals for size, each known by the stream as it stands: its document (the library's id of
// it, never reused in the process), object and generation, whether the decode undid its
// filters, and the entries a change of its data changes.
using RefusalKey = std::tuple<unsigned long long, int, int, bool, std::string, std::string, std::string>;
struct Refusal {
    uint64_t reached = 0;  // the data decode to at least this many bytes
    uint64_t encoded = 0;  // raw bytes of the stream
};
constexpr size_t kMaxRefusals = 4096;
std::mutex gRefusalLock;
std::map<RefusalKey, Refusal> gRefusals;
std::atomic<size_t> gNumRefusals{0};
std::atomic<uint64_t> gDecodes{0};

// Whether the library undoes every filter of the stream at the level (it undoes all or none).
bool UndoesAllFilters(QPDFObjectHandle dict, qpdf_stream_decode_level_e level) {
    static const std::pair<const char*, qpdf_stream_decode_level_e> kFilters[] = {
        {"/FlateDecode", qpdf_dl_generalized},    {"/Fl", qpdf_dl_generalized},  {"/LZWDecode", qpdf_dl_generalized},
        {"/LZW", qpdf_dl_generalized},            {"/ASCII85Decode", qpdf_dl_generalized},
        {"/A85", qpdf_dl_generalized},            {"/ASCIIHexDecode", qpdf_dl_generalized},
        {"/AHx", qpdf_dl_generalized},            {"/RunLengthDecode", qpdf_dl_specialized},
        {"/RL", qpdf_dl_specialized},             {"/DCTDecode", qpdf_dl_all},
        {"/DCT", qpdf_dl_all}};
    auto undone = [&](QPDFObjectHandle name) {
        if (!name.isName()) return false;
        for (const auto& [filter, needed] : kFilters)
            if (name.getName() == filter) return level >= needed;
        return false;
    };
    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (filter.isNull()) return true;
    if (!filter.isArray()) return undone(filter);
    for (int i = 0; i < filter.getArrayNItems(); ++i)
        if (!undone(filter.getArrayItem(i))) return false;
    return true;
}

bool KeyOf(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, RefusalKey& key) {
    const QPDFObjGen og = stream.getObjGen();
    QPDF* owner = stream.getOwningQPDF();
    if (og.getObj() == 0 || !owner) return false;
    QPDFObjectHandle dict = stream.getDict();
    key = RefusalKey{owner->getUniqueId(),
                     og.getObj(),
                     og.getGen(),
                     UndoesAllFilters(dict, level),
                     dict.getKey("/Length").unparse(),
                     dict.getKey("/Filter").unparse(),
                     dict.getKey("/DecodeParms").unparse()};
    return true;
}

// What is known of the stream's decoded size at the level (reached 0: nothing).
Refusal KnownRefusal(QPDFObjectHandle stream, qpdf_stream_decode_level_e level) {
    if (gNumRefusals.load() == 0) return Refusal();
    RefusalKey key;
    if (!KeyOf(stream, level, key)) return Refusal();
    std::lock_guard<std::mutex> guard(gRefusalLock);
    auto found = gRefusals.find(key);
    return found == gRefusals.end() ? Refusal() : found->second;
}

// Raises GAStreamLimitExceeded when the stream is known to decode past the limit of this decode.
void RefuseIfKnown(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, uint64_t maxBytes) {
    const Refusal known = KnownRefusal(stream, level);
    if (known.reached == 0) return;
    const uint64_t limit = LimitFor(GAStreamLimits::Get(), maxBytes, known.encoded);
    if (known.reached > limit) throw GAStreamLimitExceeded(limit);
}

void NoteRefusal(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, const BoundedSink& sink) {
    RefusalKey key;
    if (!sink.Overflowed() || !KeyOf(stream, level, key)) return;
    std::lock_guard<std::mutex> guard(gRefusalLock);
    if (gRefusals.size() >= kMaxRefusals) gRefusals.clear();
    Refusal& known = gRefusals[key];
    known.reached = std::max(known.reached, sink.GetReached());
    known.encoded = sink.GetEncoded();
    gNumRefusals.store(gRefusals.size());
}
}  // namespace

void GAStreamLimits::Set(const GAStreamLimits& limits) {
    gLimits.Set(limits);
}

GAStreamLimits GAStreamLimits::Get() {
    return gLimits.Get();
}

GAStreamLimitExceeded::GAStreamLimitExceeded(uint64_t limit)
    : std::length_error("decoded stream data over the limit of " + std::to_string(limit) + " bytes"), fLimit(limit) {}

namespace {
bool DecodeInto(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, std::string* out,
                bool* filtered = nullptr, uint64_t maxBytes = 0) {
    RefuseIfKnown(stream, level, maxBytes);
    BoundedSink sink(stream, out, maxBytes);
    ++gDecodes;
    bool ok = false;
    try {
        ok = stream.pipeStreamData(&sink, filtered, 0, level, false, false);
    } catch (...) {
        NoteRefusal(stream, level, sink);
        sink.ThrowIfOverflowed();
        throw;
    }
    NoteRefusal(stream, level, sink);
    sink.ThrowIfOverflowed();
    return ok;
}
}  // namespace

bool GADecodeStreamBounded(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, std::string& out,
                           bool* filtered, uint64_t maxBytes) {
    return DecodeInto(stream, level, &out, filtered, maxBytes);
}

bool GADecodeStreamCounted(QPDFObjectHandle stream, qpdf_stream_decode_level_e level) {
    return DecodeInto(stream, level, nullptr);
}

void GACheckDecodedSize(QPDFObjectHandle streamOrArray, qpdf_stream_decode_level_e level) {
    if (streamOrArray.isArray()) {
        for (int i = 0; i < streamOrArray.getArrayNItems(); ++i)
            if (streamOrArray.getArrayItem(i).isStream()) GACheckDecodedSize(streamOrArray.getArrayItem(i), level);
        return;
    }
    if (!streamOrArray.isStream()) return;
    RefuseIfKnown(streamOrArray, level, 0);
    BoundedSink sink(streamOrArray, nullptr);
    ++gDecodes;
    try {
        streamOrArray.pipeStreamData(&sink, nullptr, 0, level, false, false);
    } catch (...) {
        // Damaged data are the reader's to report.
    }
    NoteRefusal(streamOrArray, level, sink);
    sink.ThrowIfOverflowed();
}

uint64_t GACountDecodedBytes(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, uint64_t enough,
                             bool& complete, bool& filtered) {
    complete = false;
    filtered = false;
    enough = std::max<uint64_t>(enough, 1);
    // Data known to decode to more than asked for give what was asked.
    const Refusal known = KnownRefusal(stream, level);
    if (known.reached >= enough) {
        complete = true;
        filtered = UndoesAllFilters(stream.getDict(), level);
        return enough;
    }
    RefuseIfKnown(stream, level, 0);
    BoundedSink sink(stream, nullptr, 0, enough);
    ++gDecodes;
    try {
        complete = stream.pipeStreamData(&sink, &filtered, 0, level, true, false);
    } catch (const BoundedSink::Enough&) {
    } catch (...) {
        complete = false;
    }
    if (sink.HadEnough()) {
        // What came is all that was asked for: the rest of the data is not judged.
        complete = true;
        return sink.GetCount();
    }
    NoteRefusal(stream, level, sink);
    sink.ThrowIfOverflowed();
    return sink.GetCount();
}

uint64_t GAEncodedLength(QPDFObjectHandle stream) {
    return EncodedLength(stream);
}

uint64_t GADecodedLimit(uint64_t encoded) {
    return LimitFor(GAStreamLimits::Get(), 0, encoded);
}

void GAStreamRefusals::Forget() {
    std::lock_guard<std::mutex> guard(gRefusalLock);
    gRefusals.clear();
    gNumRefusals.store(0);
}

uint64_t GAStreamRefusals::GetNumDecodes() {
    return gDecodes.load();
}
