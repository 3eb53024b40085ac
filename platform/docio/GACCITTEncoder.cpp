/*
 * Encodes rows of one-bit pixels as CCITT fax data, one-dimensionally (group 3) for K = 0 and
 * two-dimensionally (group 4) for K < 0. Encode checks the parameters, unpacks each row to one
 * byte per pixel and passes it to the row encoder for the chosen mode. These find the colour
 * changes and send code texts to a bit writer that packs them into bytes. In two-dimensional mode
 * each row is coded against the one before it, so rows must be encoded in order.
 */
#include "GACCITTEncoder.h"

#include <vector>

#include "GADocioErrors.h"

namespace {
// The run-length codes of T.4 as bit texts: terminating codes for 0 to 63, make-up
// codes for 64 to 1728 (steps of 64), and the shared extended make-up codes 1792 to 2560.
const char* const kWhiteTerminating[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"};
const char* const kWhiteMakeup[27] = {"11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",
                                      "01100100",  "01100101",  "01101000",  "01100111",  "011001100", "011001101",
                                      "011010010", "011010011", "011010100", "011010101", "011010110", "011010111",
                                      "011011000", "011011001", "011011010", "011011011", "010011000", "010011001",
                                      "010011010", "011000",    "010011011"};
const char* const kBlackTerminating[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",         "0010",
    "00011",        "000101",       "000100",       "0000100",      "0000101",      "0000111",      "00000100",
    "00000111",     "000011000",    "0000010111",   "0000011000",   "0000001000",   "00001100111",  "00001101000",
    "00001101100",  "00000110111",  "00000101000",  "00000010111",  "00000011000",  "000011001010", "000011001011",
    "000011001100", "000011001101", "000001101000", "000001101001", "000001101010", "000001101011", "000011010010",
    "000011010011", "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111", "000001100100",
    "000001100101", "000001010010", "000001010011", "000000100100", "000000110111", "000000111000", "000000100111",
    "000000101000", "000001011000", "000001011001", "000000101011", "000000101100", "000001011010", "000001100110",
    "000001100111"};
const char* const kBlackMakeup[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",  "000000110100",
    "000000110101",  "0000001101100", "0000001101101", "0000001001010", "0000001001011", "0000001001100",
    "0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101", "0000001110110",
    "0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
    "0000001011011", "0000001100100", "0000001100101"};
const char* const kExtendedMakeup[13] = {"00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
                                         "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
                                         "000000011101", "000000011110", "000000011111"};
const char* const kEOL = "000000000001";

// Packs bits into bytes, the first bit highest. fByte holds the fCount bits (0 to 7) not yet
// stored. Take pads the last byte with zeros and moves the bytes out, so it is the last call on a
// writer.
class CCITTBitWriter {
public:
    void Put(const char* bits) {
        for (const char* p = bits; *p; ++p) PutBit(*p == '1');
    }
    void PutBit(bool bit) {
        fByte = static_cast<unsigned char>((fByte << 1) | (bit ? 1 : 0));
        if (++fCount == 8) Flush();
    }
    void Align() {
        while (fCount != 0) PutBit(false);
    }
    std::string Take() {
        Align();
        return std::move(fOut);
    }

private:
    void Flush() {
        fOut.push_back(static_cast<char>(fByte));
        fByte = 0;
        fCount = 0;
    }
    std::string fOut;
    unsigned char fByte = 0;
    int fCount = 0;
};

// Writes one run as make-up codes followed by exactly one terminating code, which is needed even
// when the remainder is 0. A run of 3000 becomes 2560, then 440: make-up code 384 (index 5) and
// terminating code 56.
void PutRun(CCITTBitWriter& w, long run, bool black) {
    const char* const* makeup = black ? kBlackMakeup : kWhiteMakeup;
    const char* const* terminating = black ? kBlackTerminating : kWhiteTerminating;
    while (run >= 2560) {
        w.Put(kExtendedMakeup[12]);
        run -= 2560;
    }
    if (run >= 1792) {
        // The run is now below 2560, so the index is 0 to 11: a run of 2000 takes index 3, the
        // code for 1984, and leaves 16. As 1792 is a multiple of 64, the remainder can be taken
        // from the whole run.
        w.Put(kExtendedMakeup[(run - 1792) / 64]);
        run %= 64;
    } else if (run >= 64) {
        w.Put(makeup[run / 64 - 1]);
        run %= 64;
    }
    w.Put(terminating[run]);
}

// The next changing element after position `from` (exclusive; -1 starts before the row):
// the first pixel whose colour differs from the one before it (the pixel before the row is white).
long NextChange(const std::vector<unsigned char>& row, long from, long width) {
    long i = from + 1;
    if (i <= 0) {
        // The imaginary pixel before the row is white, so a black first pixel is itself a change
        // at 0.
        if (width > 0 && row[0]) return 0;
        i = 1;
    }
    for (; i < width; ++i)
        if (row[static_cast<size_t>(i)] != row[static_cast<size_t>(i - 1)]) return i;
    // The row's end counts as a change, so callers always get a position and their loops come to
    // an end.
    return width;
}

// b1: the first changing element on the reference row after a0 whose colour is the
// opposite of the colour at a0 (colour: the run that starts at the element).
long FindB1(const std::vector<unsigned char>& ref, long a0, bool a0Black, long width) {
    // Changes on the reference row alternate in colour, so one that starts a run of a0's own
    // colour is skipped for the next. With no match the result is width.
    long b = NextChange(ref, a0, width);
    while (b < width && (ref[static_cast<size_t>(b)] != 0) == a0Black) b = NextChange(ref, b, width);
    return b;
}

// Alternating runs, white first (a row that starts black begins with a white run of 0).
void EncodeRow1D(CCITTBitWriter& w, const std::vector<unsigned char>& row, long width) {
    long pos = 0;
    bool black = false;
    while (pos < width) {
        // The run can be empty only at the start of a row that begins black; later runs start at a
        // pixel that has just ended the run before.
        long end = pos;
        while (end < width && (row[static_cast<size_t>(end)] != 0) == black) ++end;
        PutRun(w, end - pos, black);
        pos = end;
        black = !black;
    }
}

// Codes the row as steps from a0, the position reached, with black as the colour of the run being
// coded. Each step moves a0 to the right, until it reaches width. Example with 8 columns: the row
// is black at 3 and 4, the reference row at 2 to 4. The change at 3 lies one right of 2 and gives
// 011, the change at 5 matches and gives 1, and the common end at 8 gives 1.
void EncodeRow2D(CCITTBitWriter& w, const std::vector<unsigned char>& row, const std::vector<unsigned char>& ref,
                 long width) {
    // Starts before the row, so that a change at column 0 can still be found.
    long a0 = -1;
    bool black = false;
    while (a0 < width) {
        const long a1 = NextChange(row, a0, width);
        const long b1 = FindB1(ref, a0, black, width);
        const long b2 = NextChange(ref, b1, width);
        // The reference row has a whole run that ends before the next change here. a0 skips past
        // it but the colour stays, since the current run goes on. If b2 equals a1 this is no pass.
        if (b2 < a1) {
            w.Put("0001");  // pass
            a0 = b2;
            continue;
        }
        const long d = a1 - b1;
        if (d >= -3 && d <= 3) {
            // Indexed by d + 3, from three columns left of b1 to three columns right of it.
            static const char* const kVertical[7] = {"0000010", "000010", "010", "1", "011", "000011", "0000011"};
            w.Put(kVertical[d + 3]);
            a0 = a1;
            black = !black;
            continue;
        }
        const long a2 = NextChange(row, a1, width);
        w.Put("001");  // horizontal
        // At the row's start a0 is -1, but the run is counted from column 0. A row that starts
        // black thus gets a white run of 0.
        PutRun(w, a1 - (a0 < 0 ? 0 : a0), black);
        PutRun(w, a2 - a1, !black);
        // Two runs have been written, so the colour at a2 is the same as at a0 and black is not
        // switched.
        a0 = a2;
    }
}
}  // namespace

GBuffer GACCITTEncoder::Encode(const GBuffer& data, const GACCITTParams& p) {
    if (p.k > 0)
        throw GException(kGAErrUnsupported, {GString("writing mixed one- and two-dimensional CCITT data (K > 0)")});
    if (p.k < 0 && p.endOfLine)
        throw GException(kGAErrUnsupported, {GString("end-of-line codes in CCITT group 4 data")});
    if (p.columns <= 0 || p.columns > (1L << 20))
        throw GException(kGAErrFilter, {GString("CCITTFaxDecode"), GString("invalid number of columns")});
    // Rows start at whole bytes in the input: 10 columns take 2 bytes, and the 6 spare bits are
    // never read.
    const size_t rowBytes = static_cast<size_t>((p.columns + 7) / 8);
    // Without a row count, as many full rows as the data hold are encoded; bytes of an incomplete
    // last row are left out.
    const long rows = p.rows > 0 ? p.rows : static_cast<long>(data.GetSize() / rowBytes);
    if (static_cast<size_t>(rows) * rowBytes > data.GetSize())
        throw GException(kGAErrFilter, {GString("CCITTFaxDecode"), GString("the data are shorter than the rows")});

    CCITTBitWriter w;
    // The reference for the first row is an imaginary all-white row, as the two-dimensional code
    // defines it.
    std::vector<unsigned char> ref(static_cast<size_t>(p.columns), 0), row(static_cast<size_t>(p.columns));
    for (long y = 0; y < rows; ++y) {
        const uint8_t* src = data.GetBytes() + static_cast<size_t>(y) * rowBytes;
        for (long x = 0; x < p.columns; ++x) {
            const bool bit = (src[x / 8] >> (7 - x % 8)) & 1;
            // When blackIs1 is false a 0 bit is black, so comparing the two gives 1 for black in
            // both cases.
            row[static_cast<size_t>(x)] = (bit == p.blackIs1) ? 1 : 0;  // 1 = black
        }
        // Must come before the end-of-line code and the row, so that whatever is written first for
        // the row starts at a byte boundary.
        if (p.encodedByteAlign) w.Align();
        if (p.k == 0) {
            if (p.endOfLine) w.Put(kEOL);
            EncodeRow1D(w, row, p.columns);
        } else {
            EncodeRow2D(w, row, ref, p.columns);
            // The row just coded becomes the reference for the next one; the old reference buffer
            // is reused, as every pixel of it is overwritten.
            ref.swap(row);
        }
    }
    if (p.endOfBlock) {
        // Group 3 data end with six end-of-line codes in a row, group 4 data with two.
        const int eols = p.k == 0 ? 6 : 2;
        for (int i = 0; i < eols; ++i) w.Put(kEOL);
    }
    return GBuffer(w.Take());
}
