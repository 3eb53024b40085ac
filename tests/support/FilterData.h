#pragma once
// Data of the PDF filters that need no library, for the streams that tests build by hand
// (Flate data: DeflateData.h).
#include <cstdint>
#include <map>
#include <string>

// LZW data as LZWDecode reads them (early change 1). The code table is cleared before it
// would need codes wider than 9 bits, so every code is 9 bits wide.
inline std::string Lzw(const std::string& raw) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits = (bits << 9) | uint32_t(code);
        count += 9;
        while (count >= 8) {
            out += char((bits >> (count - 8)) & 0xff);
            count -= 8;
        }
        bits &= (1u << count) - 1;
    };
    const int kClear = 256, kEnd = 257, kFirst = 258, kLast = 500;
    std::map<std::string, int> table;
    int next = kFirst;
    auto codeOf = [&](const std::string& s) {
        return s.size() == 1 ? int(static_cast<unsigned char>(s[0])) : table[s];
    };
    put(kClear);
    std::string w;
    for (char c : raw) {
        const std::string wc = w + c;
        if (wc.size() == 1 || table.count(wc)) {
            w = wc;
            continue;
        }
        put(codeOf(w));
        table[wc] = next++;
        if (next >= kLast) {
            put(kClear);
            table.clear();
            next = kFirst;
        }
        w = std::string(1, c);
    }
    if (!w.empty()) put(codeOf(w));
    put(kEnd);
    if (count > 0) out += char((bits << (8 - count)) & 0xff);
    return out;
}

// Run-length data as RunLengthDecode reads them: literal runs of up to 128 bytes, then the
// end mark.
inline std::string RunLength(const std::string& raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); i += 128) {
        const std::string run = raw.substr(i, 128);
        out += char(run.size() - 1);
        out += run;
    }
    return out + char(128);
}
