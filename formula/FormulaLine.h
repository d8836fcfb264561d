#pragma once
// One computed output line of a formula: its values by bar, its drawing style and the display
// format of its values. CExpression::CalcLines fills it; the charts draw it.
#include "formula/ColorSetting.h"
#include "formula/FormulaValue.h"

struct FormulaLine {
  void* rangeRecord = nullptr;  // statement range of the finance built-ins
  CString name;
  FormulaValue* values = nullptr;  // host kind 4, by absolute bar index
  int count = 0;
  int capacity = 0;
  short aux16 = 0;
  DWORD style = 0;
  ColorSetting pen;
  FormulaValue minValue;
  FormulaValue maxValue;
  int aux32 = 0;
  CQvDataSource* source = nullptr;
  int auxIndex = -1;
  CString* format = nullptr;  // host kind 5

  FormulaLine() = default;
  ~FormulaLine();
  FormulaLine(const FormulaLine&) = delete;
  FormulaLine& operator=(const FormulaLine&) = delete;

  // With numbers, the first n elements take them (extensions left alone) in the same pass.
  void SetSize(int n, int previous, const FormulaValue* numbers = nullptr);
  void FreeValues();
  bool IsEmpty() const { return values == nullptr; }
  int GetAt(int index) const;
  void ResetRange();
  BOOL HasStyle(DWORD mask) const { return (style & mask) != 0; }
  void AddStyle(DWORD mask) { style |= mask; }
  void RemoveStyle(DWORD mask) { style &= ~mask; }
  void SetStyle(DWORD s) { style = s; }
  void SetText(LPCSTR text);
  void FreeText();
  CString FormatValue(const FormulaValue& value) const;
  int GetRangeChange(int first, int end, double* up, double* down) const;
};
