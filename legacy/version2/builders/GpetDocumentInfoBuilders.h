#pragma once
#include "GpetLegacyBuilderTypes.h"

// The document information checks and fixes of a version-2 profile (category 1001): one
// builder per information field, each comparing the field with the profile's text (compare
// mode 0 or 1) and, with its fix on, writing the profile's replacement text instead of
// reporting; and the document dates.
GpetLegacyCheckFixBuilder<GmProfile&> AddTitleInfoVisitors;
GpetLegacyCheckFixBuilder<GmProfile&> AddSubjectInfoVisitors;
GpetLegacyCheckFixBuilder<GmProfile&> AddAuthorInfoVisitors;
GpetLegacyCheckFixBuilder<GmProfile&> AddKeywordsInfoVisitors;
// The Producer fix writes "Unknown" into documents without a Producer; the check is built
// as well.
GpetLegacyCheckFixBuilder<GmProfile&> AddProducerInfoVisitors;
GpetLegacyCheckFixBuilder<GmProfile&> AddCreatorInfoVisitors;
GpetLegacyCheckFixBuilder<GmProfile&> AddDocumentDatesVisitors;
