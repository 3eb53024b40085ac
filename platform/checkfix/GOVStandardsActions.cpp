/*
 * Makes the visitors for file structure, content streams and metadata available to the program,
 * together with the English wording they use. Registration has two independent halves: objects go
 * to the action registry, texts go to the string pool. The visitors are implemented elsewhere and
 * are tied to their texts by the id constants alone, so adding a visitor means touching both
 * functions. The table gives a title to every visitor registered here.
 */
#include "GOActionRegistry.h"
#include "GOVContentStreamRules.h"
#include "GOVFileStructureVisitors.h"
#include "GOVMetadataConsistency.h"
#include "GOVMetadataVisitors.h"
#include "GOVXMPSchemaVisitors.h"
#include "GOVStandardsIDs.h"
#include "GStringPool.h"

// Every visitor is created with its default constructor, so what the registry receives has default
// settings. The function keeps no pointer and does not delete the objects after handing them over.
// It also does not remember earlier calls: each call allocates and passes on a complete new set.
void GOVRegisterStandardsActions() {
    GOActionRegistry::AddVisitor(new GOVCheckHeaderGarbage);
    GOActionRegistry::AddVisitor(new GOVCheckHighASCIIBytesInHeader);
    GOActionRegistry::AddVisitor(new GOVCheckTrailingGarbage);
    // This check has the largest share of the table below, one text for each file structure rule,
    // where most other checks need one or two.
    GOActionRegistry::AddVisitor(new GOVCheckPDFAFileStructure);
    GOActionRegistry::AddVisitor(new GOVCheckPDFAContentRules);
    GOActionRegistry::AddVisitor(new GOVCheckNameEncoding);
    // LZW compression has two entries in the table with the same wording, one for this check and
    // one for the file structure check. Only the message id tells which of them made a finding.
    GOActionRegistry::AddVisitor(new GOVCheckPDFXStreamFilters);
    GOActionRegistry::AddVisitor(new GOVCheckMetadataPresent);
    GOActionRegistry::AddVisitor(new GOVCheckMetadataWellFormed);
    GOActionRegistry::AddVisitor(new GOVCheckMetadataType);
    GOActionRegistry::AddVisitor(new GOVCheckMetadataFilter);
    GOActionRegistry::AddVisitor(new GOVCheckMetadataDate);
    GOActionRegistry::AddVisitor(new GOVCheckDeprecatedXMPAttr);
    // From here on, checks are followed by their counterparts. A check and its fix are separate
    // actions with separate titles, so each can be used without the other.
    GOActionRegistry::AddVisitor(new GOVCheckFontMetadata);
    GOActionRegistry::AddVisitor(new GOVChangeFontMetadata);
    // Check, select and change form a set of three for the same condition. The select visitor has
    // only a title in the table; the change visitor has one text for success and one for failure.
    GOActionRegistry::AddVisitor(new GOVCheckMetadataConsistent);
    GOActionRegistry::AddVisitor(new GOVSelectMetadataConsistent);
    GOActionRegistry::AddVisitor(new GOVChangeMetadataConsistent);
    // The same set of three again, for namespace prefixes: the check has one finding text, the
    // selection just a title, and the fix a text for each outcome.
    GOActionRegistry::AddVisitor(new GOVCheckPDFX4XMPPrefixes);
    GOActionRegistry::AddVisitor(new GOVSelectPDFX4XMPPrefixes);
    GOActionRegistry::AddVisitor(new GOVChangePDFX4XMPPrefixes);
    // This check separates five kinds of finding, from an invalid identification schema to a
    // packet that is not UTF-8. The fix after it has texts only for adding extension schema
    // descriptions, so its wording covers just part of what the check can report.
    GOActionRegistry::AddVisitor(new GOVCheckPDFAXMPSchemas);
    GOActionRegistry::AddVisitor(new GOVChangePDFAXMPSchemas);
    GOActionRegistry::AddVisitor(new GOVCheckPDFAVersionKey);
    // Unlike the other fixes here, this one has a third outcome besides set and not set: a text
    // for an identification that is withdrawn because the document does not conform.
    GOActionRegistry::AddVisitor(new GOVChangePDFAVersionKey);
}

// Must supply a row for every id that the visitors registered above log or use as a title. The
// rows are matched by id, so their order in the table carries no meaning and related texts can
// stand together.
void GOVRegisterStandardsStrings() {
    // Most ids are plain constants, but the file structure rows compute theirs as
    // kStrFileStructureFirst plus the rule's constant. If a rule is renumbered, its text moves
    // along with it; a new rule needs its own row here. The sums must not run into the ids of
    // other messages. The table is static, so the rows outlive this call.
    static const GStringPoolEntry kTexts[] = {
        {kStrMetadataInconsistent, "Document information and XMP metadata differ"},
        {kStrMetadataCounterpartMissing, "Document information entry without its XMP counterpart"},
        {kStrTitleCheckMetadataConsistent, "Check document information against XMP metadata"},
        {kStrMetadataFiltered, "Metadata stream is compressed or encoded"},
        {kStrTitleCheckMetadataFilter, "Check metadata stream filters"},
        {kStrDeprecatedXMPAttr, "Deprecated XMP attribute"},
        {kStrTitleCheckDeprecatedXMPAttr, "Check deprecated XMP attributes"},
        {kStrNameEncoding, "Name or text not validly encoded"},
        {kStrTitleCheckNameEncoding, "Check encoding of names and texts"},
        {kStrStreamFilterLZW, "LZW compression used"},
        {kStrStreamExternal, "Stream data in an external file"},
        {kStrTitleCheckPDFXStreamFilters, "Check stream filters"},
        {kStrMetadataDateMissing, "XMP metadata date missing or invalid"},
        {kStrTitleCheckMetadataDate, "Check XMP metadata date"},
        {kStrMetadataNotWellFormed, "Metadata not well-formed XMP"},
        {kStrTitleCheckMetadataWellFormed, "Check metadata are well-formed"},
        {kStrXMPPrefix, "XMP namespace with a prefix other than its predefined one"},
        {kStrTitleCheckPDFX4XMPPrefixes, "Check XMP namespace prefixes"},
        {kStrHeaderGarbage, "Data before the PDF header"},
        {kStrTitleCheckHeaderGarbage, "Check data before the PDF header"},
        {kStrHighASCIIBytesMissing, "No comment with binary bytes after the PDF header"},
        {kStrTitleCheckHighASCIIBytesInHeader, "Check binary comment after the PDF header"},
        {kStrPDFAIdentification, "PDF/A identification schema invalid"},
        {kStrExtensionSchemaMissing, "XMP property without an extension schema description"},
        {kStrExtensionSchemaIncomplete, "XMP extension schema description incomplete"},
        {kStrXMPValueTypeInvalid, "XMP property value does not fit its value type"},
        {kStrXMPPacketNotUTF8, "XMP packet not encoded in UTF-8"},
        {kStrTitleCheckPDFAXMPSchemas, "Check XMP schemas for PDF/A"},
        {kStrTrailingGarbage, "Data after the end-of-file marker"},
        {kStrEOFMarkerMissing, "End-of-file marker missing"},
        {kStrTitleCheckTrailingGarbage, "Check data after the end of the file"},
        {kStrFileStructureFirst + kRuleXRefKeyword, "Cross-reference keyword or subsection header malformed"},
        {kStrFileStructureFirst + kRuleXRefOffset, "Cross-reference offsets wrong"},
        {kStrFileStructureFirst + kRuleObjectKeywords, "Object keywords not delimited as required"},
        {kStrFileStructureFirst + kRuleStreamKeywords, "Stream keywords not delimited as required"},
        {kStrFileStructureFirst + kRuleStreamLength, "Stream length wrong"},
        {kStrFileStructureFirst + kRuleExternalStream, "Stream refers to external data"},
        {kStrFileStructureFirst + kRuleStringLength, "String too long"},
        {kStrFileStructureFirst + kRuleNameLength, "Name too long"},
        {kStrFileStructureFirst + kRuleIntegerLimit, "Integer out of range"},
        {kStrFileStructureFirst + kRuleRealLimit, "Real number out of range"},
        {kStrFileStructureFirst + kRuleArrayLimit, "Array too large"},
        {kStrFileStructureFirst + kRuleDictLimit, "Dictionary too large"},
        {kStrFileStructureFirst + kRuleObjectCount, "Too many indirect objects"},
        {kStrFileStructureFirst + kRuleLZW, "LZW compression used"},
        {kStrFileStructureFirst + kRuleEncryption, "Document encrypted"},
        {kStrFileStructureFirst + kRuleHexString, "Hexadecimal string malformed"},
        {kStrFileStructureFirst + kRuleHeader, "File header malformed or of a version not allowed"},
        {kStrFileStructureFirst + kRuleLinearizedID, "First-page trailer identifier differs from the last trailer's"},
        {kStrFileStructureFirst + kRuleSignatureByteRange, "Signature byte range does not cover the whole file"},
        {kStrFileStructureFirst + kRuleSignatureSigners, "Signature is not PKCS#7 signed data of a single signer"},
        {kStrFileStructureFirst + kRuleDocMDPDigest, "Signature reference holds digest entries beside DocMDP"},
        {kStrFileStructureFirst + kRuleRequirements, "Catalog holds document requirements"},
        {kStrFileStructureFirst + kRuleXRefStream, "Cross-reference stream used"},
        {kStrTitleCheckPDFAFileStructure, "Check PDF/A file structure"},
        {kStrUndefinedOperator, "Operator not defined in PDF used in a content stream"},
        {kStrContentLimit, "Implementation limit exceeded"},
        {kStrResourcesNotAssociated, "Content stream without an associated Resources dictionary"},
        {kStrPDFA1TransparencyGroup, "Transparency group used"},
        {kStrTitleCheckPDFAContentRules, "Check PDF/A content streams"},
        {kStrMetadataMissing, "XMP metadata missing"},
        {kStrTitleCheckMetadataPresent, "Check XMP metadata present"},
        {kStrMetadataType, "Metadata stream without /Type /Metadata /Subtype /XML"},
        {kStrTitleCheckMetadataType, "Check metadata stream type"},
        {kStrPDFAVersionKey, "PDF/A identification missing or wrong"},
        {kStrTitleCheckPDFAVersionKey, "Check PDF/A identification"},
        {kStrFontMetadata, "Font metadata invalid"},
        {kStrTitleCheckFontMetadata, "Check font metadata"},
        {kStrTitleSelectMetadataConsistent, "Select document by differing metadata"},
        {kStrMetadataSynchronised, "Document information and XMP metadata synchronised"},
        {kStrMetadataNotSynchronised, "Document information and XMP metadata could not be synchronised"},
        {kStrTitleChangeMetadataConsistent, "Synchronise document information and XMP metadata"},
        {kStrTitleSelectPDFX4XMPPrefixes, "Select document by XMP namespace prefixes"},
        {kStrXMPPrefixesChanged, "XMP namespace prefixes changed"},
        {kStrXMPPrefixesNotChanged, "XMP namespace prefixes could not be changed"},
        {kStrTitleChangePDFX4XMPPrefixes, "Set predefined XMP namespace prefixes"},
        {kStrExtensionSchemasAdded, "XMP extension schema descriptions added"},
        {kStrExtensionSchemasNotAdded, "XMP extension schema descriptions could not be added"},
        {kStrTitleChangePDFAXMPSchemas, "Add XMP extension schema descriptions"},
        {kStrFontMetadataChanged, "Font metadata repaired"},
        {kStrFontMetadataNotChanged, "Font metadata could not be repaired"},
        {kStrTitleChangeFontMetadata, "Repair font metadata"},
        {kStrPDFAVersionKeyChanged, "PDF/A identification set"},
        {kStrPDFAVersionKeyNotChanged, "PDF/A identification could not be set"},
        {kStrPDFAVersionKeyWithdrawn, "PDF/A identification withdrawn: the document does not conform"},
        {kStrTitleChangePDFAVersionKey, "Set PDF/A identification"},
    };
    // The encoding name states how the bytes of the literals are to be read. The present rows are
    // plain ASCII; a character beyond that would have to be written as its WinAnsiEncoding byte
    // and not as UTF-8.
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}
