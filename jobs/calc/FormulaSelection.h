#pragma once
// The formula plug-in's part of a condition selection from the menu: the condition formula chosen
// in the formula chooser becomes a selection task over the Shanghai and Shenzhen A shares, run by
// the calculation module; the stocks it selects are kept as the user's sector "选股结果" and the
// active page shows that sector's report.
#include "mfc/Afx.h"

constexpr char kSelectionSectorName[] = "选股结果";

// True when the payload is a formula of the formula library (the chooser's answer); only the
// address is compared, so any payload may be asked about.
bool IsLibraryFormula(const void* payload);
// Makes the task of the formula and fills the stock set; the number of stocks.
int PrepareFormulaSelection(const void* formula);
// Starts the task made last; StartFormulaCalc's result.
int StartFormulaSelection();
