/*
 * Reads and writes the connection settings of Communication.ini in two forms: binary records
 * (site-common, server, proxy) and a key list of indexed text keys. To fill connect parameters,
 * the class leads to its current server name in the site-common record, and that name to the
 * server's own section. The site-common record is written to a separate default file, which is
 * also tried first on reading. Methods with a file argument fall back to the object's cached file
 * name; the key-list methods use only that name.
 */
#include "market/CommSiteSettings.h"

#include <cstdlib>
#include <memory>

#include "foundation/ConnectionSwitches.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoConfigWorker.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRoutines.h"

namespace {

const char kSiteSection[] = "站点公共信息";
// Fills the first %s of the key formats: Key("%s_Port%d", 2) gives "Socket/Http/Https_Port2".
const char kKeyPrefix[] = "Socket/Http/Https";
const int kInfoServerSize = 324;  // information-server record of the key-list form

BOOL FileExists(LPCSTR file) { return file && *file && GetFileAttributes(file) != INVALID_FILE_ATTRIBUTES; }

// A path that does not contain "Communication.ini" in exactly this case comes back unchanged, so
// the default file and the given file are then the same.
CString DefaultFileOf(const CString& file) {
  CString other = file;
  other.Replace("Communication.ini", "Communication_Default.ini");
  return other;
}

// Keeps the server methods away from the site-common section and from proxy sections, whose names
// begin with "代理".
BOOL IsServerSectionName(LPCSTR name) {
  return name && *name && strcmp(name, kSiteSection) != 0 && strncmp(name, "代理", strlen("代理")) != 0;
}

// The random generator seeded from the clock, as each pick does.
int RandomBelow(int count) {
  // The count must be at least 1, as it is the divisor. Two picks within the same clock tick start
  // from the same seed and give the same number.
  srand((unsigned)GetTickCount());
  return rand() % count;
}

}  // namespace

CString GetCommunicationIniPath() { return GetSpecialPath(SF_SETTING) + "Communication.ini"; }

// Slot 0 is a filler so that the class number is the index. ReadServerRecord compares these words
// with the start of a server's name, so changing one makes the stored servers of that class
// unreadable under it.
LPCSTR GetClassWord(int commClass) {
  static const char* const words[] = {nullptr, "行情", "期货", "资讯", "外汇", "港股", "外盘", "交易"};
  return commClass >= 1 && commClass <= 7 ? words[commClass] : nullptr;
}

// Classes 1 to 6 sit in an array at class - 1, class 7 in a field of its own. The strnlen limit
// covers a name that fills all 128 bytes without a terminator.
CString GetClassServerName(const SiteCommonRecord* siteCommon, int commClass) {
  if (!siteCommon) return CString();
  if (commClass >= 1 && commClass <= 6) {
    const char* name = siteCommon->szServer[commClass - 1];
    return CString(name, (int)strnlen(name, 128));
  }
  if (commClass == 7) return CString(siteCommon->szClass7Server, (int)strnlen(siteCommon->szClass7Server, 128));
  return CString();
}

// Name, address and port come from the server record in either case; only user, password and login
// option switch to the shared ones when the site-common record says so. Parameters not named here
// keep their values.
void CopyServerToParams(ConnectParams* params, const ServerRecord* record, const SiteCommonRecord* siteCommon) {
  if (!params || !record) return;
  const ConnectParams& from = record->params;
  memcpy(params->szName, from.szName, sizeof params->szName);
  memcpy(params->szAddress, from.szAddress, sizeof params->szAddress);
  params->wPort = from.wPort;
  if (siteCommon && siteCommon->bySharedLogin) {
    memcpy(params->szUserId, siteCommon->szSharedUser, 64);
    memcpy(params->szPassword, siteCommon->szSharedPassword, 64);
    params->byLoginOption = siteCommon->bySharedLoginOption;
  } else {
    memcpy(params->szUserId, from.szUserId, 64);
    memcpy(params->szPassword, from.szPassword, 64);
    params->byLoginOption = from.byLoginOption;
  }
}

// Copies empty fields too, unlike CCommLink::ReconnectTo, so an entry without a user clears the
// user in the parameters.
void CopyEntryToParams(ConnectParams* params, const ProxyEntry* entry) {
  memcpy(params->szUserId, entry->szUserId, 64);
  memcpy(params->szPassword, entry->szPassword, 64);
  memcpy(params->szAddress, entry->szAddress, 128);
  params->wPort = entry->wPort;
}

// Writes the low half of each byte first, as letters A to P: 0x1F becomes "PB" (15 is P, 1 is B).
CString EncodeUnsignedLetters(const void* bytes, int length) {
  CString out;
  const auto* p = static_cast<const BYTE*>(bytes);
  for (int i = 0; i < length; ++i) {
    out += (char)('A' + (p[i] & 0x0F));
    out += (char)('A' + (p[i] >> 4));
  }
  return out;
}

// A zero lead byte would leave the first text byte in the clear.
int DrawLeadByte() {
  srand((unsigned)GetTickCount());
  int lead;
  do lead = rand() % 256;
  while (lead == 0);
  return lead;
}

// Each byte is XORed with the one before it, behind a random lead byte. The loop runs from the end
// so that the predecessor is still plain: lead 0x10 and "AB" (41 42) give 10 51 03. The lead byte
// is stored in front, since decoding starts from it.
CString ScrambleText(LPCSTR text) {
  const int length = text ? (int)strlen(text) : 0;
  std::unique_ptr<BYTE[]> bytes(new BYTE[length + 1]);
  bytes[0] = (BYTE)DrawLeadByte();
  memcpy(bytes.get() + 1, text, length);
  for (int i = length; i >= 1; --i) bytes[i] ^= bytes[i - 1];
  return TextEncodeHexLetters(bytes.get(), length + 1);
}

// Runs forward, because each step needs the predecessor already restored: 10 51 03 gives 51^10 =
// 41, then 03^41 = 42, thus "AB". The lead byte is skipped in the result, and fewer than two
// letters give an empty string.
CString UnscrambleText(LPCSTR letters) {
  const int count = letters ? (int)strlen(letters) / 2 : 0;
  if (count < 1) return CString();
  std::unique_ptr<BYTE[]> bytes(new BYTE[count + 1]);
  TextDecodeHexLetters(letters, count * 2, bytes.get(), count);
  for (int i = 1; i < count; ++i) bytes[i] ^= bytes[i - 1];
  return CString((const char*)bytes.get() + 1, (int)strnlen((const char*)bytes.get() + 1, count - 1));
}

// The second pass scrambles the letters of the first, so reading needs two passes as well. At two
// letters per byte, 6 characters become 14 letters and then 30, which matters for the buffer limit
// in ReadString.
CString ScramblePassword(LPCSTR text) { return ScrambleText(ScrambleText(text)); }

CString UnscramblePassword(LPCSTR letters) { return UnscrambleText(UnscrambleText(letters)); }

namespace {

// Every section holding a server record goes; the site-common record, proxies and other
// sections stay.
void DropAllServers(LPCSTR file) {
  CCommSiteSettings settings;
  CStringArray sections;
  ReadProfileSectionKeys(nullptr, sections, file);
  ServerRecord record;
  // The names were collected before the loop, so deleting sections does not disturb it. Class 20
  // accepts a server of any class, and a null key removes the whole section.
  for (int i = 0; i < sections.GetSize(); ++i)
    if (settings.ReadServerRecord(sections[i], &record, 20, file)) WritePrivateProfileString(sections[i], nullptr, nullptr, file);
}

void WriteServerRecordOf(LPCSTR name, const BYTE* record830, LPCSTR file) {
  CCommSiteSettings().WriteServerRecord(name, record830, file);
}

void SetCurrentServerOf(LPCSTR name, int commClass, LPCSTR file) {
  CCommSiteSettings().SetCurrentServer(name, commClass, file);
}

}  // namespace

void InstallInfoConfigServerSink() {
  // Static because only its address is handed over; it must outlive this call.
  static const InfoConfigServerSink sink = {DropAllServers, WriteServerRecordOf, SetCurrentServerOf};
  SetInfoConfigServerSink(&sink);
}

// ---- CCommSiteSettings ------------------------------------------------------------------------

CCommSiteSettings::CCommSiteSettings() : m_hDialLibrary(nullptr) {}

CCommSiteSettings::~CCommSiteSettings() {
  if (m_hDialLibrary) FreeLibrary(m_hDialLibrary);
}

// Settles on the standard path at first use if no name is set yet, and keeps it for later calls.
CString CCommSiteSettings::FileName() {
  if (m_strFileName.IsEmpty()) m_strFileName = GetCommunicationIniPath();
  return m_strFileName;
}

CString CCommSiteSettings::FileOr(LPCSTR file) { return file && *file ? CString(file) : FileName(); }

// A negative index is for formats with no %d, such as "%s_Cur_Server"; with an index the format
// must hold both placeholders.
CString CCommSiteSettings::Key(LPCSTR format, int index) const {
  CString key;
  if (index < 0)
    key.Format(format, kKeyPrefix);
  else
    key.Format(format, kKeyPrefix, index);
  return key;
}

int CCommSiteSettings::ReadInt(LPCSTR section, LPCSTR key, int defaultValue) {
  return (int)GetPrivateProfileInt(section, key, defaultValue, FileName());
}

void CCommSiteSettings::WriteInt(LPCSTR section, LPCSTR key, int value) {
  CString text;
  text.Format("%d", value);
  WritePrivateProfileString(section, key, text, FileName());
}

// The buffer cuts values at 4095 characters, so ReadBinary, at two letters per byte, gets at most
// 2047 bytes.
CString CCommSiteSettings::ReadString(LPCSTR section, LPCSTR key, LPCSTR defaultValue) {
  char buffer[4096] = {0};
  GetPrivateProfileString(section, key, defaultValue ? defaultValue : "", buffer, sizeof buffer, FileName());
  return buffer;
}

// A null text deletes the key, whereas an empty string keeps it with an empty value.
void CCommSiteSettings::WriteString(LPCSTR section, LPCSTR key, LPCSTR text) {
  WritePrivateProfileString(section, key, text, FileName());
}

// On success the caller owns the buffer and must free it with delete[]. An empty or absent value
// returns 0 with a null pointer and zero length.
int CCommSiteSettings::ReadBinary(LPCSTR section, LPCSTR key, BYTE** bytes, int* length) {
  *bytes = nullptr;
  *length = 0;
  const CString text = ReadString(section, key, "");
  if (text.IsEmpty()) return 0;
  const int count = text.GetLength() / 2;
  *bytes = new BYTE[count + 1];
  TextDecodeHexLetters(text, text.GetLength(), *bytes, count);
  *length = count;
  return count;
}

void CCommSiteSettings::WriteBinary(LPCSTR section, LPCSTR key, const void* bytes, int length) {
  WriteString(section, key, EncodeUnsignedLetters(bytes, length));
}

// TRUE does not prove that the record was filled: without the file it is left as it was, so
// callers should pass an initialised one.
BOOL CCommSiteSettings::ReadSiteCommon(SiteCommonRecord* record, LPCSTR file) {
  const CString path = FileOr(file);
  if (!FileExists(path)) return TRUE;
  // Read into a local first, so a failed read leaves the caller's record untouched.
  SiteCommonRecord read;
  // The default file wins because WriteSiteCommon saves there; the given file serves only when
  // that holds no record.
  if (ReadProfileBinary(kSiteSection, kSiteSection, &read, sizeof read, DefaultFileOf(path)) <= 0 &&
      ReadProfileBinary(kSiteSection, kSiteSection, &read, sizeof read, path) <= 0)
    return FALSE;
  // Moves two fields of a record not yet marked: 256 bytes from 915 to 1214, then 8 from 1060 to
  // 1470, right behind them. The change is in memory only and is repeated on each read until the
  // record is written back. The fixed offsets tie this step to the layout of SiteCommonRecord.
  if (read.nMigrated == 0) {
    read.nMigrated = 1;
    BYTE* raw = reinterpret_cast<BYTE*>(&read);
    memmove(raw + 1214, raw + 915, 256);
    memmove(raw + 1470, raw + 1060, 8);
  }
  BYTE sum = 0;
  for (BYTE b : read.byDataServer) sum = (BYTE)(sum + b);
  // With no entry set the first one is switched on, so an all-zero array is not passed to callers.
  if (sum == 0) read.byDataServer[0] = 1;
  if (!m_hDialLibrary) m_hDialLibrary = LoadLibrary("RasAPI32.DLL");  // nothing dials through it
  *record = read;
  return TRUE;
}

BOOL CCommSiteSettings::WriteSiteCommon(const SiteCommonRecord* record, LPCSTR file) {
  return WriteProfileBinary(kSiteSection, kSiteSection, record, sizeof *record, DefaultFileOf(FileOr(file)));
}

// The class is checked against the name inside the record, not the section name: class 1 needs a
// name starting with "行情". Class 20 skips the check, and other values outside 1 to 7 fail. The
// record is written only on success.
BOOL CCommSiteSettings::ReadServerRecord(LPCSTR name, ServerRecord* record, int commClass, LPCSTR file) {
  const CString path = FileOr(file);
  if (!record || !IsServerSectionName(name) || !FileExists(path)) return FALSE;
  ServerRecord read;
  if (ReadProfileBinary(name, name, &read, sizeof read, path) <= 0) return FALSE;
  if (commClass != 20) {
    LPCSTR word = GetClassWord(commClass);
    if (!word || strncmp(read.params.szName, word, strlen(word)) != 0) return FALSE;
  }
  *record = read;
  return TRUE;
}

// The buffer must hold a full ServerRecord, as that many bytes are written whatever the caller
// passes.
BOOL CCommSiteSettings::WriteServerRecord(LPCSTR name, const void* record830, LPCSTR file) {
  if (!IsServerSectionName(name)) return FALSE;
  return WriteProfileBinary(name, name, record830, sizeof(ServerRecord), FileOr(file));
}

// Has no name filter, so it can write the "代理" sections that WriteServerRecord refuses.
BOOL CCommSiteSettings::WriteRecord264(LPCSTR name, const ProxyEntry* entry, LPCSTR file) {
  if (!name || !*name) return FALSE;
  return WriteProfileBinary(name, name, entry, sizeof *entry, FileOr(file));
}

// Returns section names, ready for ReadServerRecord. Every section is read and checked by class,
// and the list is emptied even when the file is absent.
int CCommSiteSettings::ListClassServers(CStringArray& list, int commClass, LPCSTR file) {
  list.RemoveAll();
  const CString path = FileOr(file);
  CStringArray sections;
  if (!FileExists(path) || !ReadProfileSectionKeys(nullptr, sections, path)) return 0;
  ServerRecord record;
  for (int i = 0; i < sections.GetSize(); ++i)
    if (ReadServerRecord(sections[i], &record, commClass, path)) list.Add(sections[i]);
  return (int)list.GetSize();
}

// Success is a result above 0, which is what ListProxySections tests.
int CCommSiteSettings::ReadProxyRecord(LPCSTR name, ProxyEntry* entry, LPCSTR file) {
  const CString path = FileOr(file);
  if (!entry || !name || strncmp(name, "代理", strlen("代理")) != 0 || !FileExists(path)) return 0;
  return ReadProfileBinary(name, name, entry, sizeof *entry, path);
}

int CCommSiteSettings::ListProxySections(CStringArray& list, LPCSTR file) {
  list.RemoveAll();
  const CString path = FileOr(file);
  CStringArray sections;
  if (!FileExists(path) || !ReadProfileSectionKeys(nullptr, sections, path)) return 0;
  ProxyEntry entry;
  for (int i = 0; i < sections.GetSize(); ++i)
    if (ReadProxyRecord(sections[i], &entry, path) > 0) list.Add(sections[i]);
  return (int)list.GetSize();
}

// Rewrites the whole site-common record to change one name, so the other fields must be read
// first. Class 7 is refused.
BOOL CCommSiteSettings::SetCurrentServer(LPCSTR name, int commClass, LPCSTR file) {
  if (commClass < 1 || commClass > 6 || !name) return FALSE;
  // Zeroed because ReadSiteCommon also returns TRUE without a file; the record then written holds
  // nothing but the new name.
  SiteCommonRecord record{};
  if (!ReadSiteCommon(&record, file)) return FALSE;
  CopyZeroTerminated(record.szServer[commClass - 1], name, sizeof record.szServer[0]);
  return WriteSiteCommon(&record, file);
}

BOOL CCommSiteSettings::FillConnectParams(ConnectParams* params, int commClass, SiteCommonRecord* siteCommon,
                                          LPCSTR file) {
  const CString path = FileOr(file);
  // Without a settings file the parameters stand as the caller set them, and they suffice if
  // address and port are present.
  if (!FileExists(path)) return params->szAddress[0] != 0 && params->wPort != 0;
  SiteCommonRecord local{};
  // A record given by the caller receives the values read here, so it can be used after the call.
  SiteCommonRecord* record = siteCommon ? siteCommon : &local;
  if (!ReadSiteCommon(record, path)) return FALSE;
  ServerRecord server;
  if (!ReadServerRecord(GetClassServerName(record, commClass), &server, commClass, path)) return FALSE;
  CopyServerToParams(params, &server, record);
  return TRUE;
}

BOOL CCommSiteSettings::SelectRandomServer(ServerRecord* record, int commClass, LPCSTR file) {
  CStringArray list;
  const int count = ListClassServers(list, commClass, file);
  if (count < 1) return FALSE;
  return ReadServerRecord(list[RandomBelow(count)], record, commClass, file);
}

// Steps through the class's servers in file order and wraps: of three, index 2 leads to (2 + 1) %
// 3 = 0. A single server leads back to itself; a current name not in the list gives FALSE.
BOOL CCommSiteSettings::SelectNextServer(LPCSTR current, ServerRecord* record, int commClass, LPCSTR file) {
  CStringArray list;
  const int count = ListClassServers(list, commClass, file);
  for (int i = 0; i < count; ++i)
    if (current && list[i].CompareNoCase(current) == 0)
      return ReadServerRecord(list[(i + 1) % count], record, commClass, file);
  return FALSE;
}

// ---- key-list form -----------------------------------------------------------------------------

// Index -1 names entry 0 of the section that the given section records as current.
CString CCommSiteSettings::ResolveServerSection(LPCSTR section, int& index) {
  // The index is changed for the caller too: -1 becomes 0, and the read methods use and return
  // that value.
  if (index >= 0) return section;
  index = 0;
  return ReadString(section, Key("%s_Cur_Server"), "");
}

// The address decides whether an entry exists. Without one the result is -1, with the name already
// overwritten but port and virtual path left as they were.
int CCommSiteSettings::ReadServerAt(LPCSTR from, KeyListServer& server, int index) {
  server.strName = ReadString(from, Key("%s_Name%d", index), "");
  server.strAddress = ReadString(from, Key("%s_Address%d", index), "");
  if (server.strAddress.IsEmpty()) return -1;
  server.nPort = ReadInt(from, Key("%s_Port%d", index), 8001);
  server.strVirtualPath = ReadString(from, Key("%s_HttpVirtualPath%d", index), "");
  return index;
}

int CCommSiteSettings::ReadServer(LPCSTR section, KeyListServer& server, int index) {
  const CString from = ResolveServerSection(section, index);
  return ReadServerAt(from, server, index);
}

int CCommSiteSettings::ReadServerLogin(LPCSTR section, KeyListLogin& login, int index) {
  const CString from = ResolveServerSection(section, index);
  login.strUser = ReadString(from, Key("%s_UserID%d", index), "");
  login.bSavePassword = ReadInt(from, Key("%s_SavePwd%d", index), 0);
  login.strPassword.Empty();
  if (login.bSavePassword) login.strPassword = UnscramblePassword(ReadString(from, Key("%s_Pwd%d", index), ""));
  return index;
}

// With the IE proxy switch on, user and password in the structure are not touched. Otherwise all
// fields are filled even if the proxy is off, so the return value, not the address, tells whether
// to use it.
int CCommSiteSettings::ReadProxy(LPCSTR section, KeyListProxy& proxy) {
  if (IsUseIEProxy()) {
    IEProxyInfo info;
    if (!ReadIEProxySettings(info, PROXY_ANY)) return 0;
    proxy.strAddress = info.strHost;
    proxy.nPort = info.nPort;
    proxy.nType = info.nKind;
    return 1;
  }
  proxy.strAddress = ReadString(section, Key("%s_ProxyAddr"), "");
  proxy.nPort = ReadInt(section, Key("%s_ProxyPort"), 1080);
  proxy.strUser = ReadString(section, Key("%s_ProxyUser"), "");
  proxy.nType = ReadInt(section, Key("%s_ProxyType"), 0);
  proxy.strPassword.Empty();
  if (!proxy.strUser.IsEmpty()) proxy.strPassword = UnscramblePassword(ReadString(section, Key("%s_ProxyPwd"), ""));
  return ReadInt(section, Key("%s_UseProxy"), 0);
}

// An empty user ends the write early and leaves the stored password keys alone. Turning saving off
// blanks the stored password, while saving with an empty password keeps the old one.
void CCommSiteSettings::WriteServerLogin(LPCSTR section, const KeyListLogin& login, int index) {
  WriteString(section, Key("%s_UserID%d", index), login.strUser);
  if (login.strUser.IsEmpty()) return;
  WriteInt(section, Key("%s_SavePwd%d", index), login.bSavePassword);
  if (!login.bSavePassword)
    WriteString(section, Key("%s_Pwd%d", index), "");
  else if (!login.strPassword.IsEmpty())
    WriteString(section, Key("%s_Pwd%d", index), ScramblePassword(login.strPassword));
}

// Null only clears the switch; address, user and password stay in the file for a later use. An
// empty password does not replace the stored one either.
void CCommSiteSettings::WriteProxy(LPCSTR section, const KeyListProxy* proxy) {
  if (!proxy) {
    WriteInt(section, Key("%s_UseProxy"), 0);
    return;
  }
  WriteInt(section, Key("%s_UseProxy"), 1);
  WriteString(section, Key("%s_ProxyAddr"), proxy->strAddress);
  WriteInt(section, Key("%s_ProxyPort"), proxy->nPort);
  WriteString(section, Key("%s_ProxyUser"), proxy->strUser);
  WriteInt(section, Key("%s_ProxyType"), proxy->nType);
  if (!proxy->strUser.IsEmpty() && !proxy->strPassword.IsEmpty())
    WriteString(section, Key("%s_ProxyPwd"), ScramblePassword(proxy->strPassword));
}

void CCommSiteSettings::WriteServer(LPCSTR section, const KeyListServer* server, int index) {
  if (server) {
    WriteString(section, Key("%s_Name%d", index), server->strName);
    WriteString(section, Key("%s_Address%d", index), server->strAddress);
    WriteInt(section, Key("%s_Port%d", index), server->nPort);
    return;
  }
  for (LPCSTR format : {"%s_Name%d", "%s_Address%d", "%s_Port%d", "%s_UserID%d", "%s_SavePwd%d", "%s_Pwd%d",
                        "%s_ZiXunSrv%d"})
    WritePrivateProfileString(section, Key(format, index), nullptr, FileName());
  // Removes the section itself, and with it the entries of every other index.
  WritePrivateProfileString(section, nullptr, nullptr, FileName());
}

// Stores the section name that ResolveServerSection looks up for index -1. WriteCurrentServerIndex
// writes to the same key, so the later of the two calls counts.
void CCommSiteSettings::WriteCurrentServer(LPCSTR section, LPCSTR name) {
  WriteString(section, Key("%s_Cur_Server"), name);
}

void CCommSiteSettings::WriteCurrentServerIndex(LPCSTR section, int index) {
  WriteInt(section, Key("%s_Cur_Server"), index);
}

// The entry name from the ini is set only when dialling is on and the RAS library could be loaded;
// otherwise the result is 0 and the name is unchanged.
int CCommSiteSettings::ReadDialSettings(LPCSTR section, CString& entryName) {
  if (IsUseIEProxy()) {
    DWORD noNetAutodial = 0;
    const BOOL autodial = ReadIEAutodialSettings(noNetAutodial, entryName);
    if (autodial && !m_hDialLibrary) m_hDialLibrary = LoadLibrary("RasAPI32.DLL");
    return autodial;
  }
  const int useDial = ReadInt(section, "UseDial", 0);
  if (!m_hDialLibrary) m_hDialLibrary = LoadLibrary("RasAPI32.DLL");
  if (!m_hDialLibrary || !useDial) return 0;
  entryName = ReadString(section, "DialEntry", "");
  return useDial;
}

void CCommSiteSettings::WriteDialSettings(LPCSTR section, LPCSTR entryName) {
  if (!entryName || !*entryName) {
    WriteInt(section, "UseDial", 0);
    return;
  }
  WriteInt(section, "UseDial", 1);
  WriteString(section, "DialEntry", entryName);
}

int CCommSiteSettings::ReadInfoServer(LPCSTR section, void* record324, int index) {
  // Cleared first, so an entry that is not there leaves zeros along with the result -1. The buffer
  // must hold 324 bytes.
  memset(record324, 0, kInfoServerSize);
  CString from = ResolveServerSection(section, index);
  if (from.GetLength() > 127) from = from.Left(127);
  if (!ReadProfileBinary(from, Key("%s_ZiXunSrv%d", index), record324, kInfoServerSize, FileName())) return -1;
  return index;
}

void CCommSiteSettings::WriteInfoServer(LPCSTR section, const void* record324, int index) {
  if (!record324) {
    WritePrivateProfileString(section, Key("%s_ZiXunSrv%d", index), nullptr, FileName());
    return;
  }
  WriteProfileBinary(section, Key("%s_ZiXunSrv%d", index), record324, kInfoServerSize, FileName());
}

int CCommSiteSettings::ReadServerCount(LPCSTR section) { return ReadInt(section, Key("%s_ServerNum"), 0); }

void CCommSiteSettings::WriteServerCount(LPCSTR section, int count) { WriteInt(section, Key("%s_ServerNum"), count); }

// An absent key reads as 1 and is written back, so the file carries a version after the first
// call.
int CCommSiteSettings::ReadSiteVersion() {
  const int version = ReadInt(kSiteSection, "当前版本号", 1);
  if (version == 1) WriteInt(kSiteSection, "当前版本号", 1);
  return version;
}

void CCommSiteSettings::WriteSiteVersion(int version) { WriteInt(kSiteSection, "当前版本号", version); }

// With automatic site choice a section other than the first is picked at random. A file of fewer
// than two sections has nothing to pick from and reads the given section as without the switch.
int CCommSiteSettings::ReadRandomSiteServer(LPCSTR section, KeyListServer& server, int index) {
  if (!IsAutoSelectSite()) return ReadServer(section, server, index);
  CStringArray sections;
  ReadProfileSectionKeys(nullptr, sections, FileName());
  const int count = (int)sections.GetSize();
  if (count < 2) return ReadServer(section, server, index);
  // Yields 1 to count - 1, never section 0: with four sections the remainder is 0 to 2 and the
  // index 1 to 3. The division is unsigned, so a high tick count cannot make it negative.
  const CString picked = sections[(int)(GetTickCount() % (DWORD)(count - 1)) + 1];
  // ReadServerAt does not resolve -1 itself, so a negative index is turned into entry 0 here.
  const int i = ReadServerAt(picked, server, index > 0 ? index : 0);
  if (i < 0) return -1;
  // Records the pick as current, so that a following ReadServerLogin on the given section with
  // index -1 reads the login of the same server.
  WriteString(section, Key("%s_Cur_Server"), picked);
  return i;
}

namespace {
CString g_strProfileFileName;
}

// An empty path changes nothing. The path is remembered even when there is no application object
// to receive it.
void SetProfileFileName(LPCSTR path) {
  if (!path || !*path) return;
  g_strProfileFileName = path;
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // MFC releases this string with free(), so the replacement must come from _strdup rather than
  // new; the old one is freed here to avoid a leak.
  free((void*)app->m_pszProfileName);
  app->m_pszProfileName = _strdup(g_strProfileFileName);
}
