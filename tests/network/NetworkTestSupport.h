#pragma once
// Helpers the network tests share: whole files read and written as bytes, and what a network
// exception a call raises holds.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "GNException.h"

namespace nettest {

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& data) {
    std::ofstream(p, std::ios::binary) << data;
}

// The id of the GNException the call raises; 0 when it returns normally.
inline int32_t ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const GNException& e) {
        return e.GetExceptionID();
    }
    return 0;
}

// The network exception a call raised: its id (0 for none), its two parameters when it has
// exactly two, and its description.
struct Raised {
    int32_t id = 0;
    std::string first, second, text;
};

inline Raised RaisedBy(const std::function<void()>& f) {
    Raised raised;
    try {
        f();
    } catch (const GNException& e) {
        raised.id = e.GetExceptionID();
        if (e.GetParams().size() == 2) {
            raised.first = e.GetParams()[0].GetUTF8();
            raised.second = e.GetParams()[1].GetUTF8();
        }
        raised.text = e.GetDescription().GetUTF8();
    }
    return raised;
}

}  // namespace nettest
