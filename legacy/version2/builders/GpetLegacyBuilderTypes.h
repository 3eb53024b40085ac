#pragma once

class GmProfile;
class GpetVisitorList;

// The shapes of the category builders of version-2 profiles. A builder reads the profile
// (passed as `Profile`: `GmProfile&`, `const GmProfile&` or `GmProfile*`) and appends to the
// check list, to the fix list, or to both; it returns nothing. A header declares a builder
// through its shape (`GpetLegacyCheckBuilder<GmProfile&> AddFastWebViewCheck;`); the
// definition spells the parameters out.
template <typename Profile>
using GpetLegacyCheckBuilder = void(GpetVisitorList& checks, Profile profile);
template <typename Profile>
using GpetLegacyFixBuilder = void(GpetVisitorList& fixes, Profile profile);
template <typename Profile>
using GpetLegacyCheckFixBuilder = void(GpetVisitorList& checks, GpetVisitorList& fixes, Profile profile);
