/*
 * Works out the geometry of PDF images, checks that their data are long enough, and converts
 * between encoded data and plain interleaved samples. DecodeImage sends JPEG 2000 data to
 * DecodeJPX, which takes the geometry from the data; other images get theirs from the dictionary
 * through GetGeometry and their samples from the stream's filters. OpenJPEG reads and writes
 * through callbacks over a MemoryIO, which has to outlive the stream made for it. CheckImageData
 * puts a process-wide map of verdicts, guarded by a mutex, in front of the costly JudgeImageData.
 * Failures surface as GException, except in the helpers that return false or 0.
 */
#include "GAImageSupport.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <openjpeg.h>

#include <qpdf/QPDF.hh>

#include "GAArray.h"
#include "GADict.h"
#include "GADocioErrors.h"
#include "GAStream.h"
#include "GAStreamLimits.h"

namespace {
// An OpenJPEG stream over bytes in memory (reading) or a growing string (writing).
struct MemoryIO {
    // Set for reading, while `out` is set for writing; SkipFn and SeekFn tell the two directions
    // apart by which pointer is not null.
    const uint8_t* in = nullptr;
    std::string* out = nullptr;
    // The length of `in`. It stays 0 when writing, where the length is that of the string.
    uint64_t size = 0;
    uint64_t pos = 0;
};

// OpenJPEG takes -1 cast to its size type as the end of the data, so a read at the end must not
// return 0.
OPJ_SIZE_T ReadFn(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* io = static_cast<MemoryIO*>(user);
    if (io->pos >= io->size) return static_cast<OPJ_SIZE_T>(-1);
    // A read near the end gives what is left: with size 100 and pos 90, a request for 64 bytes
    // copies 10 and returns 10.
    const uint64_t n = std::min<uint64_t>(count, io->size - io->pos);
    std::memcpy(buffer, io->in + io->pos, n);
    io->pos += n;
    return static_cast<OPJ_SIZE_T>(n);
}

OPJ_SIZE_T WriteFn(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* io = static_cast<MemoryIO*>(user);
    // Grows the string only when the write reaches past its end, so that writing after a seek back
    // replaces bytes in place: at pos 10 of 100 bytes, 4 new bytes leave the length at 100.
    if (io->out->size() < io->pos + count) io->out->resize(io->pos + count);
    std::memcpy(io->out->data() + io->pos, buffer, count);
    io->pos += count;
    return count;
}

OPJ_OFF_T SkipFn(OPJ_OFF_T count, void* user) {
    auto* io = static_cast<MemoryIO*>(user);
    const int64_t target = static_cast<int64_t>(io->pos) + count;
    if (target < 0) return -1;
    // When reading, a skip past the end stops at the end and reports the distance really moved:
    // size 100, pos 90 and count 20 give 10.
    if (io->in && static_cast<uint64_t>(target) > io->size) {
        const OPJ_OFF_T skipped = static_cast<OPJ_OFF_T>(io->size - io->pos);
        io->pos = io->size;
        return skipped;
    }
    io->pos = static_cast<uint64_t>(target);
    // A skip forward while writing fills the gap with zero bytes, so the string covers everything
    // up to pos.
    if (io->out && io->out->size() < io->pos) io->out->resize(io->pos);
    return count;
}

OPJ_BOOL SeekFn(OPJ_OFF_T offset, void* user) {
    auto* io = static_cast<MemoryIO*>(user);
    // Unlike a skip, a seek past the end of the input fails and leaves pos alone. Seeking exactly
    // to the end is allowed.
    if (offset < 0 || (io->in && static_cast<uint64_t>(offset) > io->size)) return OPJ_FALSE;
    io->pos = static_cast<uint64_t>(offset);
    if (io->out && io->out->size() < io->pos) io->out->resize(io->pos);
    return OPJ_TRUE;
}

void ErrorFn(const char* msg, void* user) {
    auto* text = static_cast<std::string*>(user);
    // Keeps the first message and ignores later ones; the line breaks at its end are cut because
    // the text becomes a parameter of an exception.
    if (text->empty()) text->assign(msg);
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
}

void QuietFn(const char*, void*) {}

// The three deleters let unique_ptr release the OpenJPEG handles on every way out, the thrown
// errors included.
struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

// The caller owns the stream returned and also keeps ownership of `io`: no free function is
// registered for it, so `io` must be declared before the stream's holder.
opj_stream_t* MakeStream(MemoryIO& io, bool input) {
    opj_stream_t* s = opj_stream_create(64 * 1024, input ? OPJ_TRUE : OPJ_FALSE);
    if (!s) throw GException(kGErrOutOfMemory);
    if (input) {
        opj_stream_set_read_function(s, ReadFn);
        // OpenJPEG learns the length of the input from here alone, and uses it to tell how many
        // bytes are left.
        opj_stream_set_user_data_length(s, io.size);
    } else {
        opj_stream_set_write_function(s, WriteFn);
    }
    opj_stream_set_skip_function(s, SkipFn);
    opj_stream_set_seek_function(s, SeekFn);
    opj_stream_set_user_data(s, &io, nullptr);
    return s;
}

[[noreturn]] void JPXError(const std::string& reason) {
    throw GException(kGAErrImageDecode, {GString("JPEG 2000"), GString(reason.empty() ? "invalid data" : reason)});
}

bool CheckedDimensions(long width, long height, int components, int bpc) {
    if (width <= 0 || height <= 0 || width > GAImageSupport::kMaxDimension || height > GAImageSupport::kMaxDimension)
        return false;
    if (components <= 0 || components > 32) return false;
    if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16) return false;
    // Rows are padded to whole bytes before they are multiplied by the height: 10 pixels of 3
    // components at 1 bit are 30 bits, so 4 bytes a row, and 5 rows take 20. The tests above come
    // first so that no negative value is cast.
    const uint64_t bytes = (static_cast<uint64_t>(width) * components * bpc + 7) / 8 * static_cast<uint64_t>(height);
    return bytes <= GAImageSupport::kMaxSampleBytes;
}
}  // namespace

// Returns 0 for a colour space it cannot tell. GetGeometry then fails, while JudgeImageData gives
// up its size comparison without an error.
int GAImageSupport::GetColorSpaceComponents(const GAObject& colorSpace) {
    if (colorSpace.IsName()) {
        const GName n = colorSpace.GetName();
        // An Indexed image stores one table index per pixel, however many components its base
        // space has.
        if (n == "DeviceGray" || n == "G" || n == "CalGray" || n == "Indexed" || n == "I" || n == "Pattern") return 1;
        if (n == "DeviceRGB" || n == "RGB" || n == "CalRGB" || n == "Lab") return 3;
        if (n == "DeviceCMYK" || n == "CMYK") return 4;
        return 0;
    }
    if (!colorSpace.IsArray()) return 0;
    GAArray a(colorSpace);
    GName family;
    if (!a.GetName(0, family)) return 0;
    if (family == "ICCBased") {
        GADict d;
        long n = 0;
        // The number of components stands in the /N entry of the profile stream, the second
        // element of the array; values outside 1 to 32 count as unknown.
        if (a.GetSize() > 1 && a.Get(1).IsStream() && GADict(a.Get(1)).GetInteger("N", n) && n > 0 && n <= 32)
            return static_cast<int>(n);
        return 0;
    }
    if (family == "Indexed" || family == "I" || family == "Separation" || family == "CalGray") return 1;
    if (family == "CalRGB" || family == "Lab") return 3;
    if (family == "DeviceN") {
        GAArray names;
        // DeviceN has one component for each colorant name in its second element.
        return a.GetArray(1, names) ? static_cast<int>(names.GetSize()) : 0;
    }
    // A one-element array such as [/DeviceRGB] means the same as the bare name. The element is a
    // name here, so the recursion ends after one step.
    return a.GetSize() == 1 ? GetColorSpaceComponents(a.Get(0)) : 0;
}

// Accepts the full entry names and the short ones of inline images. `out` is written only on
// success, so a caller's value survives a failure.
bool GAImageSupport::GetGeometry(const GADict& dict, GAImageGeometry& out) {
    GAImageGeometry g;
    if (!dict.GetInteger("Width", g.width) && !dict.GetInteger("W", g.width)) return false;
    if (!dict.GetInteger("Height", g.height) && !dict.GetInteger("H", g.height)) return false;
    bool mask = false;
    // Evaluated for what it stores in `mask`; the short name is looked up when the full one gives
    // nothing.
    if (dict.GetBoolean("ImageMask", mask) || dict.GetBoolean("IM", mask)) {
    }
    long bpc = 0;
    if (!dict.GetInteger("BitsPerComponent", bpc)) dict.GetInteger("BPC", bpc);
    // A stencil mask is 1 bit of 1 component, whatever the dictionary says about bits or colour
    // space.
    if (mask) {
        g.components = 1;
        bpc = 1;
    } else {
        GAObject cs = dict.Get("ColorSpace");
        if (cs.IsNull()) cs = dict.Get("CS");
        g.components = GetColorSpaceComponents(cs);
    }
    g.bitsPerComponent = static_cast<int>(bpc);
    // Also catches missing entries: an absent bit depth or an unknown colour space arrives here as
    // 0 and is refused.
    if (!CheckedDimensions(g.width, g.height, g.components, g.bitsPerComponent)) return false;
    out = g;
    return true;
}

namespace {
// A positive whole number, or 0.
uint64_t WholeSize(QPDFObjectHandle value) {
    if (value.isInteger()) return value.getIntValue() > 0 ? uint64_t(value.getIntValue()) : 0;
    if (value.isReal()) {
        const double v = value.getNumericValue();
        // A real counts when it has no fraction: 612.0 gives 612, 612.5 gives 0. The upper bound
        // is tested before the cast, which is undefined for values too large for the integer type.
        return v >= 1 && v < 9.0e18 && v == double(uint64_t(v)) ? uint64_t(v) : 0;
    }
    return 0;
}

std::string Unparsed(QPDFObjectHandle value) {
    std::string text = value.isInitialized() && !value.isNull() ? value.unparse() : std::string("none");
    // Keeps error messages short: a longer text becomes 37 characters and three dots, 40 in all.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// a * b, or UINT64_MAX when that is more.
uint64_t SaturatedProduct(uint64_t a, uint64_t b) {
    // Divides instead of multiplying so that the test itself cannot overflow. With a = 2^33 the
    // largest b that fits is 2^31 - 1, so b = 2^31 gives UINT64_MAX.
    return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

// The filter names of a stream's /Filter (a name or an array of names).
bool FilterNames(QPDFObjectHandle dict, std::vector<std::string>& names) {
    // No /Filter is a valid answer with no names; false means a malformed entry, and `names` may
    // then hold the names before the bad one. qpdf gives names with their leading slash, which the
    // comparisons in JudgeImageData rely on.
    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (filter.isNull()) return true;
    if (filter.isName()) {
        names.push_back(filter.getName());
        return true;
    }
    if (!filter.isArray()) return false;
    for (int i = 0; i < filter.getArrayNItems(); ++i) {
        if (!filter.getArrayItem(i).isName()) return false;
        names.push_back(filter.getArrayItem(i).getName());
    }
    return true;
}
}  // namespace

namespace {
// Verdicts on image data, each known by the image as it stands: its document (the library's id
// of it, never reused in the process), object and generation, and every entry the verdict
// reads, so that an image whose data or size change is judged anew.
struct ImageVerdict {
    // `error` and `params` have a meaning only when this is false; together they are enough to
    // raise the same exception again.
    bool sound = true;
    int32_t error = 0;
    std::vector<GString> params;
};
constexpr size_t kMaxImageVerdicts = 8192;
std::mutex gImageVerdictLock;
std::map<std::string, ImageVerdict> gImageVerdicts;

std::string VerdictKey(QPDFObjectHandle image) {
    const QPDFObjGen og = image.getObjGen();
    QPDF* owner = image.getOwningQPDF();
    // A direct object or one without a document has no lasting identity. The empty key tells
    // CheckImageData neither to look up nor to store a verdict.
    if (og.getObj() == 0 || !owner) return std::string();
    QPDFObjectHandle dict = image.getDict();
    std::string key = std::to_string(owner->getUniqueId()) + " " + std::to_string(og.getObj()) + " " +
                      std::to_string(og.getGen());
    // An entry that JudgeImageData newly comes to depend on must be added here, or a change of it
    // would still be answered with the old verdict.
    for (const char* entry :
         {"/Length", "/Filter", "/DecodeParms", "/Width", "/Height", "/BitsPerComponent", "/ColorSpace", "/ImageMask"})
        key += " " + dict.getKey(entry).unparse();
    return key;
}
}  // namespace

void GAImageSupport::CheckImageData(QPDFObjectHandle image) {
    if (!image.isStream()) return;
    const std::string key = VerdictKey(image);
    if (!key.empty()) {
        std::lock_guard<std::mutex> guard(gImageVerdictLock);
        auto found = gImageVerdicts.find(key);
        if (found != gImageVerdicts.end()) {
            if (found->second.sound) return;
            throw GException(found->second.error, found->second.params);
        }
    }
    // The lock is not held while judging, because that may decode the whole stream. Two threads
    // may therefore judge the same image at once; the later one just stores its verdict over the
    // other's.
    ImageVerdict verdict;
    try {
        JudgeImageData(image);
    } catch (const GException& e) {
        verdict.sound = false;
        verdict.error = e.GetID();
        verdict.params = e.GetParams();
    }
    if (!key.empty()) {
        std::lock_guard<std::mutex> guard(gImageVerdictLock);
        // A full map is emptied as a whole, which bounds its memory; the lost verdicts cost only a
        // new judgement.
        if (gImageVerdicts.size() >= kMaxImageVerdicts) gImageVerdicts.clear();
        gImageVerdicts[key] = verdict;
    }
    if (!verdict.sound) throw GException(verdict.error, verdict.params);
}

// Goes from cheap to costly: first the entries of the dictionary, then the encoded length against
// the size declared, and decoding last. Returning means that no fault was found or that the data
// cannot be compared.
void GAImageSupport::JudgeImageData(QPDFObjectHandle image) {
    QPDFObjectHandle dict = image.getDict();
    const QPDFObjGen og = image.getObjGen();
    const GString name(std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " R");
    std::vector<std::string> filters;
    const bool namedFilters = FilterNames(dict, filters);
    auto is = [](const std::string& filter, std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (filter == n) return true;
        return false;
    };
    // The last filter gives the image format. JPEG 2000 data carry their own bit depth, so
    // /BitsPerComponent may be missing for them.
    const bool jpx = !filters.empty() && is(filters.back(), {"/JPXDecode"});
    QPDFObjectHandle maskEntry = dict.getKey("/ImageMask");
    const bool mask = maskEntry.isBool() && maskEntry.getBoolValue();

    const uint64_t width = WholeSize(dict.getKey("/Width")), height = WholeSize(dict.getKey("/Height"));
    QPDFObjectHandle bpcEntry = dict.getKey("/BitsPerComponent");
    const long long bpc = mask ? 1 : bpcEntry.isInteger() ? bpcEntry.getIntValue() : 0;
    const bool bpcValid = bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8 || bpc == 16;
    if (width == 0 || height == 0 || (!jpx && !bpcValid))
        throw GException(kGAErrStreamData,
                         {name, GString("width, height or bits per component are missing or out of range (/Width " +
                                        Unparsed(dict.getKey("/Width")) + ", /Height " +
                                        Unparsed(dict.getKey("/Height")) + ", /BitsPerComponent " +
                                        Unparsed(bpcEntry) + ")")});
    // Only data that the general filters give are compared.
    if (!namedFilters) return;
    // One image filter such as /DCTDecode anywhere in the chain ends the check here, so a JPEG
    // 2000 image without a bit depth never reaches the arithmetic below.
    for (const std::string& f : filters)
        if (!is(f, {"/FlateDecode", "/Fl", "/LZWDecode", "/LZW", "/ASCII85Decode", "/A85", "/ASCIIHexDecode", "/AHx",
                    "/RunLengthDecode", "/RL"}))
            return;
    const int components = mask ? 1 : GetColorSpaceComponents(GAObject(dict.getKey("/ColorSpace")));
    if (components <= 0) return;
    const uint64_t rowBits = SaturatedProduct(SaturatedProduct(width, uint64_t(components)), uint64_t(bpc));
    // The saturated value is handed on unchanged, as adding 7 would wrap it to a small number. In
    // the normal case 100 pixels of 3 components at 8 bits are 2400 bits or 300 bytes, and 50 rows
    // make 15000.
    const uint64_t rowBytes = rowBits == UINT64_MAX ? UINT64_MAX : (rowBits + 7) / 8;
    const uint64_t declared = SaturatedProduct(rowBytes, height);
    // Does not return: it throws with the number of bytes found, so no code after a call to it
    // runs.
    auto shorter = [&](uint64_t given) {
        throw GException(kGAErrStreamData,
                         {name, GString("the data are shorter than width and height say (" + std::to_string(given) +
                                        " of " + (declared == UINT64_MAX ? std::string("more than 2^64")
                                                                         : std::to_string(declared)) +
                                        " bytes)")});
    };
    const uint64_t encoded = GAEncodedLength(image);
    if (filters.empty()) {
        if (encoded < declared) shorter(encoded);
        return;
    }
    // A size that the data could only give past the limits is refused without decoding.
    const uint64_t limit = GADecodedLimit(encoded);
    if (declared > limit) throw GException(kGAErrStreamTooLarge, {name, GString(std::to_string(limit))});
    bool complete = false, filtered = false;
    uint64_t given = 0;
    try {
        // This decode level takes in /RunLengthDecode, which qpdf's generalized level would leave
        // encoded.
        given = GACountDecodedBytes(image, qpdf_dl_specialized, declared, complete, filtered);
    } catch (const GAStreamLimitExceeded& e) {
        throw GException(kGAErrStreamTooLarge, {name, GString(std::to_string(e.GetLimit()))});
    }
    // Surplus data are accepted; only a shortage counts against the image.
    if (given >= declared) return;
    // Data the library left undecoded (parameters it does not take) are not compared; data that
    // failed to decode are damaged.
    if (complete && !filtered) return;
    shorter(given);
}

// Walks the marker segments from the start of the image to the first frame header, without
// decoding any samples. False means that the data are not a JPEG or break off before that header.
bool GAImageSupport::ReadJPEGHeader(const GBuffer& data, GAImageGeometry& out) {
    const uint8_t* p = data.GetBytes();
    const size_t n = data.GetSize();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    size_t i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF) return false;
        const uint8_t marker = p[i + 1];
        if (marker == 0xFF) {
            ++i;  // fill byte
            continue;
        }
        // These markers stand alone, with no length after them, so the next marker follows after 2
        // bytes.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        // The length is big-endian and counts its own two bytes but not the marker: 00 10 is 16,
        // and the next marker lies 18 bytes further on.
        const size_t length = static_cast<size_t>(p[i + 2]) << 8 | p[i + 3];
        if (length < 2 || i + 2 + length > n) return false;
        // Start of frame: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // Length, sample precision, height, width and number of components take 2 + 1 + 2 + 2
            // + 1 = 8 bytes, which covers the reads up to p[i + 9].
            if (length < 8) return false;
            out.bitsPerComponent = p[i + 4];
            out.height = static_cast<long>(p[i + 5]) << 8 | p[i + 6];
            out.width = static_cast<long>(p[i + 7]) << 8 | p[i + 8];
            out.components = p[i + 9];
            return true;
        }
        if (marker == 0xDA) return false;  // scan data before any frame header
        i += 2 + length;
    }
    return false;
}

void GAImageSupport::CheckJPEGSize(const GBuffer& data) {
    GAImageGeometry g;
    if (!ReadJPEGHeader(data, g)) return;  // the decoder reports broken data itself
    // Cannot overflow: two 16-bit values and one 8-bit value need at most 40 bits.
    const uint64_t samples =
        static_cast<uint64_t>(g.width) * static_cast<uint64_t>(g.height) * static_cast<uint64_t>(g.components);
    // Counts two bytes for each sample against the limit, so the samples may number at most half
    // of kMaxSampleBytes.
    if (g.width > kMaxDimension || g.height > kMaxDimension || samples * 2 > kMaxSampleBytes)
        throw GException(kGAErrImageDecode,
                         {GString("JPEG"), GString("the image of " + std::to_string(g.width) + " x " +
                                                   std::to_string(g.height) + " samples exceeds the limits")});
}

GAImageSamples GAImageSupport::DecodeJPX(const GBuffer& data) {
    MemoryIO io;
    io.in = data.GetBytes();
    io.size = data.GetSize();
    // A JP2 file opens with a 12-byte signature box whose type follows its 4-byte length. Data
    // without it are taken as a bare codestream.
    const bool jp2 = data.GetSize() >= 12 && std::memcmp(data.GetData() + 4, "jP  ", 4) == 0;
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    std::string error;
    opj_set_error_handler(codec.get(), ErrorFn, &error);
    opj_set_warning_handler(codec.get(), QuietFn, nullptr);
    opj_set_info_handler(codec.get(), QuietFn, nullptr);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(codec.get(), &params)) JPXError(error);
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(MakeStream(io, true));
    opj_image_t* raw = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &raw)) JPXError(error);
    std::unique_ptr<opj_image_t, ImageDeleter> image(raw);
    const long width = static_cast<long>(image->x1 - image->x0), height = static_cast<long>(image->y1 - image->y0);
    // The decoder holds every sample as a 32-bit integer, and the 8-bit result comes on top:
    // the limit applies to what decoding really takes.
    const uint64_t samples =
        static_cast<uint64_t>(std::max(width, 0L)) * static_cast<uint64_t>(std::max(height, 0L)) * image->numcomps;
    // Has to come between reading the header and opj_decode, which allocates the samples. At 4 + 1
    // bytes each, 1000 x 1000 pixels of 3 components count as 15,000,000 bytes.
    if (!CheckedDimensions(width, height, static_cast<int>(image->numcomps), 8) ||
        samples * (sizeof(OPJ_INT32) + 1) > kMaxSampleBytes)
        JPXError("image size out of range");
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        JPXError(error);

    GAImageSamples result;
    result.geometry.width = width;
    result.geometry.height = height;
    result.geometry.components = static_cast<int>(image->numcomps);
    result.geometry.bitsPerComponent = 8;
    std::string& s = result.samples.Str();
    s.resize(result.geometry.GetDataSize());
    for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
        const opj_image_comp_t& comp = image->comps[c];
        if (!comp.data || comp.w == 0 || comp.h == 0) JPXError("a component has no data");
        // Brings any precision to 8 bits: 12 bits give a shift of 4, so 4095 becomes 255. Lower
        // precisions give a negative shift and are moved up instead.
        const int shift = static_cast<int>(comp.prec) - 8;
        // Moves signed samples into the unsigned range before the shift: at 8 bits the offset is
        // 128, so -128 becomes 0 and 127 becomes 255.
        const int offset = comp.sgnd ? (1 << (comp.prec - 1)) : 0;
        for (long y = 0; y < height; ++y) {
            // A subsampled component repeats its rows: with dy 2, rows 0 and 1 both read row 0.
            // The minimum keeps the last rows inside a component that has fewer than the division
            // asks for; columns work the same way.
            const OPJ_UINT32 sy =
                std::min<OPJ_UINT32>(comp.h - 1, static_cast<OPJ_UINT32>(y) / std::max<OPJ_UINT32>(1, comp.dy));
            for (long x = 0; x < width; ++x) {
                const OPJ_UINT32 sx =
                    std::min<OPJ_UINT32>(comp.w - 1, static_cast<OPJ_UINT32>(x) / std::max<OPJ_UINT32>(1, comp.dx));
                int v = comp.data[sy * comp.w + sx] + offset;
                v = shift > 0 ? v >> shift : shift < 0 ? v << -shift : v;
                // The components of a pixel lie side by side: at width 4 with 3 components,
                // component 1 of pixel x 2, y 1 goes to (4 + 2) * 3 + 1 = 19.
                s[(static_cast<size_t>(y) * width + x) * image->numcomps + c] =
                    static_cast<char>(std::clamp(v, 0, 255));
            }
        }
    }
    return result;
}

GBuffer GAImageSupport::EncodeJPX(const GBuffer& samples, const GADict& dict, long quality) {
    GAImageGeometry g;
    if (!GetGeometry(dict, g) || g.bitsPerComponent != 8)
        throw GException(
            kGAErrFilter,
            {GString("JPXDecode"), GString("the image needs width, height, a colour space and 8 bits per component")});
    // The copy loop below reads every sample that the geometry promises, so a shorter buffer must
    // be refused here. Surplus bytes are ignored.
    if (samples.GetSize() < g.GetDataSize())
        throw GException(kGAErrFilter,
                         {GString("JPXDecode"), GString("the image data are shorter than width and height say")});
    std::vector<opj_image_cmptparm_t> parms(static_cast<size_t>(g.components));
    for (auto& p : parms) {
        // The zeroed fields leave the samples unsigned; with steps of 1 in both directions every
        // component has the full size of the image.
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(g.width);
        p.h = static_cast<OPJ_UINT32>(g.height);
        p.prec = 8;
    }
    const OPJ_COLOR_SPACE space = g.components == 1   ? OPJ_CLRSPC_GRAY
                                  : g.components == 3 ? OPJ_CLRSPC_SRGB
                                  : g.components == 4 ? OPJ_CLRSPC_CMYK
                                                      : OPJ_CLRSPC_UNKNOWN;
    std::unique_ptr<opj_image_t, ImageDeleter> image(
        opj_image_create(static_cast<OPJ_UINT32>(g.components), parms.data(), space));
    if (!image) throw GException(kGErrOutOfMemory);
    // opj_image_create sets up the components but not the extent of the image, which the encoder
    // needs.
    image->x0 = image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(g.width);
    image->y1 = static_cast<OPJ_UINT32>(g.height);
    const uint8_t* src = samples.GetBytes();
    const size_t pixels = static_cast<size_t>(g.width) * static_cast<size_t>(g.height);
    // Splits the interleaved samples into one plane per component: for RGB, component 2 of pixel 5
    // comes from byte 5 * 3 + 2 = 17.
    for (int c = 0; c < g.components; ++c)
        for (size_t i = 0; i < pixels; ++i)
            image->comps[c].data[i] = src[i * static_cast<size_t>(g.components) + static_cast<size_t>(c)];

    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    // Makes the encoder allocate by the compression ratio in tcp_rates, where 0 stands for no
    // loss.
    params.cp_disto_alloc = 1;
    if (quality >= 100) {
        params.tcp_rates[0] = 0;  // lossless
    } else {
        params.irreversible = 1;
        // Quality 1..99 maps to compression ratios from about 100:1 to 2:1.
        params.tcp_rates[0] = static_cast<float>(2.0 + (100.0 - std::clamp<long>(quality, 1, 99)) * 1.0);
    }
    // The colour transform works on three components, so it stays off for grey and CMYK.
    params.tcp_mct = g.components == 3 ? 1 : 0;
    // Each resolution level halves the image; small images allow fewer levels.
    int resolutions = 1;
    while (resolutions < 6 && (std::min(g.width, g.height) >> resolutions) > 0) ++resolutions;
    // The full size counts as one level: a shorter side of 5 gives 3 levels (5, 2, 1), a side of 1
    // gives 1, and 6 is the most.
    params.numresolution = resolutions;
    // Writes a bare codestream without JP2 boxes, the form DecodeJPX assumes when it finds no
    // signature.
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_compress(OPJ_CODEC_J2K));
    std::string error;
    opj_set_error_handler(codec.get(), ErrorFn, &error);
    opj_set_warning_handler(codec.get(), QuietFn, nullptr);
    opj_set_info_handler(codec.get(), QuietFn, nullptr);
    if (!opj_setup_encoder(codec.get(), &params, image.get()))
        throw GException(kGAErrFilter, {GString("JPXDecode"), GString(error)});
    std::string out;
    MemoryIO io;
    io.out = &out;
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(MakeStream(io, false));
    if (!opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get()))
        throw GException(kGAErrFilter, {GString("JPXDecode"), GString(error.empty() ? "encoding failed" : error)});
    // The stream still points to `out` through `io`, so it is destroyed before the string is moved
    // away.
    stream.reset();
    return GBuffer(std::move(out));
}

GAImageSamples GAImageSupport::DecodeImage(const GAStream& image) {
    GADict dict = image.GetDict();
    const std::vector<GName> filters = image.GetFilterNames();
    // Filters are listed in decoding order, so the last one names the format of the image itself.
    GAFilter::Kind last = filters.empty() ? GAFilter::kNone : GAFilter::KindFromName(filters.back());
    if (last == GAFilter::kCCITT || last == GAFilter::kJBIG2)
        throw GException(kGAErrUnsupported,
                         {GString("decoding ") + GString(filters.back().Str()) + GString(" images")});
    if (last == GAFilter::kJPX) {
        // DecodeJPX gets the raw data, which would still be wrapped in the encoding of any filter
        // listed before.
        if (filters.size() > 1) throw GException(kGAErrUnsupported, {GString("JPEG 2000 data under further filters")});
        return DecodeJPX(image.GetRawData());
    }
    GAImageSamples result;
    if (!GetGeometry(dict, result.geometry))
        throw GException(kGAErrImageDecode,
                         {GString("image"),
                          GString("width, height, colour space or bits per component are missing or out of range")});
    result.samples = image.GetDecodedData(GAStream::kDecodeAll);
    if (result.samples.GetSize() < result.geometry.GetDataSize())
        throw GException(kGAErrImageDecode, {GString(last == GAFilter::kDCT ? "JPEG" : "image"),
                                             GString("the data are shorter than width and height say")});
    // Cuts off surplus bytes, such as a line end after the data, so that the samples fit the
    // geometry exactly.
    result.samples.Resize(result.geometry.GetDataSize());
    return result;
}
