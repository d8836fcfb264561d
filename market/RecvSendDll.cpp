/*
 * Loads RecvSend.dll when a binding is constructed, looks up its exports by name and forwards each
 * operation to the matching entry point. The entry points sit in one table for the process, while
 * each object holds its own module handle. An operation needs both the handle and its entry,
 * otherwise it gives its fallback result. SetRecvSendFolder has to run before the first object is
 * constructed, because the folder is read only there.
 */
#include "market/RecvSendDll.h"

namespace {

// GetProcAddress returns an untyped pointer, so nothing checks these signatures against the
// library; parameters and calling convention must match its exports exactly.
typedef int(WINAPI* CommInitProc)(LPCSTR, void*);
typedef int(WINAPI* ConnectProc)(void*);
typedef int(WINAPI* HandleProc)(int);
typedef int(WINAPI* SendDataProc)(int, const void*, int);
typedef int(WINAPI* TwoIntProc)(int, int);
typedef int(WINAPI* SetCommOptionsProc)(int, void*, HWND, int, void*);
typedef void(WINAPI* SetControlColorProc)(int, int);

// Entry points are shared by every binding of the process.
struct DllEntries {
  CommInitProc commInit;
  ConnectProc connect;
  HandleProc isConnect;
  HandleProc disconnect;
  SendDataProc sendData;
  TwoIntProc sendFile;
  TwoIntProc getLastError;
  SetCommOptionsProc setCommOptions;
  SetControlColorProc setControlColor;
  TwoIntProc getConnectStatus;
};
// Static storage starts zeroed, so entries are null until a binding has loaded the library.
DllEntries g_entries;
CString g_folder;

template <class T>
void Bind(T& entry, HMODULE module, LPCSTR name) {
  // An export that is not found leaves null here, which disables that one operation and no other.
  entry = module ? reinterpret_cast<T>(GetProcAddress(module, name)) : nullptr;
}

}  // namespace

// The folder is joined to the file name as it is, so it must end with a backslash; null counts as
// empty.
void SetRecvSendFolder(LPCSTR folder) { g_folder = folder ? folder : ""; }

CRecvSendDll::CRecvSendDll() {
  m_hModule = LoadLibrary(g_folder + "RecvSend.dll");
  // A failed load returns before the table is touched, so entries bound by another object survive.
  if (!m_hModule) return;
  Bind(g_entries.commInit, m_hModule, "TevCommInit");
  Bind(g_entries.connect, m_hModule, "TevConnect");
  Bind(g_entries.isConnect, m_hModule, "TevIsConnect");
  Bind(g_entries.disconnect, m_hModule, "TevDisconnect");
  Bind(g_entries.sendData, m_hModule, "TevSendData");
  Bind(g_entries.sendFile, m_hModule, "TevSendFile");
  Bind(g_entries.getLastError, m_hModule, "TevGetLastError");
  Bind(g_entries.setCommOptions, m_hModule, "TevSetCommOptions");
  Bind(g_entries.setControlColor, m_hModule, "SetControlColor");
  Bind(g_entries.getConnectStatus, m_hModule, "TevGetConnectStatus");
}

CRecvSendDll::~CRecvSendDll() {
  // Windows counts loads, so this gives back only this object's reference. The table is not
  // cleared, since other bindings may still be calling through it.
  if (m_hModule) FreeLibrary(m_hModule);
}

int CRecvSendDll::CommInit(LPCSTR iniPath, void* params) {
  // The handle is tested besides the entry because another object may have filled the shared table
  // while this one failed to load.
  return m_hModule && g_entries.commInit ? g_entries.commInit(iniPath, params) : 0;
}
int CRecvSendDll::Connect(void* params) { return m_hModule && g_entries.connect ? g_entries.connect(params) : 0; }
int CRecvSendDll::IsConnect(int handle) {
  return m_hModule && g_entries.isConnect ? g_entries.isConnect(handle) : 0;
}
int CRecvSendDll::Disconnect(int handle) {
  return m_hModule && g_entries.disconnect ? g_entries.disconnect(handle) : 0;
}
int CRecvSendDll::SendData(int handle, const void* buffer, int length) {
  return m_hModule && g_entries.sendData ? g_entries.sendData(handle, buffer, length) : 0;
}
int CRecvSendDll::SendFile(int handle, int value) {
  return m_hModule && g_entries.sendFile ? g_entries.sendFile(handle, value) : 0;
}
int CRecvSendDll::GetLastError(int a, int b) {
  return m_hModule && g_entries.getLastError ? g_entries.getLastError(a, b) : 0;
}
int CRecvSendDll::SetCommOptions(int zero, void* params, HWND window, int option, void* params2) {
  return m_hModule && g_entries.setCommOptions ? g_entries.setCommOptions(zero, params, window, option, params2) : 0;
}
void CRecvSendDll::SetControlColor(int a, int b) {
  if (m_hModule && g_entries.setControlColor) g_entries.setControlColor(a, b);
}
int CRecvSendDll::GetConnectStatus(int handle, int value) {
  // The fallback here is -1, where the other operations that return a value give 0.
  return m_hModule && g_entries.getConnectStatus ? g_entries.getConnectStatus(handle, value) : -1;
}
