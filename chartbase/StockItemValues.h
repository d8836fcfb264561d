#pragma once
// The value of one report field id for one stock, as the star-field chart places it on an axis.
#include "mfc/Afx.h"

class CStockInfo;

// quote: the 28 main quote values, extra: the 6 extra ones, unit: the price unit. 0.0 when the
// value cannot be computed.
double CalcStockItemValue(const int* quote, const int* extra, const CStockInfo* stock, int unit, int fieldId);
