/*
 * Keeps what the two compliance items have in common: a reference to their parameter keys and
 * three status values behind shared pointers, which visitors can hold longer than the item lives.
 * Both constructors make new status values, so lists built from a copy share no state with the
 * original. Equality and the import of older settings find their parameters through the keys
 * alone.
 */
#include "GpetCompliancyItem.h"

#include <memory>

#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"

// Only a reference to keys is kept, so the object passed in must outlive the item and its copies.
GpetCompliancyItem::GpetCompliancyItem(long typeId, long titleStringId, long descriptionStringId, bool isPDFX,
                                       const Keys& keys)
    : GpetPDFStandardsProblemItem(typeId, titleStringId, descriptionStringId, isPDFX, true, true),
      fKeys(keys),
      fSharedPDFXCheckStatus(std::make_shared<bool>(false)),
      fSharedLogVersionChangeStatus(std::make_shared<bool>(false)),
      fSharedReplacedVersion(std::make_shared<std::string>()) {}

GpetCompliancyItem::GpetCompliancyItem(const GpetCompliancyItem& other)
    : GpetPDFStandardsProblemItem(other),
      fKeys(other.fKeys),
      fSharedPDFXCheckStatus(std::make_shared<bool>(false)),
      fSharedLogVersionChangeStatus(std::make_shared<bool>(false)),
      fSharedReplacedVersion(std::make_shared<std::string>()) {}

GpetCompliancyItem::~GpetCompliancyItem() {
    // The visitors that still hold a flag keep it alive; the last holder deletes it.
    fSharedLogVersionChangeStatus.reset();
    fSharedReplacedVersion.reset();
    fSharedPDFXCheckStatus.reset();
}

// Severity and the fix switch play no part.
bool GpetCompliancyItem::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetLongParameter(fKeys.version) == other.GetLongParameter(fKeys.version);
}

long GpetCompliancyItem::ImportLegacyStandardSettings(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(
        *this, profile, fKeys.legacySection, fKeys.legacyCheck,
        {fKeys.legacyCheck, fKeys.legacyFix, fKeys.legacyVersion}, [&] {
            SetParameter(fKeys.fixOn, GValue(GpetLegacyNumber(profile, fKeys.legacyFix) != 0));
            SetParameter(fKeys.version, GValue(GpetLegacyNumber(profile, fKeys.legacyVersion)));
        });
}
