/*
 * Encodes stream data with PDF filters and builds the /DecodeParms entries a reader needs to undo
 * the encoding. A filter is a plain value, a kind with an array of numbers and one of flags, and
 * the small helpers rebuild the subclass that gives those slots their names. Encode and
 * MakeDecodeParms both switch on the kind and must agree: what one does to the data, the other has
 * to state. The image filters also take their geometry from the stream dictionary, so its entries
 * must be in place before Encode is called. Errors leave Encode as exceptions of the layer.
 */
#include "GAFilter.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <zlib.h>

#include <qpdf/Pl_DCT.hh>
#include <qpdf/Pl_RunLength.hh>
#include <qpdf/Pl_String.hh>

#include "GAArray.h"
#include "GACCITTEncoder.h"
#include "GADict.h"
#include "GADocioErrors.h"
#include "GAFlateMemo.h"
#include "GAImageSupport.h"

namespace {
// One row ties a kind to its full PDF name and to the short form, which is null where the filter
// has none.
struct FilterName {
    const char* name;
    const char* abbreviation;
    GAFilter::Kind kind;
};
// Searched from the top in both directions, by kind and by name. The short forms are only
// recognised; GetFilterName gives the full name.
const FilterName kFilterNames[] = {
    {"FlateDecode", "Fl", GAFilter::kFlate},         {"LZWDecode", "LZW", GAFilter::kLZW},
    {"ASCII85Decode", "A85", GAFilter::kASCII85},    {"ASCIIHexDecode", "AHx", GAFilter::kASCIIHex},
    {"RunLengthDecode", "RL", GAFilter::kRunLength}, {"DCTDecode", "DCT", GAFilter::kDCT},
    {"JPXDecode", nullptr, GAFilter::kJPX},          {"CCITTFaxDecode", "CCF", GAFilter::kCCITT},
    {"JBIG2Decode", nullptr, GAFilter::kJBIG2},
};

// Filters travel as GAFilter values (copies of the subclasses); these give back the
// subclass views of their parameters.
GAFlateFilter FlateOf(const GAFilter& f) {
    // The slot order here must stay that of the GAFlateFilter constructor, which stored the
    // values.
    return GAFlateFilter(f.GetParam(0), f.GetParam(1), f.GetParam(2), f.GetParam(3));
}

GADCTFilter DCTOf(const GAFilter& f) {
    return GADCTFilter(f.GetParam(0), f.GetParam(1), f.GetParam(2), f.GetParam(3), f.GetParam(4));
}

// Numbers and flags sit in separate arrays, so the slot numbers do not follow the argument order:
// columns is the fourth argument but number slot 1.
GACCITTFilter CCITTOf(const GAFilter& f) {
    return GACCITTFilter(f.GetParam(0), f.GetFlag(0), f.GetFlag(1), f.GetParam(1), f.GetParam(2), f.GetFlag(2),
                         f.GetFlag(3), f.GetParam(3));
}

// Does not return, so code after a failed check can rely on the values checked.
[[noreturn]] void FilterError(const GAFilter& f, const char* reason) {
    throw GException(kGAErrFilter, {GString(f.GetFilterName().Str()), GString(reason)});
}

// The level is named twice, for the memo and for compress2; both must be changed together.
GBuffer Deflate(std::string_view data) {
    return GAFlateMemo::Encoded(data, Z_DEFAULT_COMPRESSION, [&] {
        // compressBound gives the largest size the result can have, so the output buffer cannot be
        // too small. compress2 then sets size to the length really written, and the string is cut
        // to it. Empty data still give a short, valid zlib stream.
        uLongf size = compressBound(static_cast<uLong>(data.size()));
        std::string out(size, '\0');
        const int rc =
            compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                      static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
        if (rc != Z_OK) throw GException(kGAErrFilter, {GString("FlateDecode"), GString(zError(rc))});
        out.resize(size);
        return GBuffer(std::move(out));
    });
}

// Applies the predictor of a Flate filter to the rows of the data.
GBuffer Predict(const GAFlateFilter& f, const GBuffer& data) {
    const long predictor = f.GetPredictor();
    // The same limit as in MakeDecodeParms: at 1 or less the data stay as they are and no
    // parameters are written.
    if (predictor <= 1) return data;
    const long colors = f.GetColors(), bpc = f.GetBitsPerComponent(), columns = f.GetColumns();
    // A zero among these values would make the row length 0, and the row loops below would never
    // advance.
    if (colors < 1 || colors > 32 || columns < 1 || (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16))
        FilterError(f, "invalid predictor parameters");
    // Rows are rounded up to whole bytes: 10 columns of one 1-bit component take (10 + 7) / 8 = 2
    // bytes. The distance to the pixel on the left is at least one byte, also for pixels smaller
    // than that; three 8-bit components give 3.
    const size_t rowBytes = static_cast<size_t>((colors * bpc * columns + 7) / 8);
    const size_t bpp = static_cast<size_t>(std::max<long>(1, colors * bpc / 8));
    const std::string& in = data.Str();
    std::string out;
    if (predictor == 2) {
        if (bpc != 8) FilterError(f, "the TIFF predictor is written for 8 bits per component only");
        out = in;
        // Each byte becomes its difference from the byte one pixel to the left, taken from the
        // unchanged input; the first pixel of a row is kept. With one component, 10 12 15 becomes
        // 10 2 3. The minimum ends a short last row where the data end.
        for (size_t row = 0; row < in.size(); row += rowBytes)
            for (size_t i = std::min(in.size(), row + rowBytes) - 1; i >= row + bpp && i < in.size(); --i)
                out[i] = static_cast<char>(in[i] - in[i - bpp]);
        return GBuffer(std::move(out));
    }
    if (predictor < 10 || predictor > 15) FilterError(f, "unknown predictor");
    // PNG: predictor 11 writes Sub rows, 10 None, every other the Up rows.
    const int type = predictor == 10 ? 0 : predictor == 11 ? 1 : 2;
    // The row above the first counts as zeros, so an Up filter leaves the first row's bytes
    // unchanged.
    std::string prev(rowBytes, '\0');
    out.reserve(in.size() + in.size() / rowBytes + 1);
    for (size_t row = 0; row < in.size(); row += rowBytes) {
        std::string cur = in.substr(row, rowBytes);
        // Every tagged row has the full length, so a short last row is filled with zeros and the
        // decoded data end on a whole row.
        cur.resize(rowBytes, '\0');
        // The tag byte tells the reader how this row was predicted and makes it one byte longer:
        // with one byte per pixel, the Sub row 10 12 15 is written as 1 10 2 3.
        out.push_back(static_cast<char>(type));
        for (size_t i = 0; i < rowBytes; ++i) {
            unsigned char v = static_cast<unsigned char>(cur[i]);
            if (type == 1)
                v = static_cast<unsigned char>(v - (i >= bpp ? static_cast<unsigned char>(cur[i - bpp]) : 0));
            else if (type == 2)
                v = static_cast<unsigned char>(v - static_cast<unsigned char>(prev[i]));
            out.push_back(static_cast<char>(v));
        }
        // Keeps the original bytes, not the differences, because the reader predicts from the row
        // it has already decoded.
        prev = cur;
    }
    return GBuffer(std::move(out));
}

// Turns four bytes into five base-85 digits, most significant first. A last group of n bytes is
// filled with zeros and gives n + 1 digits: the single byte 65 becomes 65 * 2^24, whose first two
// digits are 20 and 75, written as "5l".
GBuffer EncodeASCII85(const GBuffer& data) {
    const std::string& in = data.Str();
    std::string out;
    out.reserve(in.size() * 5 / 4 + 8);
    size_t lineLength = 0;
    auto put = [&](char c) {
        out.push_back(c);
        if (++lineLength == 75) {
            out.push_back('\n');
            lineLength = 0;
        }
    };
    for (size_t i = 0; i < in.size(); i += 4) {
        const size_t n = std::min<size_t>(4, in.size() - i);
        uint32_t v = 0;
        for (size_t j = 0; j < 4; ++j) v = (v << 8) | (j < n ? static_cast<unsigned char>(in[i + j]) : 0);
        // The short form stands for four zero bytes, so a shorter last group of zeros must be
        // written out or it would decode too long.
        if (v == 0 && n == 4) {
            put('z');
            continue;
        }
        char digits[5];
        for (int j = 4; j >= 0; --j) {
            digits[j] = static_cast<char>('!' + v % 85);
            v /= 85;
        }
        for (size_t j = 0; j < n + 1; ++j) put(digits[j]);
    }
    // Added without put, so that no line break can fall between the two characters of the end
    // mark.
    out += "~>";
    return GBuffer(std::move(out));
}

GBuffer EncodeASCIIHex(const GBuffer& data) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(data.GetSize() * 2 + data.GetSize() / 32 + 2);
    for (size_t i = 0; i < data.GetSize(); ++i) {
        const unsigned char c = data.GetBytes()[i];
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
        // Breaks the line after 32 bytes, which are 64 digits; readers skip the white space.
        if (i % 32 == 31) out.push_back('\n');
    }
    out.push_back('>');
    return GBuffer(std::move(out));
}

GBuffer EncodeRunLength(const GBuffer& data) {
    std::string out;
    Pl_String sink("rl-out", nullptr, out);
    Pl_RunLength rl("rl", &sink, Pl_RunLength::a_encode);
    rl.write(data.GetBytes(), data.GetSize());
    // Writes out the run still pending and the end mark, so it must come before the output is
    // taken.
    rl.finish();
    return GBuffer(std::move(out));
}

// Passes the filter's settings to the JPEG library through the callback that Pl_DCT makes before
// compression starts.
class DCTConfig : public Pl_DCT::CompressConfig {
public:
    explicit DCTConfig(const GADCTFilter& f) : fFilter(f) {}
    void apply(jpeg_compress_struct* cinfo) override {
        jpeg_set_quality(cinfo, static_cast<int>(std::clamp<long>(fFilter.GetQuality(), 1, 100)), TRUE);
        if (fFilter.GetProgressive()) jpeg_simple_progression(cinfo);
        cinfo->smoothing_factor = static_cast<int>(std::clamp<long>(fFilter.GetSmoothing(), 0, 100));
        // A setting of 2 or more halves the colour planes in both directions, by giving the
        // luminance twice their sampling factors. Only YCbCr is affected; the components of other
        // colour spaces all get 1.
        const int sampling = fFilter.GetSubsampling() >= 2 ? 2 : 1;
        for (int i = 0; i < cinfo->num_components; ++i) {
            cinfo->comp_info[i].h_samp_factor = (i == 0 && cinfo->jpeg_color_space == JCS_YCbCr) ? sampling : 1;
            cinfo->comp_info[i].v_samp_factor = (i == 0 && cinfo->jpeg_color_space == JCS_YCbCr) ? sampling : 1;
        }
        // Stores RGB as it is instead of converting it to YCbCr, in step with the ColorTransform 0
        // that MakeDecodeParms writes. The call also resets the sampling factors, so the
        // components keep their full size.
        if (fFilter.GetColorTransform() == GDCTEnums::kColorTransformNone) {
            if (cinfo->in_color_space == JCS_RGB) jpeg_set_colorspace(cinfo, JCS_RGB);
        }
    }

private:
    // A reference, not a copy: the filter must live until the compression has finished.
    const GADCTFilter& fFilter;
};

GBuffer EncodeDCT(const GADCTFilter& f, const GBuffer& data, const GADict& dict) {
    GAImageGeometry g;
    if (!GAImageSupport::GetGeometry(dict, g)) FilterError(f, "the image has no valid width, height or colour space");
    if (g.bitsPerComponent != 8) FilterError(f, "JPEG needs 8 bits per component");
    if (g.components != 1 && g.components != 3 && g.components != 4)
        FilterError(f, "JPEG needs 1, 3 or 4 colour components");
    if (data.GetSize() < g.GetDataSize()) FilterError(f, "the image data are shorter than width and height say");
    const J_COLOR_SPACE cs = g.components == 1 ? JCS_GRAYSCALE : g.components == 3 ? JCS_RGB : JCS_CMYK;
    std::string out;
    Pl_String sink("dct-out", nullptr, out);
    DCTConfig config(f);
    Pl_DCT dct("dct", &sink, static_cast<JDIMENSION>(g.width), static_cast<JDIMENSION>(g.height), g.components, cs,
               &config);
    // Only the bytes the geometry asks for are passed on; surplus data after the last row are left
    // out.
    dct.write(data.GetBytes(), g.GetDataSize());
    dct.finish();
    return GBuffer(std::move(out));
}
}  // namespace

GName GAFilter::GetFilterName() const {
    for (const auto& fn : kFilterNames)
        if (fn.kind == fKind) return GName(fn.name);
    return GName();
}

// An unknown name gives kNone, just as no filter does, and Encode passes data through unchanged
// for that kind. A caller that must tell the two apart has to look at the name.
GAFilter::Kind GAFilter::KindFromName(const GName& name) {
    for (const auto& fn : kFilterNames)
        if (name == fn.name || (fn.abbreviation && name == fn.abbreviation)) return fn.kind;
    return kNone;
}

// Compares the whole arrays, including slots the kind does not use.
bool GAFilter::operator==(const GAFilter& o) const {
    return fKind == o.fKind && std::memcmp(fParams, o.fParams, sizeof fParams) == 0 &&
           std::memcmp(fFlags, o.fFlags, sizeof fFlags) == 0;
}

namespace {
// The CCITT parameters of a filter, with the image's width and height where it has them.
GACCITTParams CCITTParamsFor(const GACCITTFilter& f, const GADict* dict) {
    GACCITTParams p;
    p.k = f.GetK();
    p.columns = f.GetColumns();
    p.rows = f.GetRows();
    p.endOfLine = f.GetEndOfLine();
    p.encodedByteAlign = f.GetEncodedByteAlign();
    p.endOfBlock = f.GetEndOfBlock();
    p.blackIs1 = f.GetBlackIs1();
    long v = 0;
    // The image's own size wins over the filter's: a filter with 1728 columns on an image of Width
    // 600 encodes rows of 600 pixels. Missing, zero or negative entries leave the filter's values
    // in place.
    if (dict && dict->IsValid()) {
        if (dict->GetInteger("Width", v) && v > 0) p.columns = v;
        if (dict->GetInteger("Height", v) && v > 0) p.rows = v;
    }
    return p;
}
}  // namespace

// For CCITT, takes the parameters from the same helper as Encode, so that the Columns and Rows
// stated are those the data were encoded with.
GAObject GAFilter::MakeDecodeParms(const GADoc& doc, const GADict& streamDict) const {
    if (fKind != kCCITT) return MakeDecodeParms(doc);
    const GACCITTFilter copy = CCITTOf(*this);
    const GACCITTParams p = CCITTParamsFor(copy, &streamDict);
    return GACCITTFilter(p.k, p.endOfLine, p.encodedByteAlign, p.columns, p.rows, p.endOfBlock, p.blackIs1,
                         copy.GetDamagedRowsBeforeError())
        .MakeDecodeParms(doc);
}

GAObject GAFilter::MakeDecodeParms(const GADoc& doc) const {
    switch (fKind) {
        case kFlate: {
            if (fParams[0] <= 1) return GAObject::Null();
            GADict d(doc);
            d.PutInteger("Predictor", fParams[0]);
            d.PutInteger("Colors", fParams[1]);
            d.PutInteger("Columns", fParams[2]);
            d.PutInteger("BitsPerComponent", fParams[3]);
            return d;
        }
        case kDCT: {
            if (fParams[0] == GDCTEnums::kColorTransformDefault) return GAObject::Null();
            GADict d(doc);
            d.PutInteger("ColorTransform", fParams[0] == GDCTEnums::kColorTransformNone ? 0 : 1);
            return d;
        }
        // Writes only what differs from the PDF defaults (K 0, Columns 1728, Rows 0, EndOfBlock
        // true), as a reader assumes these for missing entries. If nothing differs, the result is
        // null instead of an empty dictionary.
        case kCCITT: {
            GADict d(doc);
            if (fParams[0] != 0) d.PutInteger("K", fParams[0]);
            if (fFlags[0]) d.PutBoolean("EndOfLine", true);
            if (fFlags[1]) d.PutBoolean("EncodedByteAlign", true);
            if (fParams[1] != 1728) d.PutInteger("Columns", fParams[1]);
            if (fParams[2] != 0) d.PutInteger("Rows", fParams[2]);
            if (!fFlags[2]) d.PutBoolean("EndOfBlock", false);
            if (fFlags[3]) d.PutBoolean("BlackIs1", true);
            if (fParams[3] != 0) d.PutInteger("DamagedRowsBeforeError", fParams[3]);
            return d.GetSize() ? GAObject(d) : GAObject::Null();
        }
        default:
            return GAObject::Null();
    }
}

// Of the filters in the name table, LZW and JBIG2 have no encoder and end in the unsupported
// error.
GBuffer GAFilter::Encode(const GBuffer& data, const GADict& streamDict) const {
    try {
        switch (fKind) {
            case kNone:
                return data;
            case kFlate:
                // Rows are predicted into a new buffer only when a predictor is given.
                return FlateOf(*this).GetPredictor() <= 1 ? Deflate(data.View())
                                                          : Deflate(Predict(FlateOf(*this), data).View());
            case kASCII85:
                return EncodeASCII85(data);
            case kASCIIHex:
                return EncodeASCIIHex(data);
            case kRunLength:
                return EncodeRunLength(data);
            case kDCT:
                return EncodeDCT(DCTOf(*this), data, streamDict);
            case kJPX:
                return GAImageSupport::EncodeJPX(data, streamDict, fParams[0]);
            case kCCITT:
                return GACCITTEncoder::Encode(data, CCITTParamsFor(CCITTOf(*this), &streamDict));
            default:
                throw GException(kGAErrUnsupported,
                                 {GString("writing data with the filter ") + GString(GetFilterName().Str())});
        }
    } catch (...) {
        // Library errors become kGAErrFilter with the filter name as %1 and their message as %2;
        // the layer's own exceptions thrown above pass unchanged.
        GADocioRethrow(kGAErrFilter, {GString(GetFilterName().Str())});
    }
}

// Values beyond the size of an array are dropped, and slots without a value are not written here.
GAFilter::GAFilter(Kind kind, std::initializer_list<long> params, std::initializer_list<bool> flags) : fKind(kind) {
    std::copy_n(params.begin(), std::min(params.size(), std::size(fParams)), fParams);
    std::copy_n(flags.begin(), std::min(flags.size(), std::size(fFlags)), fFlags);
}

// The same result as Encode of a Flate filter without a predictor, but from a view, so the caller
// needs no GBuffer.
GBuffer GAFlateEncode(std::string_view data) {
    try {
        return Deflate(data);
    } catch (...) {
        GADocioRethrow(kGAErrFilter, {GString(GAFlateFilter().GetFilterName().Str())});
    }
}

GAFlateFilter::GAFlateFilter(long predictor, long colors, long columns, long bitsPerComponent)
    : GAFilter(kFlate, {predictor, colors, columns, bitsPerComponent}) {}

GADCTFilter::GADCTFilter(long colorTransform, long progressive, long smoothing, long subsampling, long quality)
    : GAFilter(kDCT, {colorTransform, progressive, smoothing, subsampling, quality}) {}

GAJPXFilter::GAJPXFilter(long quality) : GAFilter(kJPX, {quality}) {}

// Sorts the arguments into number and flag slots. CCITTOf and MakeDecodeParms read the slots by
// position, so a change of order here must be made there too.
GACCITTFilter::GACCITTFilter(long k, bool endOfLine, bool encodedByteAlign, long columns, long rows, bool endOfBlock,
                             bool blackIs1, long damagedRowsBeforeError)
    : GAFilter(kCCITT, {k, columns, rows, damagedRowsBeforeError},
               {endOfLine, encodedByteAlign, endOfBlock, blackIs1}) {}
