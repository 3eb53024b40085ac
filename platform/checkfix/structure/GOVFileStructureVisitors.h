#pragma once
#include <functional>
#include <string>
#include <string_view>
#include "GOPDFXSupport.h"
#include "GOVInputBytes.h"
#include "GOVStandardCheck.h"
#include "GOVFamilyDeclarations.h"
#include "GOVSettingVisitor.h"

class GODocument;
class QPDF;

// Checks of the file's own bytes and syntax, as the PDF/X and PDF/A standards ask for them.
// In a run that keeps the input they read the bytes of the input file (GOVInputBytes); a
// document that was not read from a file or from memory gives no findings. In a run that
// edits the document, the job writes it anew, and they judge what the save writes: its
// header, comment and keywords come from the writer, not from the input's bytes. Each
// finding names the byte offset or the object.

// Reports bytes before the "%PDF-" header (the header must open the file). Logs "Offset",
// the header's offset (-1 when the file has no header in its first kilobyte).
class GOVCheckHeaderGarbage : public GOVInputBytesCheck {
public:
    GOVCheckHeaderGarbage();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckHeaderGarbage)
    void VisitBytes(std::string_view bytes) override;
};

// Reports a file whose header line is not followed directly by a comment whose first four
// bytes after the "%" are all above 127 (the mark of a binary file, ISO 19005 6.1.2). Logs
// "Bytes", how many bytes above 127 open that comment (0 when the line is no comment). A
// file written anew is judged by whether the save writes that comment.
class GOVCheckHighASCIIBytesInHeader : public GOVInputBytesCheck {
public:
    GOVCheckHighASCIIBytesInHeader();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckHighASCIIBytesInHeader)
    void VisitBytes(std::string_view bytes) override;
    void VisitWritten(GODocument& document) override;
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
    kRuleHeader = 16,         // the header "%PDF-1.n": n 0 to 7 and an EOL right after it for
                              // part 2, a digit for part 1
    kRuleLinearizedID = 17,   // a linearized file's first-page trailer /ID differs from the
                              // last trailer's (part 1)
    kRuleSignatureByteRange = 18,  // a signature's /ByteRange does not cover the file up to the
                                   // end of its revision, less its /Contents (part 2)
    kRuleSignatureSigners = 19,    // a signature's /Contents is not PKCS#7 signed data with one
                                   // signer (part 2)
    kRuleDocMDPDigest = 20,   // with /DocMDP in /Perms, a signature reference dictionary holds
                              // /DigestLocation, /DigestMethod or /DigestValue (part 2)
    kRuleRequirements = 21,   // a /Requirements entry in the catalog (part 2)
    kRuleXRefStream = 22,     // a cross-reference stream (part 1)
    kFileStructureRuleCount = 23
};

// Reports every breach of the PDF/A file-structure rules for the PDF/A version
// (GOPDFXSupport::PDFAVersion; part 1 for versions 0 and 1, part 2 for 2 to 4, an unknown
// version checks with the rules of part 2). Each rule has its own message; a finding logs
// "Object" (the object number, 0 for the file as a whole), "Offset" (-1 where none) and
// "Detail". The rules are those of GOVFileStructureRule. In a run that writes the document
// anew, the rules of the bytes' own syntax (keywords, cross-reference data, stream lengths,
// hexadecimal strings) hold for the written file by the writer's making and are not judged
// on the input's bytes; the header is judged by the version the save writes, and the rules
// of the objects (limits, filters, encryption) by the document as the run leaves it. A
// signature's byte range cannot cover a file written anew: each signature is then reported.
class GOVCheckPDFAFileStructure : public GOVOneSettingVisitor<GOVStandardDocumentCheck, long, kGOVPDFAVersionSetting> {
public:
    explicit GOVCheckPDFAFileStructure(long pdfaVersion = GOPDFXSupport::kPDFA1b);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckPDFAFileStructure)
    void Visit(GODocument& document) override;

private:
    // rule, object number, byte offset, detail
    using Report = std::function<void(long, long long, long long, const std::string&)>;
    // The rules of the input's bytes: header, cross-reference data, keywords, stream lengths,
    // hexadecimal strings.
    void CheckBytes(GODocument& document, std::string_view bytes, bool part1, const Report& report);
    // The rules of the objects: limits, external data, LZW.
    void CheckObjects(QPDF& qpdf, bool part1, const Report& report);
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
