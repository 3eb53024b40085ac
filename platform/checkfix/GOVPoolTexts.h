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
