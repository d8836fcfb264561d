#pragma once
// A snapshot of the running processes: id, name and a query handle of each. The list chooses at
// creation among the Toolhelp snapshot, the process-status library and the registry's performance
// data, whichever the system offers, so the program runs where the first two are missing.
#include "mfc/Afx.h"

struct ProcessApiTable {
  HANDLE(WINAPI* createSnapshot)(DWORD, DWORD) = nullptr;
  BOOL(WINAPI* process32First)(HANDLE, PROCESSENTRY32*) = nullptr;
  BOOL(WINAPI* process32Next)(HANDLE, PROCESSENTRY32*) = nullptr;
  BOOL(WINAPI* enumProcesses)(DWORD*, DWORD, DWORD*) = nullptr;
  DWORD(WINAPI* getModuleFileNameEx)(HANDLE, HMODULE, LPSTR, DWORD) = nullptr;
  BOOL(WINAPI* enumProcessModules)(HANDLE, HMODULE*, DWORD, DWORD*) = nullptr;
  BOOL toolhelp = FALSE;
  BOOL psapi = FALSE;
  BOOL probed = FALSE;
  HMODULE kernel = nullptr;
  HMODULE psapiModule = nullptr;
  BOOL psapiLoadedHere = FALSE;
};
ProcessApiTable& GetProcessApiTable();

class CProcessEntry {
public:
  // The handle is opened for queries unless one is given or the id is 0.
  CProcessEntry(DWORD id, LPCSTR name, HANDLE handle = nullptr);
  virtual ~CProcessEntry();
  CProcessEntry(const CProcessEntry&) = delete;
  CProcessEntry& operator=(const CProcessEntry&) = delete;

  DWORD m_id;
  CString m_name;
  HANDLE m_handle;
};

class CToolhelpProcessEntry : public CProcessEntry {
public:
  CToolhelpProcessEntry(DWORD id, LPCSTR exeFile) : CProcessEntry(id, exeFile) {}
};

class CPerfDataProcessEntry : public CProcessEntry {
public:
  CPerfDataProcessEntry(DWORD id, LPCSTR instance) : CProcessEntry(id, CString(instance) + ".exe") {}
};

class CPsapiProcessEntry : public CProcessEntry {
public:
  explicit CPsapiProcessEntry(DWORD id);
};

class CProcessList {
public:
  CProcessList() = default;
  virtual ~CProcessList();
  CProcessList(const CProcessList&) = delete;
  CProcessList& operator=(const CProcessList&) = delete;

  // Empties the list, then lists the running processes; TRUE when they could be listed.
  virtual BOOL Enumerate();
  // The next entry (owned by the list) or null at the end.
  virtual CProcessEntry* Next();

  INT_PTR GetCount() const { return m_entries.GetCount(); }

protected:
  void Empty();
  void Append(CProcessEntry* entry) { m_entries.AddTail(entry); }

  CPtrList m_entries;
  POSITION m_cursor = nullptr;
  BOOL m_started = FALSE;
};

class CToolhelpProcessList : public CProcessList {
public:
  BOOL Enumerate() override;
};

class CPsapiProcessList : public CProcessList {
public:
  BOOL Enumerate() override;
};

class CPerfDataProcessList : public CProcessList {
public:
  BOOL Enumerate() override;
  // The pieces of the performance data, apart so that they can be checked on fixed bytes.
  // "Counters" (pairs of index and name, zero-terminated): the "Process" object's index as text
  // and the index of its "ID Process" counter. FALSE when either is missing.
  static BOOL ParseCounterNames(const char* data, size_t size, CString& queryName, DWORD& idCounter);
  // Appends one entry per instance of the first object whose id is not 0; FALSE for data that is
  // not performance data. Every offset is checked against the size.
  BOOL ParsePerfData(const BYTE* data, size_t size, DWORD idCounter);
};

// A new list by what the system offers; the caller deletes it.
CProcessList* CreateProcessList();
BOOL FindProcessById(DWORD id);
BOOL LoadToolhelpApi();
BOOL LoadPsapiApi();
