#pragma once

// The settings of GOVCheckFileSpecs: which file specifications it examines and which rule of
// embedding it holds them to. Profiles store the values as plain integers, so they never
// change.
class GOCheckFileSpecEnums {
public:
    // Which file specifications are examined.
    enum FileSpecType : long {
        // File specification dictionaries: those a file-specification position of the
        // document names (actions, file attachments, movies, reference XObjects, associated
        // files, the embedded-files name tree) and every dictionary of /Type /Filespec.
        kFileSpecDictionary = 0,
        // File specifications written as strings in those positions; a string always names
        // a file outside the document.
        kFileSpecString = 1,
    };

    // The rule the examined file specifications are held to.
    enum EmbeddedState : long {
        // No file may be embedded: a file specification with an /EF or /RF entry is reported
        // (the rule of PDF/A-1). References to outside files are not this rule's concern.
        kEmbeddingForbidden = 0,
        // Every file specification must embed its file, except the one of a reference
        // XObject, the only place where a file outside the document may be named (the rule
        // of PDF/X-4 and PDF/X-4p).
        kExternalOnlyInReferenceXObjects = 1,
        // Every file specification must embed its file: nothing outside the document may be
        // named, also not by a reference XObject (the rule of PDF/X-1a and PDF/X-3).
        kExternalForbidden = 2,
    };
};
