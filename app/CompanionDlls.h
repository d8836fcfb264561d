#pragma once
// Bindings of the companion libraries loaded by file name: each loads its library on first use,
// binds the exports by name and answers a fixed value when the library or an export is missing.
// The library is freed when the binding is destroyed.
#include <initializer_list>
#include <vector>

#include "mfc/Afx.h"

class CCompanionDll {
public:
  CCompanionDll(LPCSTR fileName, std::initializer_list<LPCSTR> exports);
  virtual ~CCompanionDll();
  CCompanionDll(const CCompanionDll&) = delete;
  CCompanionDll& operator=(const CCompanionDll&) = delete;
  // TRUE when the library is loaded; binds every export (a missing one stays null).
  BOOL Load();
  void Unload();
  BOOL IsLoaded() const { return m_hModule != nullptr; }
  FARPROC Entry(int index) const { return index < (int)m_entries.size() ? m_entries[index] : nullptr; }

protected:
  CString m_strFile;
  HMODULE m_hModule = nullptr;
  std::vector<LPCSTR> m_names;
  std::vector<FARPROC> m_entries;
};

// The formula editor and formula store.
class CRuziZevDll : public CCompanionDll {
public:
  CRuziZevDll();
  ~CRuziZevDll() override;
  HWND OpenExpress(int mode, void* parameters);
  // The quick-input window (the keyboard wizard, mode 5) last opened; null once it is gone.
  HWND GetQuickInputWindow() const;
  // Hides the quick-input window when one is shown.
  void HideQuickInput();
  int OpenCompile(HWND window, int a, int b);
  int OnMessage(UINT message, int code, void* record);
  void SetControlColor(COLORREF color, void* colorTable);
  int FindExpression(LPCSTR name);
  void CloseCompile();

private:
  HWND m_hQuickInput = nullptr;
};
// The one formula-library binding of the process (made at start-up; null once closed).
extern CRuziZevDll* g_pRuziZevDll;

// The download engine.
class CDownloadDll : public CCompanionDll {
public:
  CDownloadDll();
  int Start(void* parameters);
  int End(void* parameters);
  int Operator(void* operation);
  int SetOption(int option, void* value);
};

// The chat plug-in; keeps the text of its last failure for the caller to show.
class CChatDll : public CCompanionDll {
public:
  CChatDll();
  ~CChatDll() override;
  BOOL LoadChat();
  BOOL Start();
  CString m_strError;
};

// The trading window.
class CTradeDll : public CCompanionDll {
public:
  CTradeDll();
  HWND CreateTradeWindow(HWND parent, int value);
  void Release(int) {}
};

// The resource library: prepares the program folder once at start-up.
class CResourceDll : public CCompanionDll {
public:
  CResourceDll();
  // Calls TevLoad(program folder, 0) when the library has it.
  void Prepare(LPCSTR programFolder);
};
