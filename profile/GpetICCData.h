#pragma once
#include <memory>

class GADoc;
class GAObject;
class GCICCProfile;

// The ICC profile of an item's ICC entry as a PDF stream, and back.

// A new stream in the document holding the profile's data; an invalid object when the
// profile has no data to give.
GAObject GpetMakeICCStream(const GADoc& doc, const GCICCProfile& profile);
// The profile of a stream; null when the object is no stream or its data are no ICC profile.
std::shared_ptr<GCICCProfile> GpetReadICCStream(const GAObject& object);
