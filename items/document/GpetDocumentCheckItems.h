#pragma once

// Registers the document information, PDF version and font embedding items with the item manager (the first
// call; later calls do nothing). GpetRegisterDocumentItems calls it.
void GpetRegisterDocumentCheckItems();
