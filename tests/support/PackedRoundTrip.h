#pragma once
// Header only: the tests that include it link the types module.
#include <gtest/gtest.h>

#include "QX_TAny.h"
#include "QX_TObject.h"

// The value packed and unpacked again; the unpacker must have read every packed byte.
inline QX_TAny PackedRoundTrip(const QX_TObject& value) {
    QX_TPacker packer;
    packer.PutObject(&value);
    QX_TUnpacker unpacker(packer.GetData());
    QX_TAny back(unpacker.GetObject());
    EXPECT_TRUE(unpacker.AtEnd());
    return back;
}
