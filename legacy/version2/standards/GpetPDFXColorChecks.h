#pragma once
#include "GpetStandardSubBuilder.h"

// The colour side of the PDF/X section of a version-2 profile: the output intent (its fix
// from keys 37201 to 37206 and the ICC profile at 37202), DeviceN and NChannel, device
// colours with the default spaces of keys 37207 to 37209, ICC profile versions, overprint
// mode (PDF/X-4), colour types and their conversion for PDF/X-1a (keys 37234 to 37238) and
// bits per channel. Arguments as for every PDF/X section builder.
GpetPDFXSubBuilder BuildPDFXColorChecks;
