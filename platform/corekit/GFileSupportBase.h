#pragma once
#include <cstdint>

#include "GPathName.h"

// Kinds of files the base framework can recognise from their content.
class GTypeEnums {
public:
    enum Types : int32_t {
        kUnknown = 0,
        kPDF = 1,
        kICCProfile = 20,
    };
};

// Content tests of files.
class GFileSupportBase {
public:
    // Whether the file's content is of the given kind: a PDF starts with "%PDF-" within its
    // first 1024 bytes; an ICC profile has the signature "acsp" at byte 36 and a declared
    // size of at least its 128-byte header. A missing or unreadable file is of no kind.
    static bool FileIsOfType(const GPathName& path, GTypeEnums::Types type);
};
