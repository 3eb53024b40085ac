#pragma once

// Hands the report layer (reports library) the services of the libraries above it that it
// starts and stops: the text engine, whose start takes part in the layer's start result,
// and the report layout cache, which the last stop clears before anything else goes; and
// gives the report tool manager the PDF report tool.
// Called explicitly at process start, before the report layer's first start; calling it
// again replaces the same registrations.
void RegisterPDFReportLayerServices();
