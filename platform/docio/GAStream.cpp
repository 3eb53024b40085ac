/*
 * Implements stream objects on top of qpdf: creating them, encoding data into them, and reading
 * them back raw or decoded. Both data constructors first make an empty stream through Create, then
 * fill it; plain bytes pass through SetData, which runs the filters and hands the result to
 * SetEncodedData, while already encoded bytes go to SetEncodedData directly. Reading goes the
 * other way: GetDecodedData asks CanDecode whether the filters can be undone at the wanted level
 * before it starts a size-limited decode. Failures while reading data are reported with the
 * object's number and generation.
 */
#include "GAStream.h"

#include "GLookupTable.h"

#include <atomic>

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>

#include "GAArray.h"
#include "GADict.h"
#include "GADocioErrors.h"
#include "GAImageSupport.h"
#include "GAStreamLimits.h"

namespace {
// Appends what is piped through it to a string.
class StringSink : public Pipeline {
public:
    // Has no next pipeline, so it ends the chain. It keeps a reference, so the string must outlive
    // the sink.
    explicit StringSink(std::string& out) : Pipeline("raw data", nullptr), fOut(out) {}
    void write(unsigned char const* data, size_t len) override { fOut.append(reinterpret_cast<const char*>(data), len); }
    void finish() override {}

private:
    std::string& fOut;
};

// Each decode level's highest filter kind it decodes, and the library's own level.
struct GAStreamDecodeRow {
    GAFilter::Kind highest;
    qpdf_stream_decode_level_e qpdfLevel;
};
// CanDecode compares filter kinds by their enum order, so the order of GAFilter::Kind and this
// table must agree. kDecodeNone has no row and takes the fallback given at the lookup.
const std::pair<GAStream::GADecodeLevel, GAStreamDecodeRow> kGAStreamDecodeRows[] = {
    {GAStream::kDecodeAll, {GAFilter::kDCT, qpdf_dl_all}},
    {GAStream::kDecodeSpecialized, {GAFilter::kRunLength, qpdf_dl_specialized}},
    {GAStream::kDecodeGeneralized, {GAFilter::kASCIIHex, qpdf_dl_generalized}},
};

GAFilter::Kind HighestKindAt(GAStream::GADecodeLevel level) {
    return GLookup(kGAStreamDecodeRows, level, {GAFilter::kNone, qpdf_dl_none}).highest;
}

qpdf_stream_decode_level_e ToQPDF(GAStream::GADecodeLevel level) {
    return GLookup(kGAStreamDecodeRows, level, {GAFilter::kNone, qpdf_dl_none}).qpdfLevel;
}

GString Describe(const GAObject& o) {
    return GString(std::to_string(o.GetObjNum()) + " " + std::to_string(o.GetGenNum()) + " R");
}
}  // namespace

GAStream::GAStream(const GAObject& obj) : GAPersistentObject(obj) {
    RequireType(kGAStream);
}

// Leaves the stream without data, so each constructor that calls it must go on to set them. fDoc
// is set here because SetData builds its arrays for that document.
void GAStream::Create(const GADoc& doc) {
    if (!doc.IsValid()) throw GException(kGAErrNoDocument);
    fDoc = doc;
    fHandle = GADocioGuard([&] { return doc.GetQPDF().newStream(); });
    doc.SetDirty(true);
}

GAStream::GAStream(const GADoc& doc, const GBuffer& data, const GAFilterTable& filters) {
    Create(doc);
    SetData(data, filters);
}

GAStream::GAStream(const GADoc& doc, const GADict& dict, GInStream& in, const GAFilterTable& filters,
                   bool alreadyEncoded) {
    Create(doc);
    // The entries are copied before any encoding, since the filters are handed this dictionary
    // when they encode and when they make their parameters.
    if (dict.IsValid()) {
        GADict own = GetDict();
        for (const GName& key : dict.GetKeys()) {
            if (key == "Length" || key == "Filter" || key == "DecodeParms") continue;
            own.Put(key, dict.Get(key));
        }
    }
    const GBuffer bytes = in.ReadAll();
    if (!alreadyEncoded) {
        SetData(bytes, filters);
        return;
    }
    GAArray names(doc), parms(doc);
    bool anyParms = false;
    for (const GAFilter& f : filters) {
        if (f.IsEmpty()) continue;
        names.AppendName(f.GetFilterName());
        GAObject p = f.MakeDecodeParms(doc, GetDict());
        anyParms = anyParms || !p.IsNull();
        // A filter without parameters still gets a null entry, so that entry i of /DecodeParms
        // belongs to entry i of /Filter.
        parms.Append(p.IsNull() ? GAObject::Null() : p);
    }
    SetEncodedData(bytes, names.GetSize() ? GAObject(names) : GAObject::Null(),
                   anyParms ? GAObject(parms) : GAObject::Null());
}

GADict GAStream::GetDict() const {
    RequireType(kGAStream);
    return GADict(GAObject(fDoc, GADocioGuard([&] { return fHandle.getDict(); })));
}

// /Filter may be a single name or an array of names; both come back as a list, and a missing entry
// gives an empty one. Array items that are not names are left out.
std::vector<GName> GAStream::GetFilterNames() const {
    std::vector<GName> names;
    GAObject f = GetDict().Get("Filter");
    if (f.IsName())
        names.push_back(f.GetName());
    else if (f.IsArray()) {
        GAArray a(f);
        for (size_t i = 0; i < a.GetSize(); ++i) {
            GName n;
            if (a.GetName(i, n)) names.push_back(n);
        }
    }
    return names;
}

// A stream without filters passes at every level. Otherwise one unknown filter, or one above the
// level's highest kind, is enough to refuse the whole chain.
bool GAStream::CanDecode(GADecodeLevel level) const {
    const GAFilter::Kind highest = HighestKindAt(level);
    for (const GName& n : GetFilterNames()) {
        // Crypt filters are undone with the document's decryption.
        if (n == "Crypt" && level != kDecodeNone) continue;
        const GAFilter::Kind k = GAFilter::KindFromName(n);
        if (k == GAFilter::kNone || k > highest) return false;
    }
    return true;
}

GBuffer GAStream::GetRawData() const {
    RequireType(kGAStream);
    try {
        // Piped straight into the result (the library's own buffer would be copied twice).
        std::string out;
        // /Length serves only as a hint for reserving memory. From 64 MiB up it is ignored, so a
        // wrong number in the file cannot force a huge allocation; the string still grows as data
        // arrive.
        QPDFObjectHandle length = fHandle.getDict().getKey("/Length");
        if (length.isInteger() && length.getIntValue() > 0 && length.getIntValue() < (64LL << 20))
            out.reserve(size_t(length.getIntValue()));
        StringSink pipe(out);
        if (!fHandle.pipeStreamData(&pipe, nullptr, 0, qpdf_dl_none, false, false)) {
            // Read again the library's way, for its own report of what failed.
            auto buf = fHandle.getRawStreamData();
            return GBuffer(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
        }
        return GBuffer(std::move(out));
    } catch (...) {
        GADocioRethrow(kGAErrStreamData, {Describe(*this)});
    }
}

GBuffer GAStream::GetDecodedData(GADecodeLevel level) const {
    RequireType(kGAStream);
    if (!CanDecode(level)) {
        GString names;
        for (const GName& n : GetFilterNames()) names += GString(" ") + GString(n.Str());
        throw GException(kGAErrStreamData,
                         {Describe(*this), GString("the filters") + names + GString(" are not decoded here")});
    }
    // JPEG decoders allocate by the frame header before reading samples: check it first.
    const std::vector<GName> filters = GetFilterNames();
    // Only when DCT is the first filter are the raw bytes themselves the JPEG file whose header
    // can be checked.
    if (level == kDecodeAll && !filters.empty() && GAFilter::KindFromName(filters.front()) == GAFilter::kDCT)
        GAImageSupport::CheckJPEGSize(GetRawData());
    std::string out;
    bool ok = false;
    try {
        ok = GADecodeStreamBounded(fHandle, ToQPDF(level), out);
    } catch (const GAStreamLimitExceeded& e) {
        throw GException(kGAErrStreamTooLarge, {Describe(*this), GString(std::to_string(e.GetLimit()))});
    } catch (...) {
        GADocioRethrow(kGAErrStreamData, {Describe(*this)});
    }
    if (!ok) throw GException(kGAErrStreamData, {Describe(*this), GString("the data are damaged")});
    return GBuffer(std::move(out));
}

// Decoding stops at kDecodeSpecialized, so asking for the decoded data of a DCT stream raises an
// error instead of giving samples.
std::unique_ptr<GInStream> GAStream::CreateStream(bool decoded) const {
    return std::make_unique<GMemoryInStream>(decoded ? GetDecodedData(kDecodeSpecialized) : GetRawData());
}

// Encodes in one pass and describes the filters in a second. For the table ASCII85, Flate, the
// data are deflated first and then turned into ASCII85, while /Filter lists ASCII85 first, as a
// reader must undo it first. Empty filters are skipped in both passes.
void GAStream::SetData(const GBuffer& data, const GAFilterTable& filters) {
    RequireType(kGAStream);
    GADict dict = GetDict();
    GBuffer encoded = data;
    GAArray names(fDoc), parms(fDoc);
    bool anyParms = false;
    // The first filter of /Filter is undone first, so it is applied last.
    for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
        if (it->IsEmpty()) continue;
        encoded = it->Encode(encoded, dict);
    }
    for (const GAFilter& f : filters) {
        if (f.IsEmpty()) continue;
        names.AppendName(f.GetFilterName());
        GAObject p = f.MakeDecodeParms(fDoc, dict);
        anyParms = anyParms || !p.IsNull();
        parms.Append(p);
    }
    // One filter is stored as a plain name and several as an array. The parameters follow the same
    // form: a single entry stands alone, and if no filter has any the entry is null.
    GAObject filterObj = names.GetSize() == 0   ? GAObject::Null()
                         : names.GetSize() == 1 ? names.Get(0)
                                                : GAObject(names);
    GAObject parmsObj = !anyParms ? GAObject::Null() : parms.GetSize() == 1 ? parms.Get(0) : GAObject(parms);
    SetEncodedData(encoded, filterObj, parmsObj);
}

namespace {
// qpdf returns names with their leading slash. The abbreviated forms A85 and AHx count as well.
bool IsASCIIFilterName(QPDFObjectHandle name) {
    if (!name.isName()) return false;
    const std::string n = name.getName();
    return n == "/ASCII85Decode" || n == "/ASCIIHexDecode" || n == "/A85" || n == "/AHx";
}

// One ASCII filter anywhere in the array is enough. An invalid object or the PDF null gives false.
bool HasASCIIFilter(const GAObject& filter) {
    if (!filter.IsValid()) return false;
    QPDFObjectHandle h = filter.GetHandle();
    if (!h.isArray()) return IsASCIIFilterName(h);
    for (int i = 0; i < h.getArrayNItems(); ++i)
        if (IsASCIIFilterName(h.getArrayItem(i))) return true;
    return false;
}
}  // namespace

void GAStream::SetEncodedData(const GBuffer& encoded, const GAObject& filter, const GAObject& decodeParms) {
    RequireType(kGAStream);
    GADocioGuard([&] {
        fHandle.replaceStreamData(encoded.Str(), filter.IsValid() ? filter.GetHandle() : QPDFObjectHandle::newNull(),
                                  decodeParms.IsValid() ? decodeParms.GetHandle() : QPDFObjectHandle::newNull());
        // Data given with an ASCII layer was asked for in that form (a 7-bit file): the
        // writer must store it as it is instead of decoding and compressing it anew.
        if (HasASCIIFilter(filter)) fHandle.setFilterOnWrite(false);
        return 0;
    });
    // Reached only when the replacement did not throw.
    MarkDirty();
}

void GAStream::SetEncodedData(std::shared_ptr<const std::string> encoded, const GAObject& filter,
                              const GAObject& decodeParms) {
    RequireType(kGAStream);
    GADocioGuard([&] {
        fHandle.replaceStreamData(GASharedBuffer(std::move(encoded)),
                                  filter.IsValid() ? filter.GetHandle() : QPDFObjectHandle::newNull(),
                                  decodeParms.IsValid() ? decodeParms.GetHandle() : QPDFObjectHandle::newNull());
        if (HasASCIIFilter(filter)) fHandle.setFilterOnWrite(false);  // as above
        return 0;
    });
    MarkDirty();
}

// Returns a pointer to the buffer that shares ownership of the whole Held block, so the bytes are
// released only with the last copy of that pointer. A null argument is replaced by an empty
// string, since data() and size() are read from it.
std::shared_ptr<Buffer> GASharedBuffer(std::shared_ptr<const std::string> bytes) {
    struct Held {
        std::shared_ptr<const std::string> bytes;
        Buffer buffer;
    };
    if (!bytes) bytes = std::make_shared<const std::string>();
    auto held = std::make_shared<Held>();
    // This Buffer constructor takes memory it does not own, so nothing is copied and the
    // const_cast only satisfies its signature. Nobody may write through the buffer, as other
    // holders see the same bytes.
    held->buffer = Buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes->data())), bytes->size());
    held->bytes = std::move(bytes);
    return std::shared_ptr<Buffer>(held, &held->buffer);
}

void GAStream::SetMaxDecodedSize(uint64_t bytes) {
    // Starts from the current limits so that only maxBytes changes and the other limits keep their
    // values.
    GAStreamLimits limits = GAStreamLimits::Get();
    limits.maxBytes = bytes;
    GAStreamLimits::Set(limits);
}

uint64_t GAStream::GetMaxDecodedSize() {
    return GAStreamLimits::Get().maxBytes;
}
