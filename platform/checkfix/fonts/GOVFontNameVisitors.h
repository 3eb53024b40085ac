#pragma once
#include <set>
#include <string>

#include <qpdf/QPDFObjGen.hh>

#include "GBuffer.h"
#include "GContainers.h"
#include "GOVFamilies.h"
#include "GString.h"
#include "GOVFontFix.h"

class GOFontResource;
class GrRecordConfiguration;

// A font substitution table: font name to the name of the font that replaces it (bytes in
// the platform encoding, UTF-8).
using GOVFontSubstitutionTable = GDict<GBuffer, GBuffer, GBufferHash>;

// Reports text by the name of its font. The name is compared with the font's name without
// subset tag, case ignored; "*" in the name stands for any run of characters and "?" for
// one. otherNames false reports the text set in fonts of that name; true reports the text
// of every other font. An empty name matches no font. Logs "FontName".
class GOVCheckByFontName : public GOVContentCheck {
public:
    explicit GOVCheckByFontName(const GString& name = GString(), bool otherNames = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckByFontName)
    void Visit(GOContentObject& object) override;
    const GString& GetName() const { return fName; }
    bool GetOtherNames() const { return fOtherNames; }
    static bool NameMatches(const std::string& pattern, const std::string& fontName);

private:
    GString fName;
    bool fOtherNames;
};

// Replaces the fonts of the selected text objects whose name (without subset tag) is a key
// of the table by the font the table names. The font dictionary is changed in place, so
// every text that uses the font gets the substitute: the old program goes, the name becomes
// the substitute's, and the program of the installed font of that name (found with
// fontconfig, same name only) is embedded; when none is installed the font is left to the
// viewer by name. The widths stay, so the text keeps its layout. Composite and Type 3 fonts,
// fonts written inside their resources and an empty substitute name are failures. Each
// font is changed once per run. The visitor keeps its own copy of the table.
// The names of the table reach it in one of two encodings, which the caller names: the
// platform encoding (profile items and version-2 profiles) or 16-bit Unicode, big-endian
// (version-1 profiles). The visitor turns them into the platform encoding once, when it is
// constructed, and matches font names in that form only.
class GOVChangeSubstituteFont : public GOVFontFix {
public:
    enum NameEncoding : long { kPlatformNames = 0, kUnicodeNames = 1 };

    explicit GOVChangeSubstituteFont(const GOVFontSubstitutionTable& table = GOVFontSubstitutionTable(),
                                     NameEncoding encoding = kPlatformNames);
    GOV_DECLARE_CLONE(GOVChangeSubstituteFont)
    bool WantsContent() const override { return true; }
    void Visit(GOContentObject& object) override;
    void LogConfiguration() override;
    const GOVFontSubstitutionTable& GetTable() const { return fTable; }

protected:
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    void Fail(const GOFontResource& font, const GString& reason);

    GOVFontSubstitutionTable fTable;
};
