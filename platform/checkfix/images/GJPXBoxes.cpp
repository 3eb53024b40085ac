/*
 * Reads the properties of JPEG 2000 data from their headers. GJPXReadInfo hands a bare codestream
 * straight to JPXReadCodestream; for a JP2 file it walks the outer boxes with JPXNextBox and
 * passes the header box to JPXReadHeaderBoxes. The steps fill one shared GJPXInfo, and the header
 * box must come first, because the codestream supplies only the component count and depths still
 * missing. A failure leaves its reason in the error text and valid stays false.
 */
#include "GJPXBoxes.h"

#include <cstring>

namespace {
// Reads big-endian numbers out of a byte range; a read past the end marks the reader bad.
class JPXByteReader {
public:
    // The bytes are borrowed, not copied, and must outlive the reader.
    JPXByteReader(const unsigned char* data, size_t size) : fData(data), fSize(size) {}
    bool Good() const { return fGood; }
    size_t Position() const { return fPos; }
    size_t Remaining() const { return fPos <= fSize ? fSize - fPos : 0; }
    // A failed read returns 0 and moves to the end, so callers can read several fields and ask
    // Good() once afterwards. The result holds at most 8 bytes; the bytes 0x01 0x2C give 300.
    uint64_t Read(int bytes) {
        if (Remaining() < size_t(bytes)) {
            fGood = false;
            fPos = fSize;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | fData[fPos++];
        return v;
    }
    void Skip(size_t n) {
        // Comparing with what remains, rather than adding to the position first, keeps a huge n
        // from overflowing.
        if (Remaining() < n) {
            fGood = false;
            fPos = fSize;
        } else {
            fPos += n;
        }
    }

private:
    const unsigned char* fData;
    size_t fSize;
    size_t fPos = 0;
    bool fGood = true;
};

const unsigned char kJP2Signature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
const uint32_t kJPXBoxHeader = 0x6A703268;       // 'jp2h'
const uint32_t kJPXBoxImageHeader = 0x69686472;  // 'ihdr'
const uint32_t kJPXBoxBitsPerComp = 0x62706363;  // 'bpcc'
const uint32_t kJPXBoxColour = 0x636F6C72;       // 'colr'
const uint32_t kJPXBoxPalette = 0x70636C72;      // 'pclr'
const uint32_t kJPXBoxChannels = 0x63646566;     // 'cdef'
const uint32_t kJPXBoxCodestream = 0x6A703263;   // 'jp2c'

int JPXDepthOf(uint64_t byte) {
    // The low seven bits hold the depth less one and the top bit the sign: 0x07 and 0x87 both give
    // 8.
    return int(byte & 0x7F) + 1;
}

struct JPXBox {
    uint32_t type = 0;
    // Points into the data being read; the box owns nothing.
    const unsigned char* body = nullptr;
    size_t size = 0;
};

// The next box of a sequence of boxes: 1 when read, 0 at the end, -1 when it is truncated.
int JPXNextBox(JPXByteReader& r, const unsigned char* data, size_t size, JPXBox& box) {
    // Fewer than 8 bytes cannot hold a box header, so such a remainder counts as the end and not
    // as truncation.
    if (r.Remaining() < 8) return 0;
    const size_t start = r.Position();
    uint64_t length = r.Read(4);
    box.type = uint32_t(r.Read(4));
    size_t header = 8;
    // Length 1 announces a 64-bit length after the type; length 0 means that the box runs to the
    // end of the data.
    if (length == 1) {
        length = r.Read(8);
        header = 16;
    } else if (length == 0) {
        length = size - start;
    }
    // The length includes the header, so a smaller one would wrap the subtraction below. A box
    // that passes moves the reader on by at least 8 bytes, which lets the callers' loops end.
    // Length 20 with a header of 8 leaves a body of 12.
    if (!r.Good() || length < header || length > size - start) return -1;
    box.body = data + start + header;
    box.size = size_t(length - header);
    r.Skip(box.size);
    return 1;
}

// The SIZ marker segment right after the start of the codestream.
bool JPXReadCodestream(const unsigned char* data, size_t size, GJPXInfo& info) {
    JPXByteReader r(data, size);
    if (r.Read(2) != 0xFF4F || r.Read(2) != 0xFF51) {
        info.error = "the codestream does not start with SOC and SIZ markers";
        return false;
    }
    r.Skip(2 + 2 + 32);  // Lsiz, Rsiz, image and tile sizes and offsets
    const int components = int(r.Read(2));
    std::vector<int> depths;
    // Asking Good() stops a large component count from running on past short data.
    for (int i = 0; i < components && r.Good(); ++i) {
        depths.push_back(JPXDepthOf(r.Read(1)));
        // The horizontal and vertical sample spacing of the component.
        r.Skip(2);
    }
    if (!r.Good() || components == 0) {
        info.error = "the codestream's SIZ marker segment is truncated";
        return false;
    }
    // Values from the JP2 header take precedence; only gaps are filled here, such as depths the
    // image header declared as varying.
    if (info.components == 0) info.components = components;
    if (info.bitDepths.empty()) info.bitDepths = depths;
    return true;
}

// The boxes inside the JP2 header box.
void JPXReadHeaderBoxes(const unsigned char* data, size_t size, GJPXInfo& info) {
    JPXByteReader r(data, size);
    JPXBox b;
    int got;
    while ((got = JPXNextBox(r, data, size, b)) > 0) {
        const uint32_t type = b.type;
        // A reader of its own keeps a short box from reading into the next one.
        JPXByteReader box(b.body, b.size);
        if (type == kJPXBoxImageHeader) {
            box.Skip(8);  // height, width
            info.components = int(box.Read(2));
            const uint64_t bpc = box.Read(1);
            if (!box.Good()) {
                info.error = "the JP2 image header is truncated";
                return;
            }
            // 0xFF says that the depths differ and stand in a bits-per-component box. Otherwise
            // one depth serves all: 3 components with a value of 7 give 8, 8, 8.
            if (bpc != 0xFF) info.bitDepths.assign(size_t(info.components), JPXDepthOf(bpc));
        } else if (type == kJPXBoxBitsPerComp) {
            // Replaces depths set from the image header rather than adding to them.
            info.bitDepths.clear();
            while (box.Remaining() > 0) info.bitDepths.push_back(JPXDepthOf(box.Read(1)));
        } else if (type == kJPXBoxColour) {
            GJPXInfo::ColourSpecification spec;
            spec.method = int(box.Read(1));
            spec.precedence = int(box.Read(1));
            spec.approximation = int(box.Read(1));
            if (spec.method == 1) spec.enumerated = uint32_t(box.Read(4));
            info.colourSpecifications.push_back(spec);
        } else if (type == kJPXBoxPalette) {
            box.Skip(2);
            info.paletteColumns = int(box.Read(1));
        } else if (type == kJPXBoxChannels) {
            const int n = int(box.Read(2));
            int opacity = 0;
            for (int i = 0; i < n && box.Good(); ++i) {
                // Each entry has three 2-byte fields: channel number, type and association. Types
                // 1 and 2 are opacity and premultiplied opacity.
                box.Skip(2);
                const uint64_t kind = box.Read(2);
                box.Skip(2);
                if (kind == 1 || kind == 2) ++opacity;
            }
            info.opacityChannels = opacity;
        }
    }
    if (got < 0) info.error = "a box of the JP2 header is truncated";
}
}  // namespace

GJPXInfo GJPXReadInfo(const unsigned char* data, size_t size) {
    GJPXInfo info;
    // A bare codestream begins with its SOC marker and has no boxes around it.
    if (size >= 2 && data[0] == 0xFF && data[1] == 0x4F) {
        info.valid = JPXReadCodestream(data, size, info);
        return info;
    }
    if (size < sizeof kJP2Signature || std::memcmp(data, kJP2Signature, sizeof kJP2Signature) != 0) {
        info.error = "neither a JP2 signature nor a codestream";
        return info;
    }
    info.isJP2 = true;
    bool headerSeen = false;
    JPXByteReader r(data, size);
    r.Skip(sizeof kJP2Signature);
    JPXBox b;
    int got;
    while ((got = JPXNextBox(r, data, size, b)) > 0) {
        if (b.type == kJPXBoxHeader) {
            headerSeen = true;
            JPXReadHeaderBoxes(b.body, b.size, info);
            // Stops before the codestream could set valid despite a damaged header.
            if (!info.error.empty()) return info;
        } else if (b.type == kJPXBoxCodestream) {
            if (!headerSeen) {
                info.error = "the codestream comes before the JP2 header";
                return info;
            }
            // The first codestream decides the result; boxes after it are not looked at.
            info.valid = JPXReadCodestream(b.body, b.size, info);
            return info;
        }
    }
    // Truncation is told first, since the box that seems to be absent may lie beyond the break.
    if (got < 0) {
        info.error = "a box of the JP2 file is truncated";
        return info;
    }
    info.error = headerSeen ? "the JP2 file has no codestream" : "the JP2 file has no header box";
    return info;
}
