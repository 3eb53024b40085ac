#pragma once

// Registers the document information and PDF version items with the item manager (the first
// call; later calls do nothing). GpetRegisterDocumentItems calls it.
void GpetRegisterDocumentCheckItems();
