/*
 * Turns the text of a login answer into settings. The worker thread copies the answer, releases
 * the starter, applies the copy and then sends the window a message. ApplyInfoConfig puts the text
 * into a temporary INI file, reads it back section by section and routes each by its name to a
 * settings file, the application profile, the server sink, the group name or the rights. One lock
 * covers that whole work, while the group name has a lock of its own and the sink pointer is
 * atomic.
 */
#include "foundation/InfoConfigWorker.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/InfoPaths.h"
#include "foundation/IniAccess.h"
#include "foundation/MarketFilter.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRoutines.h"

namespace {

const int kAnswerHead = 24;
const WORD kMainConfigType = 0x102;

// One configuration at a time: login answers of several classes may arrive together.
std::recursive_mutex& ConfigLock() {
  // Recursive, so a thread that already holds CInfoConfigGuard can call ApplyInfoConfig, which
  // takes the guard again.
  static std::recursive_mutex lock;
  return lock;
}

// Separate from the configuration lock, so GetUserGroupName waits for one assignment at most and
// not for a whole configuration.
std::mutex g_groupLock;
CString g_groupName;
// Only the pointer is kept, so the installed structure must stay alive as long as configurations
// may arrive.
std::atomic<const InfoConfigServerSink*> g_sink{nullptr};

struct AnswerHead {
  WORD type;
  short flag;    // negative: no configuration follows
  int length;    // of the text
};

AnswerHead ReadHead(const BYTE* answer) {
  AnswerHead head{};
  memcpy(&head.type, answer, 2);
  memcpy(&head.flag, answer + 16, 2);
  memcpy(&head.length, answer + 20, 4);
  return head;
}

CString SettingFile(LPCSTR name) { return GetSpecialPath(SF_SETTING) + name; }

void WriteAppProfile(LPCSTR section, LPCSTR key, LPCSTR value) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(section, key, value);
}

// A fresh file with a random decimal name in the settings folder; two workers never share one.
CString CreateTempFile(const BYTE* text, int length) {
  // The thread id makes equal seeds in two threads unlikely, but CREATE_NEW is what decides: a
  // name already taken (0 to 32767) fails and the next one is tried, up to 100 times. An empty
  // path tells the caller that no file was made.
  DWORD seed = GetTickCount() ^ (GetCurrentThreadId() * 2654435761u);
  for (int attempt = 0; attempt < 100; ++attempt) {
    seed = seed * 1103515245u + 12345u;
    CString path;
    path.Format("%s%u", (LPCSTR)GetSpecialPath(SF_SETTING), (seed >> 16) & 0x7FFF);
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return CString();
    }
    DWORD written = 0;
    WriteFile(file, text, (DWORD)length, &written, nullptr);
    CloseHandle(file);
    return path;
  }
  return CString();
}

// The connection class a server key names by its first two characters, or 0.
int ClassOfServerKey(const CString& key) {
  // The lead is four bytes, two double-byte characters, so the dash must be at index 4; a key
  // starting with "期货-" gives 2.
  if (key.GetLength() < 5 || key[4] != '-') return 0;
  static const char* const words[] = {"行情", "期货", "资讯", "外汇", "港股", "外盘"};
  CString lead = key.Left(4);
  for (int i = 0; i < 6; ++i)
    if (lead == words[i]) return i + 1;
  return 0;
}

void PutField(BYTE* record, int at, int width, const CString& text) {
  CopyZeroPadded(reinterpret_cast<char*>(record + at), text, width);
}

struct Section {
  CString name;
  CStringArray keys;
  CStringArray values;  // keys with empty values are left out
};

void ApplyServers(const Section& s) {
  const InfoConfigServerSink* sink = g_sink.load();
  if (!sink) return;
  CString file = SettingFile("Communication.ini");
  // The drop has to come before the records are written; done later, it would take away servers of
  // this same section.
  for (int i = 0; i < s.keys.GetSize(); ++i) {
    if (s.keys[i].CompareNoCase("行情-客户端所有地址和服务器同步") == 0 && s.keys[i][4] == '-') {
      if (sink->dropAllServers) sink->dropAllServers(file);
      break;
    }
  }
  for (int i = 0; i < s.keys.GetSize(); ++i) {
    const CString& key = s.keys[i];
    int connectionClass = ClassOfServerKey(key);
    if (!connectionClass) continue;
    CStringArray parts, address;
    // "host:8000,1,u,p" stores host and port 8000, fills user and password with u and p, and makes
    // the server current because the second part is not 0. User and password left out stay zero in
    // the record.
    SplitStringByText(s.values[i], ",", parts);
    if (SplitStringByText(parts[0], ":", address) < 2) continue;
    BYTE record[SERVER_RECORD_SIZE] = {};
    PutField(record, SERVER_NAME_AT, 128, key);
    PutField(record, SERVER_ADDRESS_AT, 128, address[0]);
    // Ports above 32767 turn negative but keep their 16 bits: 40000 is stored as -25536.
    const short port = (short)atoi(address[1]);
    memcpy(record + SERVER_PORT_AT, &port, sizeof port);
    if (parts.GetSize() > 2) PutField(record, SERVER_USER_AT, 64, parts[2]);
    if (parts.GetSize() > 3) PutField(record, SERVER_PASSWORD_AT, 64, parts[3]);
    if (sink->writeServerRecord) sink->writeServerRecord(key, record, file);
    if (parts.GetSize() > 1 && atoi(parts[1]) != 0 && sink->setCurrentServer)
      sink->setCurrentServer(key, connectionClass, file);
  }
}

void ApplyRights(const CString& rights, CStringArray* express, CStringArray* groups,
                 int* classValue) {
  // Comes before the empty check, so empty rights still lift the market limits set by an earlier
  // configuration.
  ClearRestrictedMarkets();
  if (rights.IsEmpty()) return;
  CStringArray items;
  SplitStringByText(rights, "|", items);
  for (int i = 0; i < items.GetSize(); ++i) {
    // "market=1;2|class=3" restricts markets 1 and 2 and sets the class to 3. Express and group
    // entries are added to the caller's arrays, which are not cleared here.
    CStringArray pair;
    if (SplitStringByText(items[i], "=", pair) < 2 || pair[1].IsEmpty()) continue;
    CStringArray entries;
    SplitString(pair[1], ";", entries);
    for (int e = 0; e < entries.GetSize(); ++e) entries[e].Trim();
    if (pair[0].CompareNoCase("market") == 0) {
      for (int e = 0; e < entries.GetSize(); ++e) AddRestrictedMarket((WORD)atoi(entries[e]));
    } else if (pair[0].CompareNoCase("express") == 0 && express) {
      express->Append(entries);
    } else if (pair[0].CompareNoCase("group") == 0 && groups) {
      groups->Append(entries);
    } else if (pair[0].CompareNoCase("class") == 0 && classValue && entries.GetSize() > 0) {
      *classValue = atoi(entries[0]);
    }
  }
}

void WriteAll(const Section& s, LPCSTR section, LPCSTR file) {
  for (int i = 0; i < s.keys.GetSize(); ++i) WriteProfileStringValue(section, s.keys[i], s.values[i], file);
}

}  // namespace

CInfoConfigGuard::CInfoConfigGuard() { ConfigLock().lock(); }
CInfoConfigGuard::~CInfoConfigGuard() { ConfigLock().unlock(); }

void SetInfoConfigServerSink(const InfoConfigServerSink* sink) { g_sink.store(sink); }

CString GetUserGroupName() {
  std::lock_guard<std::mutex> guard(g_groupLock);
  return g_groupName;
}

void ApplyInfoConfig(const BYTE* answer, CString* homePage, CStringArray* express,
                     CStringArray* groups, int* classValue) {
  if (!answer) return;
  const AnswerHead head = ReadHead(answer);
  if (head.flag < 0 || head.length <= 0) return;
  const BYTE* text = answer + kAnswerHead;
  CInfoConfigGuard guard;
  const bool main = head.type == kMainConfigType;
  if (main) SaveInfoServerSelection("", FALSE);
  const CString treeFile = SettingFile(main ? "InfoTree.ini" : "baseinfotree.ini");
  const CString pathFile = SettingFile(main ? "infopath.ini" : "secrettree.ini");
  DeleteFileA(treeFile);
  DeleteFileA(pathFile);

  CString temp = CreateTempFile(text, head.length);
  if (temp.IsEmpty()) {
    WriteErrorReport("DoDavor", "InfoConfigWorker.cpp", __LINE__, "严重错误,创建临时文件失败,无法完成初始化操作!");
    return;
  }
  CStringArray names;
  ReadProfileSectionKeys(nullptr, names, temp);
  for (int n = 0; n < names.GetSize(); ++n) {
    Section s;
    s.name = names[n];
    CStringArray keys;
    if (!ReadProfileSectionKeys(s.name, keys, temp)) continue;
    for (int k = 0; k < keys.GetSize(); ++k) {
      CString value;
      if (!ReadProfileString(s.name, keys[k], value, temp)) continue;
      s.keys.Add(keys[k]);
      s.values.Add(value);
    }
    // The trimmed name serves the comparisons only; lookups in the temporary file use the name as
    // read. "标题按钮" has a branch of its own, which keeps it out of the tree file that takes
    // unmatched sections.
    CString name = s.name;
    name.TrimLeft();
    if (name == "首页超文本") {
      CString value = ReadProfileStringCopy(s.name, "首页超文本", "", temp);
      WriteAppProfile("首页超文本", "首页超文本", value);
      if (homePage) *homePage = value;
    } else if (name == "外部超连接设置") {
      WriteAppProfile("外部超连接设置", nullptr, nullptr);
      for (int i = 0; i < s.keys.GetSize(); ++i) WriteAppProfile("外部超连接设置", s.keys[i], s.values[i]);
    } else if (name == "标题按钮") {
    } else if (name == "行情服务器地址") {
      ApplyServers(s);
    } else if (name == "实时解盘") {
      CString section;
      // The type is part of the section name, 0x102 giving "实时解盘-258", so a configuration replaces
      // only the section of its own type.
      section.Format("实时解盘-%d", (int)head.type);
      CString file = SettingFile("serversetting.ini");
      WritePrivateProfileStringA(section, nullptr, nullptr, file);
      WriteAll(s, section, file);
    } else if (name == "用户分组") {
      CString group;
      ParseIniText("用户分组", "用户分组", &group, nullptr, reinterpret_cast<LPCSTR>(text), head.length);
      std::lock_guard<std::mutex> lock(g_groupLock);
      g_groupName = group;
    } else if (name == "用户权限") {
      ApplyRights(ReadProfileStringCopy(s.name, "限制查看", "", temp), express, groups, classValue);
    } else if (name.Find("资讯路径-") == 0) {
      WriteAll(s, name.Mid((int)strlen("资讯路径-")), pathFile);
    } else {
      WriteAll(s, s.name, treeFile);
    }
  }
  DeleteFileA(temp);
  SetFileAttributesA(treeFile, FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesA(pathFile, FILE_ATTRIBUTE_NORMAL);
}

DWORD WINAPI InfoConfigThreadProc(LPVOID parameter) {
  InfoConfigStartBlock* job = static_cast<InfoConfigStartBlock*>(parameter);
  const BYTE* original = job->pAnswer;
  const AnswerHead head = original ? ReadHead(original) : AnswerHead{};
  // With 100 bytes received, a text of 76 passes; one of 77 is not copied, so pAnswer becomes null
  // and nothing is applied. A received length of 0 or less counts as unknown and skips the check.
  const bool inside = job->nAnswerLength <= 0 ||
                      (job->nAnswerLength >= kAnswerHead && head.length <= job->nAnswerLength - kAnswerHead);
  std::unique_ptr<BYTE[]> copy;
  if (head.length > 0 && inside) {
    copy.reset(new BYTE[kAnswerHead + head.length + 1]);
    memcpy(copy.get(), original, kAnswerHead + head.length);
    copy[kAnswerHead + head.length] = 0;
  }
  // An answer without text still finishes the login: the page frame waits for the message.
  job->pAnswer = copy.get();
  // From here the starter may return and its caller may release the original answer, so the copy
  // and pAnswer must be in place before the state changes.
  InterlockedExchange(&job->nState, INFO_CONFIG_TAKEN);
  if (copy)
    ApplyInfoConfig(copy.get(), job->pHomePage, job->pExpress, job->pGroups, job->pClass);
  // SendMessage returns only when the window has handled the message, so the copy behind pAnswer
  // lives through the handler and is freed afterwards. This thread does not touch the job again,
  // which lets the handler free it.
  if (job->hWnd && IsWindow(job->hWnd))
    SendMessage(job->hWnd, job->nMsgId, job->nMsgId + 112, reinterpret_cast<LPARAM>(job));
  return 0;
}

void StartInfoConfigThread(InfoConfigStartBlock* job) {
  if (!job) return;
  // Set before the thread exists; set later, it could overwrite the worker's INFO_CONFIG_TAKEN and
  // the loop below would not end. If no thread can be created, the state stays at waiting and no
  // message comes.
  InterlockedExchange(&job->nState, INFO_CONFIG_WAITING);
  HANDLE thread = CreateThread(nullptr, 0, InfoConfigThreadProc, job, 0, nullptr);
  if (!thread) return;
  CloseHandle(thread);
  while (InterlockedCompareExchange(&job->nState, 0, 0) == INFO_CONFIG_WAITING) Sleep(20);
}
