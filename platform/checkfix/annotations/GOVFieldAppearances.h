#pragma once
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GOVFamilyDeclarations.h"
#include "GOVStandardCheck.h"

class QPDF;

// The appearances of an interactive form's fields written from the fields themselves, as a
// viewer makes them when the form asks for it (/NeedAppearances true):
// - text fields show their value (/V) in the font, size and colour of /DA (a size of 0 fits
//   the field), placed by /Q, cut at /MaxLen, in cells of equal width for comb fields and in
//   wrapped lines for multiline fields; password fields show nothing;
// - combo boxes show the value (the display text of its option where /Opt gives one), list
//   boxes the options that fit from /TI on, the selected ones (/V, /I) highlighted in the
//   colour space of the text colour of /DA (gray, RGB or CMYK);
// - check boxes and radio buttons keep their appearance states and get the state /V selects
//   as /AS (/Off when it names none of the widget's states); a widget without the state
//   gets one drawn: a check box the character of /MK /CA in ZapfDingbats (a check mark
//   when it names none), a radio button a dot;
// - push buttons and signature fields with an appearance keep it.
// The background and border of /MK and /BS are drawn under the text. The font of /DA is
// taken from the form's default resources (/DR); the value is written in that font's codes,
// so a value holding a character the font cannot show cannot be written.
struct GOVFieldAppearanceResult {
    long written = 0;  // widgets whose appearance or state was written
    // Fields whose appearance cannot be written: the field's name and the reason.
    std::vector<std::pair<std::string, std::string>> failures;
};

// Writes the appearances of every widget on the document's pages (with withoutOnly, of the
// widgets that have no appearance dictionary). Nothing is changed unless every such widget's
// appearance can be written; then result.failures lists why not.
GOVFieldAppearanceResult GOVWriteFieldAppearances(QPDF& q, bool withoutOnly = false);

// Where the form asks the viewer to make the fields' appearances (/NeedAppearances true),
// writes them (GOVWriteFieldAppearances) and sets NeedAppearances to false, so that what a
// viewer shows no longer depends on its own making (ISO 19005-1 6.9, ISO 19005-2 6.4.1).
// Where an appearance cannot be written, nothing changes, the flag is kept and each field is
// logged as a fix failure ("Object": the field and the reason). The change logs "Object".
// It runs before the colour and font fixes, so that they treat the appearances written.
// After WriteMissingAppearances, a form that does not ask for it gets the appearances of its
// widgets that have none written too (a viewer draws those from the field as well), logged
// in the second configuration ("Object"); a failure is logged as above.
class GOVChangeFieldAppearances : public GOVStandardFix {
public:
    GOVChangeFieldAppearances();
    GOV_DECLARE_LOGGING_CLONE(GOVChangeFieldAppearances)
    RunKind GetRunKind() const override { return kWholeDocument; }
    void Visit(GODocument& document) override;
    void WriteMissingAppearances() { fMissing = true; }

private:
    bool fMissing = false;
};
