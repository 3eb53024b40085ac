// Runs a visitor table over the page a run is working on, from inside a visitor of that run:
// each visitor of the table starts, works on the page and stops, in table order.
#pragma once

class GOVRunScope;
class GOVTable;

// The table works on a copy of the page's selection state (its select visitors do not change
// the selection in force for the visitors after the caller), while the page's content and the
// run's record of it are shared: objects the table takes out, puts in or replaces are
// renumbered in the caller's run and its selections carried over, as the run does after each
// of its own visitors; a changed page is marked changed. The table is expanded first.
void GtxRunTableOnPage(GOVTable& table, GOVRunScope& scope);
