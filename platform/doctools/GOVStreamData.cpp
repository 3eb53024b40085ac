#include "GOVStreamData.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>

#include "GADocioErrors.h"
#include "GAKnownPlainData.h"
#include "GAStreamLimits.h"
#include "GException.h"

namespace {
// A stream as it stands: its object, and what a change of its data would change too.
using Key = std::tuple<const QPDF*, QPDFObjGen, int, uint64_t, std::string, std::string>;
struct Decoded {
    std::shared_ptr<const std::string> data;  // null: not decodable
    int32_t error = 0;
    std::string detail;  // the reason or the limit (the error's second value)
};

// What a decode known by content depends on besides the raw bytes.
struct Setting {
    std::string filters, parameters;
    int level = 0;
    uint64_t cap = 0;
    uint64_t limits[3] = {0, 0, 0};
    bool operator==(const Setting& o) const {
        return filters == o.filters && parameters == o.parameters && level == o.level && cap == o.cap &&
               std::equal(std::begin(limits), std::end(limits), std::begin(o.limits));
    }
};
struct ContentDecode {
    Setting setting;  // of a decode made here; of one told (KnowFlateContent), only the filters and parameters
    std::shared_ptr<const std::string> raw;  // the decoded data themselves when there is no filter
    Decoded decoded;
    bool told = false;  // told by the one who stored the raw bytes, not decoded here
    size_t Bytes() const { return raw->size() + (decoded.data && decoded.data != raw ? decoded.data->size() : 0); }
    // Whether a decode under the setting gives what is kept. A decode told serves every
    // level that undoes its filter and every bound that its size passes: at most the cap and
    // the limit, and not past the floor where the expansion is measured (GADecodeStreamBounded).
    bool Serves(const Setting& s) const {
        if (!told) return setting == s;
        if (setting.filters != s.filters || setting.parameters != s.parameters || s.level < int(qpdf_dl_generalized))
            return false;
        uint64_t bound = s.cap > 0 ? std::min(s.cap, s.limits[0]) : s.limits[0];
        bound = std::min(bound, s.limits[1]);
        return decoded.data && decoded.data->size() <= bound;
    }
};

// Successful decodes known by the stream object are kept up to this many bytes in all;
// failures always (they are small). Decodes known by content: the last few, within a bound.
constexpr size_t kKeptBytes = 64ULL << 20;
constexpr size_t kKeptContents = 6;
constexpr size_t kKeptContentBytes = 64ULL << 20;

std::mutex gLock;
std::map<Key, Decoded> gDecoded;
size_t gKeptBytes = 0;
std::deque<ContentDecode> gContents;  // most recent first
size_t gDecodes = 0;

// Keeps a decode known by content as the most recent, within the bounds (under gLock).
void KeepContent(ContentDecode kept) {
    if (kept.Bytes() > kKeptContentBytes) return;
    gContents.push_front(std::move(kept));
    size_t bytes = 0, count = 0;
    for (auto it = gContents.begin(); it != gContents.end(); ++it, ++count) {
        bytes += it->Bytes();
        if (count == kKeptContents || bytes > kKeptContentBytes) {
            gContents.erase(it, gContents.end());
            break;
        }
    }
}

std::string Describe(QPDFObjectHandle stream) {
    const QPDFObjGen og = stream.getObjGen();
    return og.getObj() ? "object " + std::to_string(og.getObj()) + " " + std::to_string(og.getGen())
                       : std::string("a direct stream");
}

[[noreturn]] void Raise(const Decoded& d, QPDFObjectHandle stream) {
    throw GException(d.error, {GString(Describe(stream).c_str()), GString(d.detail.c_str())});
}

std::shared_ptr<const std::string> DataOrRaise(const Decoded& d, QPDFObjectHandle stream) {
    if (!d.data) Raise(d, stream);
    return d.data;
}

Decoded DecodeNow(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, uint64_t cap) {
    QPDFObjectHandle dict = stream.getDict();
    Decoded d;
    std::string out;
    bool filtered = true;
    try {
        const bool complete = GADecodeStreamBounded(stream, level, out, &filtered, cap);
        if (!complete) {
            d.error = kGAErrStreamData;
            d.detail = "the data are damaged";
        } else if (!filtered && !dict.getKey("/Filter").isNull()) {
            d.error = kGAErrStreamData;
            d.detail = "the filters " + dict.getKey("/Filter").unparse() + " are not decoded here";
        }
    } catch (const GAStreamLimitExceeded& e) {
        d.error = kGAErrStreamTooLarge;
        d.detail = std::to_string(e.GetLimit());
    } catch (const std::exception& e) {
        d.error = kGAErrStreamData;
        d.detail = e.what();
    }
    if (!d.error) d.data = std::make_shared<const std::string>(std::move(out));
    return d;
}

// Compares the raw bytes piped through it with those of the candidates, without a copy.
// Bytes piped from a candidate's own memory (a stream whose data were stored from the kept
// bytes themselves, GASharedBuffer) are those bytes: they need no comparison.
class RawMatch : public Pipeline {
public:
    explicit RawMatch(std::vector<const std::string*> candidates)
        : Pipeline("raw match", nullptr), fCandidates(std::move(candidates)) {}
    void write(unsigned char const* data, size_t len) override {
        for (const std::string*& c : fCandidates)
            if (c && (c->size() - fSize < len || (c->data() + fSize != reinterpret_cast<const char*>(data) &&
                                                  std::memcmp(c->data() + fSize, data, len) != 0)))
                c = nullptr;
        fSize += len;
    }
    void finish() override {}
    // The candidate whose bytes are exactly those piped; -1: none.
    int Match() const {
        for (size_t i = 0; i < fCandidates.size(); ++i)
            if (fCandidates[i] && fCandidates[i]->size() == fSize) return int(i);
        return -1;
    }

private:
    std::vector<const std::string*> fCandidates;
    size_t fSize = 0;
};

// Keeps the raw bytes piped through it, up to a bound (false past it).
class RawCopy : public Pipeline {
public:
    explicit RawCopy(size_t bound) : Pipeline("raw copy", nullptr), fBound(bound) {}
    void write(unsigned char const* data, size_t len) override {
        if (fBytes.size() + len > fBound) fOver = true;
        if (!fOver) fBytes.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}
    std::string fBytes;
    bool fOver = false;

private:
    size_t fBound;
};
}  // namespace

std::shared_ptr<const std::string> GOVDecodeStream(QPDFObjectHandle stream, qpdf_stream_decode_level_e level,
                                                   uint64_t cap) {
    if (!stream.isStream()) throw GException(kGAErrStreamData, {GString("no stream")});
    QPDFObjectHandle dict = stream.getDict();
    const QPDFObjGen og = stream.getObjGen();
    const bool keep = og.getObj() != 0;
    Key key{stream.getOwningQPDF(),          og, int(level), cap, dict.getKey("/Length").unparse(),
            dict.getKey("/Filter").unparse()};
    if (keep) {
        std::lock_guard<std::mutex> guard(gLock);
        auto found = gDecoded.find(key);
        if (found != gDecoded.end()) return DataOrRaise(found->second, stream);
    }
    Decoded d = DecodeNow(stream, level, cap);
    {
        std::lock_guard<std::mutex> guard(gLock);
        ++gDecodes;
        if (keep && (!d.data || gKeptBytes + d.data->size() <= kKeptBytes)) {
            if (d.data) gKeptBytes += d.data->size();
            gDecoded.emplace(key, d);
        }
    }
    return DataOrRaise(d, stream);
}

std::shared_ptr<const std::string> GOVDecodeStreamByContent(QPDFObjectHandle stream, qpdf_stream_decode_level_e level,
                                                            uint64_t cap) {
    if (!stream.isStream()) throw GException(kGAErrStreamData, {GString("no stream")});
    QPDFObjectHandle dict = stream.getDict();
    Setting setting;
    setting.filters = dict.getKey("/Filter").unparse();
    setting.parameters = dict.getKey("/DecodeParms").unparse();
    setting.level = int(level);
    setting.cap = cap;
    const GAStreamLimits limits = GAStreamLimits::Get();
    setting.limits[0] = limits.maxBytes;
    setting.limits[1] = limits.floorBytes;
    setting.limits[2] = limits.maxExpansion;
    // The kept decodes of the same setting whose raw bytes may be these (held while compared).
    std::vector<ContentDecode> candidates;
    {
        std::lock_guard<std::mutex> guard(gLock);
        for (const ContentDecode& c : gContents)
            if (c.Serves(setting)) candidates.push_back(c);
    }
    if (!candidates.empty()) {
        std::vector<const std::string*> raws;
        for (const ContentDecode& c : candidates) raws.push_back(c.raw.get());
        RawMatch match(std::move(raws));
        bool piped = false;
        try {
            piped = stream.pipeStreamData(&match, nullptr, 0, qpdf_dl_none, true, false);
        } catch (const std::exception&) {
            piped = false;
        }
        const int found = piped ? match.Match() : -1;
        if (found >= 0) {
            const ContentDecode hit = candidates[size_t(found)];
            std::lock_guard<std::mutex> guard(gLock);
            for (auto it = gContents.begin(); it != gContents.end(); ++it)
                if (it->raw == hit.raw && it->setting == hit.setting && it->told == hit.told) {
                    gContents.erase(it);
                    break;
                }
            gContents.push_front(hit);
            return DataOrRaise(hit.decoded, stream);
        }
    }
    Decoded d = DecodeNow(stream, level, cap);
    // The raw bytes that key the decode: without a filter they are the decoded data;
    // otherwise a copy (the encoded form, mostly far smaller). Raw data past the bound are
    // not kept (nor is their decode).
    std::shared_ptr<const std::string> raw;
    if (d.data && dict.getKey("/Filter").isNull()) {
        raw = d.data;
    } else {
        RawCopy copy(kKeptContentBytes / 4);
        try {
            if (stream.pipeStreamData(&copy, nullptr, 0, qpdf_dl_none, true, false) && !copy.fOver)
                raw = std::make_shared<const std::string>(std::move(copy.fBytes));
        } catch (const std::exception&) {
            raw = nullptr;
        }
    }
    std::lock_guard<std::mutex> guard(gLock);
    ++gDecodes;
    // Failures are kept as well: the same content fails the same way under the same setting.
    if (raw) KeepContent(ContentDecode{setting, raw, d});
    return DataOrRaise(d, stream);
}

void GOVDecodedStreams::KnowFlateContent(QPDFObjectHandle stream, std::shared_ptr<const std::string> raw,
                                         std::shared_ptr<const std::string> decoded) {
    if (!raw || !decoded || !stream.isStream()) return;
    QPDFObjectHandle dict = stream.getDict();
    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
    if (!filter.isName() || filter.getName() != "/FlateDecode" || !dict.getKey("/DecodeParms").isNull()) return;
    ContentDecode told;
    told.setting.filters = dict.getKey("/Filter").unparse();
    told.setting.parameters = dict.getKey("/DecodeParms").unparse();
    told.setting.level = -1;  // no decode level of its own: Serves() decides
    told.raw = std::move(raw);
    told.decoded.data = std::move(decoded);
    told.told = true;
    std::lock_guard<std::mutex> guard(gLock);
    KeepContent(std::move(told));
}

void GOVDecodedStreams::KnowPlainContent(QPDFObjectHandle stream, std::shared_ptr<const std::string> data) {
    if (!data || !stream.isStream()) return;
    QPDFObjectHandle dict = stream.getDict();
    if (!dict.getKey("/Filter").isNull() || !dict.getKey("/DecodeParms").isNull()) return;
    ContentDecode told;
    told.setting.filters = dict.getKey("/Filter").unparse();
    told.setting.parameters = dict.getKey("/DecodeParms").unparse();
    told.setting.level = -1;  // no decode level of its own: Serves() decides
    told.raw = data;
    told.decoded.data = std::move(data);
    told.told = true;
    std::lock_guard<std::mutex> guard(gLock);
    KeepContent(std::move(told));
}

void GOVDecodedStreams::Clear() {
    GAKnownPlainData::Clear();
    std::lock_guard<std::mutex> guard(gLock);
    gDecoded.clear();
    gKeptBytes = 0;
}

void GOVDecodedStreams::ClearAll() {
    Clear();
    std::lock_guard<std::mutex> guard(gLock);
    gContents.clear();
}

size_t GOVDecodedStreams::GetNumDecodes() {
    std::lock_guard<std::mutex> guard(gLock);
    return gDecodes;
}
