#pragma once
// The operation table: one function per operator byte, filled once per process.
#include "formula/ExpNode.h"

// node, output slot, formula, left and right value cells, left and right child slots.
using OperationFn = double (*)(ExpNode* node, CalcSeries* out, CExpression* formula, double* left,
                               double* right, CalcSeries* leftSlot, CalcSeries* rightSlot);

void InitOperationTable();
// The entry of bytes 0..254; null for 255 and above and for bytes without an entry.
OperationFn GetOperation(int op);
