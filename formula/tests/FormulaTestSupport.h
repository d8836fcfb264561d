#pragma once
// What the formula tests share: the library started once, an in-memory archive stream, a data
// source filled from a few bars, and a compile-and-evaluate helper.
#include <cstring>
#include <vector>

#include "formula/CompileMessages.h"
#include "formula/FormulaLibrary.h"
#include "formula/FormulaLine.h"
#include "formula/FunctionHelp.h"
#include "formula/Values.h"
#include "formula/QvDataSource.h"
#include "mfc/Archive.h"
#include "testing/TempFolder.h"

// The invalid value, short for the tables of expected series.
constexpr double X = FORMULA_INVALID;
// A bar field with no value (the data files' missing mark).
constexpr int NO = 0x7FFFFFFF;

// The library started once; help texts and packs read from a folder of the test's own.
inline FormulaLibraryMaps& FormulaMaps() {
  static platform::TempFolder settings;
  static FormulaLibraryMaps maps = [] {
    SetFormulaSettingsFolder(settings.WindowsPath().c_str());
    return InitFormulaLibrary();
  }();
  return maps;
}

// A technical formula in the process-wide formula map for as long as the object lives.
class ScopedTechFormula {
 public:
  ScopedTechFormula(LPCSTR name, LPCSTR source) : m_value(new CExpValue) {
    auto* formula = new CExpression;
    formula->SetName(name);
    formula->SetKind(FORMULA_KIND_TECH);
    formula->SetSource(CString(source));
    m_value->SetHeldObject(formula);
    m_key = formula->GetKeyName();
    FormulaMaps().formulas->SetAt(m_key, m_value);
  }
  ~ScopedTechFormula() {
    FormulaMaps().formulas->RemoveKey(m_key);
    delete m_value;
  }
  ScopedTechFormula(const ScopedTechFormula&) = delete;
  ScopedTechFormula& operator=(const ScopedTechFormula&) = delete;
  CExpression* Formula() const { return m_value->GetExpression(); }

 private:
  CExpValue* m_value;
  CString m_key;
};

// Bytes in memory for CArchive.
class MemoryStream : public CArchiveStream {
 public:
  std::vector<BYTE> bytes;
  size_t pos = 0;
  UINT Read(void* buffer, UINT count) override {
    size_t n = std::min<size_t>(count, bytes.size() - pos);
    std::memcpy(buffer, bytes.data() + pos, n);
    pos += n;
    return (UINT)n;
  }
  void Write(const void* buffer, UINT count) override {
    auto* p = static_cast<const BYTE*>(buffer);
    bytes.insert(bytes.end(), p, p + count);
  }
  void Unread(UINT count) override { pos -= count; }
  CString GetName() const override { return "memory"; }
};

// Bars whose prices are in units of 1/100 (price unit 100).
inline KLineRecord Bar(int date, int close, DWORD volume) {
  KLineRecord r{};
  r.nTime = date;
  r.nOpen = r.nHigh = r.nLow = r.nClose = close;
  r.nAmount = close == 0x7FFFFFFF ? close : close * 10;
  r.nVolume = volume;
  r.nNetValue = 0;
  return r;
}

// Evaluates a compiled formula over the source as a chart does: its root into one line.
inline std::vector<double> EvaluateLine(CExpression& formula, CQvDataSource* source) {
  FormulaLine line;
  line.source = source;
  formula.CalcLines(&line, 0, 0, nullptr, nullptr);
  std::vector<double> values;
  for (int i = 0; i < line.count; ++i) values.push_back(line.values[i].value);
  return values;
}
