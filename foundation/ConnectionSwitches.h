#pragma once
// Settings accessors other parts call by name: the connection switches of "Communication.ini",
// the system's Internet proxy and auto-dial settings, "AdvanceFile.cfg", 16-byte download records
// of "DownLoadCfg.cfg" and the web stock-information items of "InfoTree.ini".
#include "mfc/Afx.h"

BOOL IsAutoReconnect();
BOOL IsReconnectToBackup();
BOOL IsUseIEProxy();
BOOL IsAutoSelectSite();
BOOL SetAutoReconnect(BOOL on);
BOOL SetReconnectToBackup(BOOL on);
BOOL SetUseIEProxy(BOOL on);
BOOL SetAutoSelectSite(BOOL on);

// A proxy of the system's Internet settings.
struct IEProxyInfo {
  int nKind = 0;  // 1 HTTP, 0 SOCKS
  CString strHost;
  int nPort = 0;
};
enum { PROXY_SOCKS = 0, PROXY_HTTP = 1, PROXY_ANY = -1 };
// TRUE when a proxy of the protocol is configured; the record is filled only then.
BOOL ReadIEProxySettings(IEProxyInfo& proxy, int protocol);
// Picks the proxy of a protocol from a "ProxyServer" text ("host:port" or "http=h:p;socks=h:p").
BOOL ParseProxyServerText(LPCSTR server, int protocol, IEProxyInfo& proxy);
// TRUE when automatic dialling is on; gives the no-net value and the default connection's name.
BOOL ReadIEAutodialSettings(DWORD& noNetAutodial, CString& connectionName);

CString GetAdvanceFileCfgPath();

// The record of folder + dataFile in the ini file folder + cfgFile, section = the data file's path.
BOOL WriteFlagRecord16(const BYTE* record16, LPCSTR folder, LPCSTR dataFile, LPCSTR cfgFile);
// Reads it back while the data file exists; otherwise drops the file's section and gives 0.
int ReadFlagRecord16(BYTE* record16, LPCSTR folder, LPCSTR dataFile, LPCSTR cfgFile);

// Sections of "InfoTree.ini" whose names contain "网上个股资料".
int ReadInfoTreeItems(CStringArray& sections);
int ReadInfoTreeSectionKeys(const CStringArray& sections, CStringArray& keys);
BOOL HasInfoTreeItems();
