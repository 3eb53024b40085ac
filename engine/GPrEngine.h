#pragma once
#include <cstdint>

#include "GPathName.h"

class GPrInitializeInfo;
class GPrInterface;

// Start and stop of the preflight engine, in two layers:
//
// 1. The engine framework: the base framework's extras and two in-memory preference
//    modules (-3 and -5). A started flag: a second start does nothing, the first stop undoes it.
// 2. The engine: resource paths, the library environment, the imported libraries with the
//    font caches, the report, XML report, certification, network and variable layers, the
//    configuration manager, the progress centre, the facade and the colour defaults.
//
// The engine start records every step it completed; the stop undoes exactly those, in
// reverse order, and empties the library's temporary folder only when this start set it up.
// A start that fails stops what it had started before the error goes on, so that nothing
// half-started survives into the next job.

bool InitializeEngineFramework();
bool IsEngineFrameworkInitialized();
void FinalizeEngineFramework();

// Raises GDCException (2006, 2008, 2010, 2011, 2013, 2014, 2015, 2022). A second start
// without a stop in between only adds library warning 1012.
void StartPreflightEngine(GPrInitializeInfo& info);
// Never raises for a part that is missing.
void StopPreflightEngine();
bool IsPreflightEngineStarted();

// The steps of the start and stop, each usable on its own.
void EnterEngineResourcePaths(GPrInitializeInfo& info);
void StartEngineLibraries(GPrInitializeInfo& info);
void StopEngineLibraries();
void CreateConfigurationManagerStep();
void DestroyConfigurationManagerStep();
void InstallProgressCenterStep();
void RemoveProgressCenterStep();
void CreateEngineFacade();
void SetUpColorDefaults();
void DeleteEngineFacade();
void EmptyLibraryTempFolder();
// Removes every special path.
void RemoveAllEngineSpecialPaths();
// File type 1 becomes the default file type.
void SetDefaultFileTypeToDefault();

// State of the running engine.
GPrInterface* GetEngineFacade();
uint32_t GetFontBaseIndex();
bool AreEngineFontManagersPushed();
// The names of the engine's files, from the application name made a valid file name (A),
// the variant's product code and major version: A + "FontInfo_" + code + major.
GString GetFontInfoBaseName();

// The default layout of PDF reports (a report layout file; empty: none).
void SetDefaultReportLayout(const GPathName& path);
GPathName GetDefaultReportLayout();
