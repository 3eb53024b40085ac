#pragma once
#include <cstdint>

#include "GStringPool.h"

// The id of a text of a source file's own table of texts (GStringPoolEntry rows in English,
// WinAnsiEncoding): the table enters the string pool once, before the first of its texts is
// used. Write GOVPoolText<kFooTexts>(kStrFoo) where the text's id is needed.
template <auto& Texts>
int32_t GOVPoolText(int32_t id) {
    static const bool registered = (GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", Texts), true);
    (void)registered;
    return id;
}

// The ids of a visitor's texts follow its action id: its n-th message is 1000 * action + n,
// its title 1000 * action + 100.
constexpr int32_t GOVMessageTextID(long action, int32_t n = 1) {
    return int32_t(action * 1000 + n);
}
constexpr int32_t GOVTitleTextID(long action) {
    return int32_t(action * 1000 + 100);
}
