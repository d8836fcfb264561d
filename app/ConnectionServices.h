#pragma once
// Small services of the connection handling: the status bar's connection indicator, the count of
// market classes switched on.
#include "mfc/Afx.h"

struct SiteCommonRecord;

// Passes the value to the status bar's connection indicator when the status bar exists.
void SetConnectionIndicator(float value);
// The sum of the six class switches (each read unsigned).
int CountEnabledMarketClasses(const SiteCommonRecord* site);
