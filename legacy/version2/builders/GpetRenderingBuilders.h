#pragma once

class GmProfile;
class GpetVisitorList;

// Rendering parameters of a version-2 profile (category 1013): transfer functions,
// halftones, under-colour removal, black generation, rendering intents and halftone phase.
// Each takes the check list, then the fix list.
void AddTransferFunctionVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile* profile);
void AddHalftoneVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile* profile);
void AddUnderColorRemovalVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile* profile);
void AddBlackGenerationVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile* profile);
void AddRenderingIntentVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile* profile);
void AddHalftonePhaseVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile* profile);
