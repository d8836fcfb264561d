// Help texts of the built-ins from "FunctionHelp.cfg" in the settings folder, and the texts the
// formula editor inserts for a function.
#include "formula/FunctionHelp.h"

#include "formula/Values.h"
#include "foundation/ProgramPaths.h"

namespace {
CString g_settingsFolder;

// A missing key gives an empty string, and the fixed buffer cuts a longer text at 1023 bytes.
CString ReadHelp(const CString& section, const CString& key) {
  char buffer[1024] = {};
  GetPrivateProfileString(section, key, "", buffer, sizeof buffer, GetFunctionHelpFile());
  return buffer;
}
}  // namespace

void SetFormulaSettingsFolder(LPCSTR folder) { g_settingsFolder = folder ? folder : ""; }

// Setting null or an empty folder brings the program's own folder back. File names are appended
// directly, so the ending backslash matters.
CString GetFormulaSettingsFolder() {
  return g_settingsFolder.IsEmpty() ? GetSpecialPath(SF_SETTING) : g_settingsFolder;
}

CString GetFunctionHelpFile() { return GetFormulaSettingsFolder() + "FunctionHelp.cfg"; }

CString GetFormulaPackPath() { return GetFormulaSettingsFolder() + "CompileFile.exp"; }

void CFunExpresion::LoadDescription() {
  delete m_pDescription;
  m_pDescription = new CString(ReadHelp(GetName(), GetName() + "0"));
}

// An empty description is read again on each call, so one added to the file later still shows up.
CString CFunExpresion::GetDescription() {
  if (m_pDescription == nullptr || m_pDescription->IsEmpty()) LoadDescription();
  return m_pDescription ? *m_pDescription : CString();
}

void CFunExpresion::LoadFullHelp() {
  delete m_pFullHelp;
  m_pFullHelp = new CString(ReadHelp(GetName(), GetName()));
}

// Unlike the description, an empty text is kept here and not read again.
CString CFunExpresion::GetFullHelp() {
  if (m_pFullHelp == nullptr) LoadFullHelp();
  return *m_pFullHelp;
}

CString CFunExpresion::GetInsertTemplate() { return ReadHelp(GetName(), GetName() + "1"); }

// The result is an offset counted from the name's length, or 0 without a name. A two-argument MA
// without a template becomes "MA( , )" with offset 4, right behind the bracket and its space.
int CFunExpresion::BuildInsertText(CString& text) {
  text = GetName();
  if (text.IsEmpty()) return 0;
  const int nameLength = text.GetLength();
  CString insertTemplate = GetInsertTemplate();
  if (!insertTemplate.IsEmpty()) {
    text = insertTemplate;
    return nameLength + 1;
  }
  if (m_nArgCount <= 0) return nameLength + 1;
  text += "( ";
  if (m_nArgCount == 1) {
    text += " )";
  } else {
    for (int i = 0; i < m_nArgCount - 1; ++i) text += ", ";
    text += ")";
  }
  return nameLength + 2;
}

// Only the searched texts are upper-cased, so the search string must already be in capitals.
int CFunExpresion::FindText(LPCSTR search, CString& result, DWORD flags) {
  result.Empty();
  int found = 0;
  if (flags & 0x200) {
    CString name = GetName();
    name.MakeUpper();
    if (name.Find(search) >= 0) {
      result = name;
      CString full = GetFullHelp();
      if (!full.IsEmpty()) result += "-" + full;
      CString description = GetDescription();
      if (!description.IsEmpty()) result += "-" + description;
      found = 1;
    }
  }
  for (DWORD bit : {0x400u, 0x800u}) {
    if (!(flags & bit)) continue;
    CString text = bit == 0x400 ? GetFullHelp() : GetDescription();
    CString upper = text;
    upper.MakeUpper();
    if (!found && upper.Find(search) >= 0) found = 1;
    // Added even without a match, so the return value, not a filled result, tells whether
    // something was found.
    result += text;
  }
  return found;
}
