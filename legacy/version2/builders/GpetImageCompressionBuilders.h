#pragma once

class GmProfile;
class GpetVisitorList;

// The image compression (category 1023) and OPI (category 1024) builders of version-2
// profiles.

// Recompression of colour and greyscale images (gate 26000, fix key 26200) and of 1-bit
// images (gate 26006, fix key 26203), chosen by the filters they use now.
void AddImageCompressionFixes(GpetVisitorList& fixes, const GmProfile& profile);
void AddMonochromeImageCompressionFixes(GpetVisitorList& fixes, const GmProfile& profile);
// The filter checks of the two groups and the JPEG compression check (key 26013).
void AddImageFilterChecks(GpetVisitorList& checks, const GmProfile& profile);
void AddMonochromeImageFilterChecks(GpetVisitorList& checks, const GmProfile& profile);
void AddImageCompressionCheck(GpetVisitorList& checks, const GmProfile& profile);
// OPI: the removal (keys 27000 and 27200) or the checks of keys 27000, 27001 and 27003.
void AddOPIVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile);
