#pragma once
// Runs visitor tables over one page whose content stays in memory between the runs, as an
// edit text needs: its glyphs point at the page's text objects from one table to the next.
#include "GOVHeldPageAccess.h"

using HeldPageAccess = GOVHeldPageAccess;
