#pragma once
// "Setting\Communication.ini": server lists, the current server of each class, the shared login
// and the proxies. Byte records are kept as two-letter text; passwords of the key-list form are
// scrambled twice before that.
#include "market/Packets.h"

// A server of the key-list form ("Socket/Http/Https_Name%d" ...).
struct KeyListServer {
  CString strName;
  CString strAddress;
  CString strVirtualPath;
  int nPort = 8001;
};
struct KeyListLogin {
  CString strUser;
  CString strPassword;
  BOOL bSavePassword = FALSE;
};
struct KeyListProxy {
  CString strUser;
  CString strPassword;
  CString strAddress;
  int nPort = 1080;
  int nType = 0;
};

class CCommSiteSettings {
public:
  CCommSiteSettings();
  virtual ~CCommSiteSettings();
  virtual int ReadInt(LPCSTR section, LPCSTR key, int defaultValue);
  virtual void WriteInt(LPCSTR section, LPCSTR key, int value);
  virtual CString ReadString(LPCSTR section, LPCSTR key, LPCSTR defaultValue);
  virtual void WriteString(LPCSTR section, LPCSTR key, LPCSTR text);
  // A new buffer of the decoded bytes (delete[] by the caller); 0 when the value is empty.
  virtual int ReadBinary(LPCSTR section, LPCSTR key, BYTE** bytes, int* length);
  virtual void WriteBinary(LPCSTR section, LPCSTR key, const void* bytes, int length);
  virtual CString FileName();

  // Record form. A null or empty file is the object's file.
  BOOL ReadSiteCommon(SiteCommonRecord* record, LPCSTR file = nullptr);
  BOOL WriteSiteCommon(const SiteCommonRecord* record, LPCSTR file = nullptr);
  // Class 1-7 needs the record's name to begin with the class word; class 20 takes any server.
  BOOL ReadServerRecord(LPCSTR name, ServerRecord* record, int commClass, LPCSTR file = nullptr);
  BOOL WriteServerRecord(LPCSTR name, const void* record830, LPCSTR file = nullptr);
  BOOL WriteRecord264(LPCSTR name, const ProxyEntry* entry, LPCSTR file = nullptr);
  int ListClassServers(CStringArray& list, int commClass, LPCSTR file = nullptr);
  int ReadProxyRecord(LPCSTR name, ProxyEntry* entry, LPCSTR file = nullptr);
  int ListProxySections(CStringArray& list, LPCSTR file = nullptr);
  BOOL SetCurrentServer(LPCSTR name, int commClass, LPCSTR file = nullptr);
  BOOL FillConnectParams(ConnectParams* params, int commClass, SiteCommonRecord* siteCommon = nullptr,
                         LPCSTR file = nullptr);
  BOOL SelectRandomServer(ServerRecord* record, int commClass, LPCSTR file = nullptr);
  BOOL SelectNextServer(LPCSTR current, ServerRecord* record, int commClass, LPCSTR file = nullptr);

  // Key-list form, keys "Socket/Http/Https_..." of one section of the object's file.
  int ReadServer(LPCSTR section, KeyListServer& server, int index);
  int ReadServerLogin(LPCSTR section, KeyListLogin& login, int index);
  int ReadProxy(LPCSTR section, KeyListProxy& proxy);
  void WriteServerLogin(LPCSTR section, const KeyListLogin& login, int index);
  void WriteProxy(LPCSTR section, const KeyListProxy* proxy);
  // With an entry writes its name, address and port as server i; null removes server i's keys
  // and then the section.
  void WriteServer(LPCSTR section, const KeyListServer* server, int index);
  void WriteCurrentServer(LPCSTR section, LPCSTR name);
  void WriteCurrentServerIndex(LPCSTR section, int index);
  // The "UseDial" value and the entry to dial; 0 when dialling is off or cannot be done here.
  int ReadDialSettings(LPCSTR section, CString& entryName);
  // A null or empty entry name switches dialling off.
  void WriteDialSettings(LPCSTR section, LPCSTR entryName);
  // Server i's 324-byte information-server record; -1 when there is none. Index -1 as ReadServer.
  int ReadInfoServer(LPCSTR section, void* record324, int index);
  // A null record removes the key.
  void WriteInfoServer(LPCSTR section, const void* record324, int index);
  int ReadServerCount(LPCSTR section);
  void WriteServerCount(LPCSTR section, int count);
  int ReadSiteVersion();
  void WriteSiteVersion(int version);
  int ReadRandomSiteServer(LPCSTR section, KeyListServer& server, int index);

protected:
  CString m_strFileName;

private:
  CString FileOr(LPCSTR file);
  CString Key(LPCSTR format, int index = -1) const;
  CString ResolveServerSection(LPCSTR section, int& index);
  int ReadServerAt(LPCSTR from, KeyListServer& server, int index);
  HMODULE m_hDialLibrary;
};

// The class words that begin a server's name: 1 "行情" ... 7 "交易"; null for other classes.
LPCSTR GetClassWord(int commClass);
// The current-server text of class 1-7; "" for others.
CString GetClassServerName(const SiteCommonRecord* siteCommon, int commClass);
// Name, address, port, and the login from the record or, when shared login is on, the shared one.
void CopyServerToParams(ConnectParams* params, const ServerRecord* record, const SiteCommonRecord* siteCommon);
// Copies a proxy or given server entry's user, password, address and port into the parameters.
void CopyEntryToParams(ConnectParams* params, const ProxyEntry* entry);
// Lets the information-configuration worker write server records through these settings.
void InstallInfoConfigServerSink();
// Points the application's profile reads and writes at another ini file; empty changes nothing.
void SetProfileFileName(LPCSTR path);
// "Communication.ini" in the settings folder.
CString GetCommunicationIniPath();

// Two layers of the keyless scramble, then the signed two-letter form: 4L + 6 letters.
CString ScramblePassword(LPCSTR text);
CString UnscramblePassword(LPCSTR letters);
// The scramble's lead byte: drawn from the generator seeded with the clock, never 0.
int DrawLeadByte();
CString ScrambleText(LPCSTR text);
CString UnscrambleText(LPCSTR letters);
// The unsigned two-letter form ("A" to "P" only).
CString EncodeUnsignedLetters(const void* bytes, int length);
