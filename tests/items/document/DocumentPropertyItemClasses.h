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
    return ItemClassesOf<FixingSwitchItem, GpetDocumentInfoDate, GpetDocumentEncoding, GpetHighResolutionPrinting,
                         GpetCopyExtractContent, GpetContentAccessibility, GpetEditingAnnotations,
                         GpetCompressionOptimal, GpetCompressedObjects, GpetDamaged, GpetFastWebView, GpetLayers>();
}
