#pragma once
#include "GpetStandardSubBuilder.h"

// The interactive and optional parts of a document for the PDF/X section of a version-2
// profile: annotations in the printing area (moved out as a fix) and trap networks, actions
// and JavaScript (removed as fixes), the page-box viewer preferences (set from keys 37223 to
// 37230; an invalid box marks the profile invalid), alternate presentations, XFA forms and
// optional content. Arguments as for every PDF/X section builder.
GpetPDFXSubBuilder BuildPDFXInteractiveChecks;
