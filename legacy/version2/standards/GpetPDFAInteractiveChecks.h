#pragma once
#include "GpetStandardSubBuilder.h"

// The interactive-content sub-builder of the PDF/A section of a version-2 profile
// (GpetPDFAStandardBuilder.h): annotation types and flags, appearances, actions and
// additional actions, the removal of actions and JavaScript, alternate presentations, XFA
// forms and sub-page navigation (PDF/A-2 rules), and optional content. Reads no key.
GpetPDFASubBuilder BuildPDFAInteractiveChecks;
