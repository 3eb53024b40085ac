#pragma once

class GmProfile;
class GOVTable;

// Appends the fixed inform visitors of a version-1 profile behind the table's visitors: an
// opening selection, the page and filter informs and, with a profile, the informs of fonts,
// colours, images, OPI, page boxes and the output intent, each logging. Always true.
bool AddVersion1InformVisitors(GOVTable& table, GmProfile* profile);
