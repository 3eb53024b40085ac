#pragma once
#include "GOVFamilies.h"

class GODocument;

// Reports, once per document, that the document brings colour management of its own: ICC
// profiles in output intents or ICC-based colour spaces. The run converts colours with the
// colour-management settings of the profile, so these embedded profiles take part in (or
// are overridden by) that conversion. The finding logs "ICCProfiles", the number of distinct
// embedded profiles, and "ICCNames", their descriptions.
class GOVCheckICMPresent : public GOVDefaultCheck {
public:
    GOVCheckICMPresent();
    GOV_DECLARE_CLONE(GOVCheckICMPresent)

    void LogConfiguration() override;
    void Visit(GODocument& document) override;
};
