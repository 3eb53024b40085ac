#pragma once
#include <initializer_list>
#include <map>
#include <set>
#include <string>

#include <qpdf/QPDFObjGen.hh>

#include "GOPDFXSupport.h"
#include "GOVFontsMet.h"
#include "GOVStandardCheck.h"

class GODocument;
class GOFontResource;
class GOTextBase;
class GrRecordConfiguration;

// Font checks of the archiving standard: encodings of TrueType fonts, Unicode mappings, the
// CMaps of composite fonts, the CIDToGIDMap of TrueType-based CIDFonts and the glyph sets of
// font subsets. Like the other font checks they reach fonts through the text objects of the
// current selection; each font dictionary is judged once per run (on the first text object
// that uses it), and each finding names that text object and logs "FontName" and "Detail".
// Every finding marks the shared status flag of the standard's checks.
//
// Where parts 1 and 2 of the standard differ and a check is not given the version, it takes
// the part the document claims in its XMP identification (pdfaid:part); a document without
// a claim is judged by part 2.

// The rules of part 1 apply (true) or those of part 2 and later (false).
class GOVFontStandardPart {
public:
    // kUnknownVersion: the version is not given; the document's claim decides.
    static constexpr long kUnknownVersion = -1;
    // Whether a PDF/A version (GOPDFXSupport::PDFAVersion) follows part 1.
    static bool IsPart1(long pdfaVersion);
    // The part the document claims (0 when it claims none).
    static long ClaimedPart(const GODocument& document);
};

// The base of the checks here: one judgement per font dictionary per run.
class GOVFontStandardCheck : public GOVStandardContentCheck {
public:
    void StartProcessing() override;
    void Visit(GODocument& document) override;
    void Visit(GOContentObject& object) override;

protected:
    GOVFontStandardCheck(long id, long titleID, long pdfaVersion);
    // Judges a font the first time a text object uses it.
    virtual void CheckFont(const GOFontResource& font, GOTextBase& text) = 0;
    // Looks at every text object of a font (after CheckFont for the first); the default does nothing.
    virtual void CheckText(const GOFontResource& font, GOTextBase& text) {}
    // Whether the rules of part 1 apply (the version given, or the document's claim).
    bool Part1() const;
    // Logs a finding of the message on the text object being visited.
    void Report(const GOFontResource& font, int32_t stringID, const std::string& detail);
    // Configurations of the messages with the variables "FontName" and "Detail" (LogConfiguration).
    void NewFontConfigurations(std::initializer_list<int32_t> stringIDs);

    long fPDFAVersion;

private:
    long fClaimedPart = 0;
    GOVFontsMet fSeen;
    // The configuration of each message, made for this run (none when the check does not log).
    std::map<int32_t, GrRecordConfiguration*> fConfigurations;
};

// Reports TrueType fonts whose encoding breaks the rules for embedded TrueType programs:
//   symbolic fonts (the Symbolic flag) must have no /Encoding, and the program's "cmap"
//   must hold exactly one subtable or a (3,0) one;
//   non-symbolic fonts must use MacRomanEncoding or WinAnsiEncoding (as /Encoding or its
//   /BaseEncoding), with /Differences naming only glyphs of the standard glyph list; for
//   part 2 the program must have a (3,1) subtable when /Differences is given, and a
//   (3,1) or (1,0) one in any case (the lookups the encoding asks for);
//   for part 2 the Symbolic and Nonsymbolic flags must not both be set (a font with
//   neither counts as non-symbolic).
// Fonts that are not embedded are left to the embedding check.
// Also reports every font (and a composite font's CIDFont) whose dictionary is not of the form
// PDF defines: /Type /Font, a font type as /Subtype, and a /BaseFont name but in Type 3 fonts.
class GOVCheckFontEncoding : public GOVFontStandardCheck {
public:
    explicit GOVCheckFontEncoding(long pdfaVersion = GOPDFXSupport::kPDFA1b);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckFontEncoding)
    long GetPDFAVersion() const { return fPDFAVersion; }

protected:
    void CheckFont(const GOFontResource& font, GOTextBase& text) override;

private:
};

// Reports text whose characters do not map to Unicode, for the conformance levels that ask
// for it (a, and u; level b is not checked). A font is exempt when its encoding is
// MacRomanEncoding, MacExpertEncoding or WinAnsiEncoding (part 1 also StandardEncoding)
// whose /Differences name only glyphs of the standard glyph list, when it is a non-symbolic
// TrueType font (part 2), or a composite font of the Adobe GB1, CNS1, Japan1 or Korea1
// character collection. Any other font needs a /ToUnicode CMap stream that maps every code
// shown. For every level, a /ToUnicode map that is no readable stream, or that maps a code
// to U+0000, U+FEFF or U+FFFE, is reported (for levels a and u).
// Under level b the rules are judged for a document whose XMP claims level u or a of the
// same part: its claim of conformance (ISO 19005 6.6.4 / 6.7.11) is true only when the text
// maps to Unicode, so a level b check that accepts the claim judges what it claims.
class GOVCheckFontToUnicode : public GOVFontStandardCheck {
public:
    explicit GOVCheckFontToUnicode(long pdfaVersion = GOPDFXSupport::kPDFA1b);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckFontToUnicode)
    void StartProcessing() override;
    void Visit(GODocument& document) override;
    using GOVFontStandardCheck::Visit;
    long GetPDFAVersion() const { return fPDFAVersion; }

    // Whether a font needs no ToUnicode map (see above).
    static bool IsExempt(const GOFontResource& font, bool part1);

protected:
    void CheckFont(const GOFontResource& font, GOTextBase& text) override;
    void CheckText(const GOFontResource& font, GOTextBase& text) override;

private:
    bool Applies() const;
    // Fonts (by object) that need their shown codes looked at, and those reported for them.
    std::set<QPDFObjGen> fNeedsMapping, fReportedUnmapped;
    // The document claims level u or a of the part this level b check judges.
    bool fClaimsUnicodeLevel = false;
};

// Reports composite (Type 0) fonts whose CMap breaks the rules:
//   the CMap is a predefined one or embedded as a stream (part 1: every CMap but
//   Identity-H and Identity-V embedded);
//   an embedded CMap's /WMode agrees with the WMode its data define;
//   with purpose kPurposePDFA also: the character collections (CIDSystemInfo) of the CMap
//   and of the CIDFont agree, Registry and Ordering equal and the CIDFont's Supplement not
//   lower than the CMap's (Identity-H and Identity-V fit every CIDFont), and an embedded
//   CMap builds only on predefined CMaps (part 2).
class GOVCheckType0CMap : public GOVFontStandardCheck {
public:
    enum Purpose : long {
        kPurposePDFX = 0,  // the CMap is predefined or embedded, and its writing mode consistent
        kPurposePDFA = 1,  // also the character collections and the CMaps an embedded one uses
    };
    explicit GOVCheckType0CMap(long purpose = kPurposePDFA, long pdfaVersion = GOVFontStandardPart::kUnknownVersion);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckType0CMap)
    long GetPurpose() const { return fPurpose; }

protected:
    void CheckFont(const GOFontResource& font, GOTextBase& text) override;

private:
    long fPurpose;
};

// Reports composite fonts whose CIDFont is of type CIDFontType2 without a /CIDToGIDMap that
// is the name Identity or a readable stream.
class GOVCheckType2CIDToGIDMap : public GOVFontStandardCheck {
public:
    GOVCheckType2CIDToGIDMap();
    GOV_DECLARE_CLONE(GOVCheckType2CIDToGIDMap)
    void LogConfiguration() override;

protected:
    void CheckFont(const GOFontResource& font, GOTextBase& text) override;
};

// Reports font subsets whose glyph set is wrong:
//   Type 1 fonts: a /CharSet must list every glyph of the embedded program (.notdef
//   aside); part 1 asks every subset for a /CharSet and allows no names beyond the program's;
//   CIDFonts: a /CIDSet must mark every CID of the embedded program; part 1 asks every
//   subset for a /CIDSet and allows no CIDs beyond the program's (CID 0 aside).
class GOVCheckGlyphSet : public GOVFontStandardCheck {
public:
    explicit GOVCheckGlyphSet(long pdfaVersion = GOVFontStandardPart::kUnknownVersion);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckGlyphSet)
    void Visit(GOContentObject& object) override;
    using GOVFontStandardCheck::Visit;

protected:
    void CheckFont(const GOFontResource& font, GOTextBase& text) override;

private:
    void CheckCharSet(const GOFontResource& font);
    void CheckCIDSet(const GOFontResource& font);
};
