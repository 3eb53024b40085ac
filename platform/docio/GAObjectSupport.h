#pragma once
#include "GAFilter.h"
#include "GAObject.h"
#include "GStream.h"

class GAStream;

// Conversions between PDF objects and the framework's values.
class GAObjectSupport {
public:
    // The text of a name's bytes: UTF-8 when they are valid UTF-8 (so that the text's UTF-8
    // bytes name the same object again), otherwise PDFDocEncoding.
    static GString GStringFromName(const GName& name);
    static GString GStringFromName(const GBuffer& nameBytes) { return GStringFromName(GName(nameBytes)); }
    // The name of a text: its UTF-8 bytes.
    static GName NameFromGString(const GString& text);

    // A new stream of the document with the bytes of the input stream, encoded through the filters.
    static GAStream MakeGAStreamFromStream(const GADoc& doc, GInStream& in,
                                           const GAFilterTable& filters = GAFilterTable());

    // Numbers of an array or a single number object ([0 0 612 792] -> four values).
    static bool GetReals(const GAObject& obj, std::vector<double>& out);
};
