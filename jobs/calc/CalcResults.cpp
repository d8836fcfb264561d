/*
 * Holds results in two forms: a row of number and text cells keyed by column id, and lists of hits
 * keyed by stock code. RegisterColumns draws the ids from a running counter and writes them into
 * the captions, so the row and the report name a column alike. The hit map takes its lock in each
 * method and gives out copies, so a reader's list outlives a Clear.
 */
#include "jobs/calc/CalcResults.h"

#include <cstring>

#include "formula/FormulaValue.h"
#include "globals/Messages.h"

int BlockReportResult::AddColumn(int id, LPCSTR title) {
  m_columns.push_back({id, CString(title ? title : "")});
  return id;
}

void BlockReportResult::SetValue(int id, const double* value) {
  if (value == nullptr) return;
  values.SetAt(id, *value);
}

void BlockReportResult::SetText(int id, LPCSTR text) { texts.SetAt(id, text ? text : ""); }

// Overwrites the cells under their existing keys, which adds no entry to the map being walked.
void BlockReportResult::Reset() {
  for (POSITION pos = values.GetStartPosition(); pos;) {
    int id;
    double value;
    values.GetNextAssoc(pos, id, value);
    values.SetAt(id, FORMULA_INVALID);
  }
  for (POSITION pos = texts.GetStartPosition(); pos;) {
    int id;
    CString text;
    texts.GetNextAssoc(pos, id, text);
    texts.SetAt(id, "");
  }
}

void BlockReportResult::Clear() {
  values.RemoveAll();
  texts.RemoveAll();
  m_columns.clear();
}

double BlockReportResult::GetValue(int id) const {
  double value = FORMULA_INVALID;
  return values.Lookup(id, value) ? value : FORMULA_INVALID;
}

void RegisterColumns(BlockReportResult* container, CPtrArray* captions, int* counter, HWND report) {
  if (container == nullptr || captions == nullptr || captions->GetSize() == 0 || counter == nullptr) return;
  const int first = *counter;
  for (INT_PTR i = 0; i < captions->GetSize(); ++i) {
    auto* caption = static_cast<AnalysisCaption*>(captions->GetAt(i));
    if (caption == nullptr) continue;
    // With the counter at 5, three captions get 5, 6 and 7 and leave it at 8, so a second list on
    // the same counter shares no id. A null entry uses up none.
    caption->id = (*counter)++;
    container->AddColumn(caption->id, caption->caption);
  }
  // The report grids take the caption list itself, whose ids now name the columns.
  if (report && ::IsWindow(report) && *counter > first) ::SendMessage(report, g_nMsgCompileData, 30, (LPARAM)captions);
}

bool CSelectionHitMap::Insert(const CodeInfo& code, std::vector<CalcHit> hits) {
  // The length is bounded by the array, as a code that fills it has no terminating zero.
  const std::string key(code.szCode, strnlen(code.szCode, sizeof code.szCode));
  std::lock_guard<std::mutex> guard(m_lock);
  // emplace leaves an existing entry alone and gives false; the new list is then dropped.
  return m_hits.emplace(key, std::move(hits)).second;
}

std::vector<CalcHit> CSelectionHitMap::Find(LPCSTR codeText) const {
  if (codeText == nullptr) return {};
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_hits.find(codeText);
  return it == m_hits.end() ? std::vector<CalcHit>() : it->second;
}

bool CSelectionHitMap::Contains(LPCSTR codeText) const {
  if (codeText == nullptr) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  return m_hits.count(codeText) != 0;
}

void CSelectionHitMap::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_hits.clear();
}

size_t CSelectionHitMap::GetCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_hits.size();
}

CSelectionHitMap& GetSelectionHitMap() {
  // Never deleted, so a thread still running at program exit does not meet a destroyed lock.
  static CSelectionHitMap* map = new CSelectionHitMap;
  return *map;
}
