#pragma once

class GmProfile;
class GpetVisitorList;

// The document information checks and fixes of a version-2 profile (category 1001): one
// builder per information field, each comparing the field with the profile's text (compare
// mode 0 or 1) and, with its fix on, writing the profile's replacement text instead of
// reporting; and the document dates.
void AddTitleInfoVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile);
void AddSubjectInfoVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile);
void AddAuthorInfoVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile);
void AddKeywordsInfoVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile);
// The Producer fix writes "Unknown" into documents without a Producer; the check is built
// as well.
void AddProducerInfoVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile);
void AddCreatorInfoVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile);
void AddDocumentDatesVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile);
