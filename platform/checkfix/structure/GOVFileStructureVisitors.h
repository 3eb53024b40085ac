#pragma once
#include "GOPDFXSupport.h"
#include "GOVInputBytes.h"
#include "GOVStandardCheck.h"
#include "GOVFamilyDeclarations.h"
#include "GOVSettingVisitor.h"

class GODocument;

// Checks of the file's own bytes and syntax, as the PDF/X and PDF/A standards ask for them.
// They read the bytes of the input file (GOVInputBytes); a document that was not read from a
// file or from memory gives no findings. Each finding names the byte offset or the object.

// Reports bytes before the "%PDF-" header (the header must open the file). Logs "Offset",
// the header's offset (-1 when the file has no header in its first kilobyte).
class GOVCheckHeaderGarbage : public GOVInputBytesCheck {
public:
    GOVCheckHeaderGarbage();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckHeaderGarbage)
    void VisitBytes(std::string_view bytes) override;
};

// Reports a file whose header line is not followed directly by a comment line holding at
// least four bytes above 127 (the mark of a binary file). Logs "Bytes", how many such bytes
// the line after the header holds when it is a comment (0 otherwise).
class GOVCheckHighASCIIBytesInHeader : public GOVInputBytesCheck {
public:
    GOVCheckHighASCIIBytesInHeader();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckHighASCIIBytesInHeader)
    void VisitBytes(std::string_view bytes) override;
};

// Reports data after the last "%%EOF" marker beyond one end-of-line (CR, LF or CR LF), logging
// "Bytes" (how many), and a file without any "%%EOF" marker (its own message).
class GOVCheckTrailingGarbage : public GOVInputBytesCheck {
public:
    GOVCheckTrailingGarbage();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckTrailingGarbage)
    void VisitBytes(std::string_view bytes) override;
};

// The file-structure rules of GOVCheckPDFAFileStructure, one message each (message id
// kStrFileStructureFirst + rule).
enum GOVFileStructureRule : long {
    kRuleXRefKeyword = 0,     // "xref" and each subsection header: one EOL after the keyword,
                              // one space between the two numbers
    kRuleXRefOffset = 1,      // startxref and cross-reference offsets point at what they name;
                              // a table that had to be rebuilt
    kRuleObjectKeywords = 2,  // "n g obj" with single spaces, EOL after obj, EOL around endobj
    kRuleStreamKeywords = 3,  // "stream" followed by CR LF or LF, "endstream" after an EOL
    kRuleStreamLength = 4,    // /Length equals the bytes between the two keywords' EOLs
    kRuleExternalStream = 5,  // /F, /FFilter or /FDecodeParms in a stream dictionary
    kRuleStringLength = 6,    // strings longer than the limit (65535 bytes; 32767 for part 2)
    kRuleNameLength = 7,      // names longer than 127 bytes
    kRuleIntegerLimit = 8,    // integers outside -2^31 .. 2^31-1
    kRuleRealLimit = 9,       // reals beyond +-32767 (part 1) or +-3.403e38 (part 2)
    kRuleArrayLimit = 10,     // arrays of more than 8191 elements (part 1)
    kRuleDictLimit = 11,      // dictionaries of more than 4095 entries (part 1)
    kRuleObjectCount = 12,    // more than 8388607 indirect objects
    kRuleLZW = 13,            // LZWDecode filters
    kRuleEncryption = 14,     // an /Encrypt entry in the trailer
    kRuleHexString = 15,      // hexadecimal strings of an odd count of digits or with other bytes
    kFileStructureRuleCount = 16
};

// Reports every breach of the PDF/A file-structure rules for the PDF/A version
// (GOPDFXSupport::PDFAVersion; part 1 for versions 0 and 1, part 2 for 2 to 4, an unknown
// version checks with the rules of part 2). Each rule has its own message; a finding logs
// "Object" (the object number, 0 for the file as a whole), "Offset" (-1 where none) and
// "Detail". The rules are those of GOVFileStructureRule.
class GOVCheckPDFAFileStructure : public GOVOneSettingVisitor<GOVStandardDocumentCheck, long, kGOVPDFAVersionSetting> {
public:
    explicit GOVCheckPDFAFileStructure(long pdfaVersion = GOPDFXSupport::kPDFA1b);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckPDFAFileStructure)
    void Visit(GODocument& document) override;
};

// Reports names and texts that are not validly encoded, by kind (NameType):
//   0 the keys of every dictionary, 1 names used as values (in dictionaries and arrays),
//   both after #xx escapes are undone, must be valid UTF-8;
//   2 text strings that start with a byte order mark must be valid in that encoding
//   (UTF-16BE after FE FF, UTF-8 after EF BB BF).
// One finding per object and kind, logging "Object" and "Name" (the first bad one, with the
// bytes that are no valid character written as #xx).
class GOVCheckNameEncoding : public GOVOneSettingVisitor<GOVStandardDocumentCheck, long, kGOVNameTypeSetting> {
public:
    enum NameType : long { kDictionaryKeys = 0, kNameValues = 1, kTextStrings = 2 };
    explicit GOVCheckNameEncoding(long nameType = kDictionaryKeys);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckNameEncoding)
    void Visit(GODocument& document) override;
};

// Reports streams whose filters the standard version (GOPDFXSupport::PDFXVersion) forbids:
// external stream data (/F, /FFilter, /FDecodeParms) for every version, and LZWDecode for
// PDF/X-4 (4, 5) and the PDF/A rules (6, 7). Logs "Object" and "Filters".
class GOVCheckPDFXStreamFilters : public GOVOneSettingVisitor<GOVStandardDocumentCheck, long, kGOVPDFXVersionSetting> {
public:
    explicit GOVCheckPDFXStreamFilters(long pdfxVersion = GOPDFXSupport::kPDFX4);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckPDFXStreamFilters)
    void Visit(GODocument& document) override;
};
