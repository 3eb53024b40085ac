#pragma once
#include "GpetStandardSubBuilder.h"

// The colour sub-builder of the PDF/A section of a version-2 profile
// (GpetPDFAStandardBuilder.h): the output intent (its fix and its check), DeviceN or NChannel
// rules, device colours replaced by default colour spaces, ICC profile versions, overprint
// mode (PDF/A-2 rules), ICC-based colour compared with the output intent, and bits per
// channel.
//
// Keys, read only with the fixes on: 40204 the output-intent fix with the condition of keys
// 40207 to 40209 (identifier, registry, output colour space), 40218 its last flag, 40205 its
// ICC profile (stream at 40225); 40210 to 40212 the default gray, RGB and CMYK spaces of the
// device-colour fix from the ICC profiles at 40300 to 40302. A missing or unreadable ICC
// profile leaves its colour space absent.
GpetPDFASubBuilder BuildPDFAColorChecks;
