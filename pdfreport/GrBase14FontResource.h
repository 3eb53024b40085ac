#pragma once
#include <memory>
#include <string>

#include "GOFontResource.h"
#include "GString.h"

class GOCloneStrategy;

// A standard font of a report, not embedded, whose font program is found among the
// installed font files so that its texts can be measured and their glyphs drawn: under the
// font's own name, then under each of the standard font's alternative names
// (GOFontStandard14::GetAlternativeNames: the metric-compatible clones such as those of
// fonts-urw-base35), each name first as an OpenType (CFF) file, then as a Type 1 file.
class GrBase14FontResource : public GOType1FontResource {
public:
    // Over the dictionary of a font that GOObjectFactory::CreateBase14Font made.
    explicit GrBase14FontResource(const GOFontResource& base14);
    // A copy through the clone strategy (into its target document).
    GrBase14FontResource(const GrBase14FontResource& source, GOCloneStrategy& strategy);
    ~GrBase14FontResource() override;

    std::shared_ptr<GOFontResource> CreateClone(GOCloneStrategy& strategy) const override;

    // The installed file (and face) that a font of that name takes its program from; false
    // when none is installed under the name or its alternatives.
    static bool FindFontFile(const GString& name, std::string& path, long& faceIndex);

protected:
    bool FindFontProgram(std::shared_ptr<GFFontProgram>& program) const override;
};
