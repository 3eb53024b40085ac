#pragma once
#include "GOVFamilies.h"

class GOFontResource;

// Font selections and checks. Fonts are reached through the text objects that use them:
// a font selection selects text objects, a font check reports text objects by their font.

// Selects the text objects whose font is embedded (true) or not embedded (false).
class GOVSelectFontEmbedded : public GOVDefaultSelect {
public:
    explicit GOVSelectFontEmbedded(bool embedded = false);
    GOV_DECLARE_CLONE(GOVSelectFontEmbedded)
    bool WantsContent() const override { return true; }
    bool WantsAnnotations() const override { return false; }
    bool Select(GOContentObject& object) override;
    bool GetEmbedded() const { return fEmbedded; }

protected:
    void InitializeAttributes() override;
    void UpdateSelf() override;
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    bool fEmbedded;
};

// Reports the selected text objects whose font's embedding is not the expected one:
// expectEmbedded true reports fonts that are not embedded, false reports embedded fonts.
// With ignoreStandard14 the 14 standard fonts are not reported (they need no embedding
// for viewers). Each finding names the text object (page, content position, bounding box)
// and logs "FontName", "FontType" and "IsEmbedded".
class GOVCheckFontEmbedded : public GOVDefaultCheck {
public:
    explicit GOVCheckFontEmbedded(bool expectEmbedded = true, bool ignoreStandard14 = false);
    GOV_DECLARE_CLONE(GOVCheckFontEmbedded)
    bool WantsContent() const override { return true; }
    void Visit(GOContentObject& object) override;
    void LogConfiguration() override;

    // The text of a font's type as findings show it ("Type1", "TrueType", "Type0/CIDFontType2" ...).
    static GString FontTypeName(const GOFontResource& font);

protected:
    void InitializeAttributes() override;
    void UpdateSelf() override;
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    bool fExpectEmbedded;
    bool fIgnoreStandard14;
};
