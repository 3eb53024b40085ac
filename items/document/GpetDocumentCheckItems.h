#pragma once

// Registers the document information, PDF version, font embedding and image
// resolution items with the item manager (the first
// call; later calls do nothing). GpetRegisterDocumentItems calls it.
void GpetRegisterDocumentCheckItems();
