#pragma once
#include "GBuffer.h"
#include "GCICCProfile.h"

// The bytes of an ICC profile, as visitors keep them in their stored settings and compare
// them with the profiles embedded in documents.

// Empty for a null or invalid profile.
GBuffer GOVICCProfileBytes(const GCICCProfileRef& profile);
// Null when the bytes are no ICC profile.
GCICCProfileRef GOVICCProfileFromBytes(const GBuffer& data);
