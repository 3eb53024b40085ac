#pragma once

class GmProfile;
class GpetVisitorList;

// The font builders of version-2 profiles.

// Font types (category 1015): checks of keys 18000 to 18005 and 18008.
void AddFontTypeChecks(GpetVisitorList& checks, const GmProfile& profile);
// Font names and their substitution (category 1016): eight slots of check key 19000 + 2k with
// the name in key 19001 + 2k, fix key 19200 + 2k with the substitute in key 19201 + 2k.
void AddFontNameVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile);
// Embedding and subsetting (category 1018): keys 34009, 21000, 21001, 21006 and 32000 with
// their fixes 34203, 21200, 21201 and 21203.
void AddFontEmbeddingVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile);
// Artificial font styles (category 1017): keys 20000, 20001 and 20002.
void AddArtificialFontStyleChecks(GpetVisitorList& checks, const GmProfile& profile);
