#pragma once
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GOPDFXSupport.h"
#include "GOVStandardCheck.h"
#include "GOVFamilyDeclarations.h"
#include "GOVSettingVisitor.h"

class GODocument;

// The rules of the archive standards on content streams and page objects that no other check
// of the PDF/A programme covers. It reads every content stream the document draws (pages,
// form XObjects, tiling patterns, Type 3 glyphs, annotation appearances and soft-mask groups)
// as the document holds it now, so that a fixed document is judged on what it will write.
// The setting is the PDF/A version (GOPDFXSupport::PDFAVersion) whose rules apply.
//   - Operators ISO 32000-1 (PDF Reference 1.4 for part 1) does not define, also between BX
//     and EX (ISO 19005-1 6.2.10, ISO 19005-2 6.2.2): "Operator" and "Where".
//   - Implementation limits (ISO 19005-1 6.1.12, ISO 19005-2 6.1.13): integers beyond
//     -2^31..2^31-1, reals beyond +-32767 (part 1) or +-3.403e38 (part 2), strings longer
//     than 65535 (part 1) or 32767 bytes (part 2) and names longer than 127 bytes inside
//     content streams; q nested deeper than 28; DeviceN spaces of more than 8 (part 1) or 32
//     (part 2) colourants; and, for part 2, page boundaries smaller than 3 or larger than
//     14400 units: "Where" and "Detail".
//   - Part 2 (ISO 19005-2 6.2.2): a content stream that names resources without a Resources
//     dictionary associated with it (a page's inherited from the page tree counts; a form, a
//     pattern or a Type 3 font without its own does not): "Where" and "Detail".
//   - Part 1 (ISO 19005-1 6.4): a page or form XObject that is a transparency group
//     (/Group with /S /Transparency): "Where" and "Detail".
class GOVCheckPDFAContentRules : public GOVOneSettingVisitor<GOVStandardDocumentCheck, long, kGOVPDFAVersionSetting> {
public:
    explicit GOVCheckPDFAContentRules(long pdfaVersion = GOPDFXSupport::kPDFA1b);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckPDFAContentRules)
    void Visit(GODocument& document) override;

    // The findings' configurations, in this order.
    enum Rule : long { kUndefinedOperator = 0, kLimit = 1, kNoResources = 2, kTransparencyGroup = 3 };
};

// What the rules above find in one content stream (or array of streams): the operators not
// defined and the limits exceeded (each once, in the order met) and whether it names a resource.
// Content is read with the object model's tokeniser, and with the PDF library's own parser where
// the tokeniser finds it damaged; with libraryParser, with the library's parser alone (the two
// read alike).
struct GOVContentStreamJudgement {
    std::vector<std::string> undefined;
    std::vector<std::string> limits;
    bool namesResources = false;
};
GOVContentStreamJudgement GOVJudgeContentStream(QPDFObjectHandle contents, long pdfaVersion, bool libraryParser = false);
