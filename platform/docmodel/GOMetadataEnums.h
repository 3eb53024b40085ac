#pragma once

// Where document metadata are read or written.
//   0 the default place: reading takes the information dictionary's entry and, where the
//     dictionary lacks it, the XMP packet's property; changes write both places;
//   1 the XMP packet of the catalog's /Metadata stream;
//   2 the document information dictionary.
class GOMetadataEnums {
public:
    enum MetadataLocation : long {
        kMetadataDefault = 0,
        kInfoDictionary = 0,  // the name the information checks use for the default place
        kMetadataXMP = 1,
        kMetadataInfo = 2
    };
};
