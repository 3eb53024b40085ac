#pragma once
// The document property items (dates, encoding, permissions, compression, damage, fast web
// view, layers) with the general item that carries the fixing switches, for the tests of a
// manager that knows only these.
#include "GpetCompression.h"
#include "GpetDocumentDates.h"
#include "GpetDocumentEncoding.h"
#include "GpetDocumentFlags.h"
#include "GpetLayers.h"
#include "GpetSecurity.h"
#include "ItemClassesTest.h"

inline ItemClassesTest::ItemClasses DocumentPropertyItemClasses() {
    return {{kGpetItemGeneral, &Create<FixingSwitchItem>},
            {33, &Create<GpetDocumentInfoDate>},
            {12, &Create<GpetDocumentEncoding>},
            {20, &Create<GpetHighResolutionPrinting>},
            {21, &Create<GpetCopyExtractContent>},
            {22, &Create<GpetContentAccessibility>},
            {24, &Create<GpetEditingAnnotations>},
            {10, &Create<GpetCompressionOptimal>},
            {11, &Create<GpetCompressedObjects>},
            {13, &Create<GpetDamaged>},
            {16, &Create<GpetFastWebView>},
            {119, &Create<GpetLayers>}};
}
