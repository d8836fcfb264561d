#pragma once
// The host side of the engine's memory callbacks: what the main window installs into the two
// slots at start-up, so blocks made by one module can be freed by another.
#include "formula/FormulaValue.h"

// Kind 2: a list record of the job tables.
struct FormulaListRecord {
  int head = 0;
  CPtrArray items;
  int tail = 0;
};

void* FormulaAlloc(INT_PTR arg, int kind);
void FormulaFree(void* block, int kind);
