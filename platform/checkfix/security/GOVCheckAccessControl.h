#pragma once
#include "GOVStandardCheck.h"

class GODocument;

// Reports the access restrictions a print or archive standard does not allow, by the rules
// given (bits): 1 the document is encrypted (the trailer has /Encrypt), 2 the catalog's
// permissions dictionary /Perms holds entries other than /DocMDP and /UR3, 4 the security
// settings do not permit printing, 8 a stream is decoded through a crypt filter other than
// /Identity. One finding per rule broken (per stream for rule 8), logging "Rule" and "Details".
class GOVCheckAccessControl : public GOVStandardDocumentCheck {
public:
    enum Rule : long { kEncryption = 1, kPermsEntries = 2, kPrinting = 4, kCryptFilters = 8 };

    explicit GOVCheckAccessControl(long rules = kEncryption | kPermsEntries | kCryptFilters);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckAccessControl)
    void Visit(GODocument& document) override;

private:
    long fRules;
};
