#pragma once
#include <cstdint>
#include <string>

#include "GBuffer.h"

// CCITT fax encoding of 1-bit images (ITU-T T.4 one-dimensional, K = 0, and T.6, K < 0),
// as CCITTFaxDecode reads it back.
struct GACCITTParams {
    long k = 0;
    long columns = 1728;
    long rows = 0;  // 0: as many as the data hold
    bool endOfLine = false;
    bool encodedByteAlign = false;
    bool endOfBlock = true;
    bool blackIs1 = false;
};

class GACCITTEncoder {
public:
    // data: rows of `columns` samples, one bit each, each row padded to whole bytes. A
    // sample bit of 1 is white unless blackIs1. Raises kGAErrFilter for parameters it
    // cannot write (K > 0, end-of-line codes in T.6).
    static GBuffer Encode(const GBuffer& data, const GACCITTParams& params);
};
