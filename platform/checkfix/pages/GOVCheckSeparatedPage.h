#pragma once
#include "GOVFamilies.h"
#include "GOVFamilyDeclarations.h"

// Reports the pages that are one separation of a pre-separated document (a page with
// /SeparationInfo). Logs "Colorant" (the page's /DeviceColorant, empty when it names none).
class GOVCheckSeparatedPage : public GOVDefaultCheck {
public:
    GOVCheckSeparatedPage();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckSeparatedPage)
    void Visit(GOPage& page) override;
};
