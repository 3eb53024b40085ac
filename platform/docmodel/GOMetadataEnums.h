#pragma once

// Where document metadata are read or written: both places, the XMP packet of the
// catalog's /Metadata stream, or the document information dictionary.
class GOMetadataEnums {
public:
    enum MetadataLocation { kMetadataBoth = 0, kMetadataXMP = 1, kMetadataInfo = 2 };
};
