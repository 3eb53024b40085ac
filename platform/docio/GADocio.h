#pragma once
// The whole low-level PDF layer in one include.
#include "GAArray.h"
#include "GACloneStrategy.h"
#include "GADict.h"
#include "GADoc.h"
#include "GADocSaveParams.h"
#include "GADocioErrors.h"
#include "GAFilter.h"
#include "GAImageSupport.h"
#include "GAObject.h"
#include "GAObjectSupport.h"
#include "GAStream.h"
#include "GAString.h"
