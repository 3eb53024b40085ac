#pragma once

// The colour-remap space code (GOVColorRemapData::Space) of a colour family a conversion can
// target (GOColorSpaceResource::ColorSpaceType): the device and CIE-based families; 0 for the
// others (ICC-based, special and pattern families).
long GOVRemapTargetCode(long family);
