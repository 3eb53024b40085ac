#pragma once
#include <memory>
#include <vector>

#include "GOVFamilies.h"

class GOFontResource;

// The fonts gathered by GOVGatherFontsFromTexts: each font once, in the order first met.
using GOVGatheredFonts = std::vector<std::shared_ptr<GOFontResource>>;

// An inform visitor that collects every font resource that the visited texts use: painted
// texts, clipping texts (also those that only clip the objects after them), and texts inside
// forms and annotation appearances (the run hands their objects over like the page's own). A font already in the
// collection (the same font object, or the same font dictionary of the same document) is not added again. Used outside
// profiles (the report fonts read a template page with it): it has no action id and logs nothing.
class GOVGatherFontsFromTexts : public GOVDefaultInform {
public:
    // Gathers into the collection, which must outlive the visitor's runs.
    explicit GOVGatherFontsFromTexts(GOVGatheredFonts& fonts);
    GOV_DECLARE_CLONE(GOVGatherFontsFromTexts)

    bool WantsContent() const override { return true; }
    using GOVDefaultInform::Visit;
    // Gathers the fonts of the texts that clip the object, then visits it by its class.
    void Visit(GOContentObject& object) override;
    void Visit(GOTextClippingGroup& group) override;
    void Inform(GOTextBase& text) override;

    const GOVGatheredFonts& GetFonts() const { return fFonts; }

private:
    void Add(const std::shared_ptr<GOFontResource>& font);
    GOVGatheredFonts& fFonts;
};
