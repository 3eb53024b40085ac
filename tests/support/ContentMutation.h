#pragma once
#include <cstring>
#include <random>
#include <string>
#include <string_view>

// Random damage to content streams, from a fixed-seed generator so that a failure can be
// repeated: changed bytes, erased runs, inserted delimiters, copied runs and cuts. The wider
// form also inserts delimiters of names, numbers and inline images, and whole tokens that
// stress them (inline image keywords, huge integers, bad numbers, NUL bytes).
inline std::string MutateContent(const std::string& s, std::mt19937& rng, bool wider = false) {
    std::string out = s;
    const int edits = 1 + int(rng() % 6);
    for (int i = 0; i < edits && !out.empty(); ++i) {
        const size_t pos = rng() % out.size();
        switch (rng() % (wider ? 6 : 5)) {
            case 0:
                out[pos] = char(rng() % 256);
                break;
            case 1:
                out.erase(pos, 1 + rng() % 8);
                break;
            case 2: {
                const std::string_view chars = wider ? "[]<>()/{}%\\#qQBTEIDfWn \n\r0.-+" : "[]<>()/{}%\\qQBTETfWn";
                out.insert(pos, 1, chars[rng() % chars.size()]);
                break;
            }
            case 3:
                out.insert(pos, out.substr(rng() % out.size(), 1 + rng() % 40));
                break;
            case 4:
                out.resize(pos);
                break;
            case 5: {
                static const char* pieces[] = {"EI ", " EI", "ID ", "BI ", "<<", ">>", "[", "]", "99999999999999999999",
                                               "-.",  "--5", "#00", "\\",  "\r", "",   "(", ")"};
                const char* piece = pieces[rng() % (sizeof pieces / sizeof pieces[0])];
                // The empty piece stands for a NUL byte.
                out.insert(pos, piece[0] ? std::string(piece) : std::string(1, '\0'));
                break;
            }
        }
    }
    return out;
}
