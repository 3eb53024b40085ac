#pragma once

// Registers the item classes of the PDF/X and PDF/A items and the standard fix kinds with the
// item manager (the first call; later calls do nothing). The engine start calls it.
void GpetRegisterStandardsItems();
