/*
 * Answers information requests on a loopback port and pushes the newest news title to connected
 * terminals. The server hands each request to Answer, which offers it to the item store and the
 * web side before falling back on attachments and lists read from the data tree. An empty packet
 * or an empty list stands for "nothing to send" throughout, so failures reach the terminal as
 * silence instead of an error. A separate routine writes the settings that make a terminal connect
 * here.
 */
#include "info/browse/tools/InfoStation.h"

#include <algorithm>
#include <cstring>

#include "foundation/FileRoutines.h"
#include "foundation/InfoPaths.h"
#include "foundation/InfoRecords.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "info/browse/Records.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/QuoteStation.h"
#include "market/CommSiteSettings.h"
#include "market/Packets.h"

namespace {

// Text fields in the records may fill their whole width without a terminator, so the length is
// bounded by the field.
CString Bounded(const char* text, size_t size) { return CString(text, (int)strnlen(text, size)); }

// The column whose newest item a push announces: its menu group and its name.
constexpr const char* kNewsServer = "财经资讯";
constexpr const char* kNewsKey = "要闻";

// Checks the size against the limit before allocating anything. An empty file counts as success
// with no bytes, so callers that need content must check for it. After a failure the contents of
// the buffer mean nothing.
bool ReadWhole(const CString& path, std::vector<uint8_t>& bytes, size_t limit) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return false;
  try {
    const ULONGLONG size = file.GetLength();
    if (size > limit) return false;
    bytes.resize((size_t)size);
    return size == 0 || file.Read(bytes.data(), (UINT)size) == (UINT)size;
  } catch (CException* e) {
    e->Delete();
    return false;
  }
}

}  // namespace

int PointInfoAtStation(const char* iniPath, int port, const char* serverName) {
  // The port is stored as a WORD, so a larger number would wrap: 65536 would become 0.
  if (iniPath == nullptr || serverName == nullptr || port <= 0 || port > 65535) return FALSE;
  ServerRecord record{};
  // The record starts zeroed and the copy stops one byte short, which keeps the name terminated
  // even when it is cut.
  strncpy(record.params.szName, serverName, sizeof record.params.szName - 1);
  strcpy(record.params.szAddress, "127.0.0.1");
  strcpy(record.params.szUserId, "guest");
  record.params.wPort = (WORD)port;
  CCommSiteSettings settings;
  // The server record is written before the common record names it, so a failure here cannot leave
  // the settings pointing at a server without a record.
  if (!settings.WriteServerRecord(serverName, &record, iniPath)) return FALSE;
  SiteCommonRecord common{};
  // The common record is read and changed, not built anew, so the current servers of the other
  // classes are kept; zeros are used only when it cannot be read.
  if (!settings.ReadSiteCommon(&common, iniPath)) common = SiteCommonRecord{};
  // Class numbers count from 1 and the array from 0. Clearing the whole field also supplies the
  // terminator for the copy below.
  memset(common.szServer[COMM_CLASS_INFO - 1], 0, sizeof common.szServer[0]);
  strncpy(common.szServer[COMM_CLASS_INFO - 1], serverName, sizeof common.szServer[0] - 1);
  common.byAutoConnect = 1;
  return settings.WriteSiteCommon(&common, iniPath);
}

bool CInfoStation::LoadTree(const std::string& linuxFolder) { return CQuoteStation::LoadTree(linuxFolder); }

int CInfoStation::Start(int port) {
  // The login answer is set before the server starts, so a terminal that connects at once finds
  // one. It is built again afterwards because it contains the port, and the port obtained can
  // differ from the one requested.
  Packet answer = companions::QuoteServer::LoginAnswer(LOGIN_INFO, port);
  m_server.SetLoginAnswer(LOGIN_INFO, answer);
  m_server.SetRequestHandler([this](const Packet& request) { return Answer(request); });
  const int actual = m_server.Start(port);
  if (actual == 0) return 0;
  m_server.SetLoginAnswer(LOGIN_INFO, companions::QuoteServer::LoginAnswer(LOGIN_INFO, actual));
  return actual;
}

std::vector<CInfoStation::Packet> CInfoStation::Answer(const Packet& request) {
  std::vector<Packet> answers;
  if (request.size() < sizeof(RequestHead)) return answers;
  WORD type = 0;
  memcpy(&type, request.data(), sizeof type);
  // A bundle is answered part by part, each part as if it had come alone.
  if (type == 0x8FFE) {
    if (request.size() < 18) return answers;
    WORD count = 0;
    memcpy(&count, request.data() + 16, sizeof count);
    // The count at 16 is followed by two-byte lengths from 18 and then the parts. With two parts
    // of 420 and 30 bytes, the lengths are at 18 and 20 and the parts at 22 and 442.
    size_t at = 18 + 2 * (size_t)count;
    for (WORD i = 0; i < count && at <= request.size(); ++i) {
      if (18 + 2 * (size_t)i + 2 > request.size()) break;
      WORD length = 0;
      memcpy(&length, request.data() + 18 + 2 * i, sizeof length);
      // A part that is empty or runs past the end stops the bundle, since later offsets depend on
      // its length; answers collected so far are still returned.
      if (length == 0 || at + length > request.size()) break;
      const Packet part(request.begin() + (long)at, request.begin() + (long)(at + length));
      at += length;
      WORD partType = 0;
      memcpy(&partType, part.data(), sizeof partType);
      // Skipping nested bundles limits the recursion to one level, whatever a packet contains.
      if (partType == 0x8FFE) continue;  // no bundle inside a bundle
      for (Packet& answer : Answer(part)) answers.push_back(std::move(answer));
    }
    return answers;
  }
  // Published items are kept by the item store; the web side counts the titles published.
  std::vector<Packet> items = m_items.Answer(request);
  // The web side is asked even when the item store has already answered, because it must see
  // publications too. Its answer takes precedence if both have one.
  if (std::vector<Packet> web = m_web.Answer(request); !web.empty()) return web;
  if (!items.empty()) return items;
  if (type == INFO_ATTACHMENT) {
    Packet attachment = ServeAttachment(request.data(), request.size());
    if (!attachment.empty()) answers.push_back(std::move(attachment));
    return answers;
  }
  for (auto& answer : ServeFromLocalStore(request.data(), (int)request.size())) {
    if (answer.size() < sizeof(RequestHead)) continue;
    WORD answered = 0;
    memcpy(&answered, answer.data(), sizeof answered);
    // Only the information category is this station's to answer.
    if ((answered & 0xFF00) == 0x0500) answers.emplace_back(answer.begin(), answer.end());
  }
  return answers;
}

CInfoStation::Packet CInfoStation::ServeAttachment(const uint8_t* data, size_t length) {
  if (length < sizeof(InfoRequest)) return {};
  InfoRequest request;
  memcpy(&request, data, sizeof request);
  CString part0, part1, part2, part3, folder;
  ParseInfoLink(Bounded(request.szLink, sizeof request.szLink), part0, part1, part2, part3);
  if (!ResolveInfoPath(&request.code, part0, nullptr, &folder, part1, part2, part3, nullptr)) return {};
  CString remote = Bounded(request.szPath, sizeof request.szPath);
  remote.Replace('/', '\\');
  // Only the last component of the path is used: "1/a/b.txt" becomes "b.txt". The slashes are
  // converted first so that either kind separates, and a path without any is taken whole.
  const CString name = remote.Mid(remote.ReverseFind('\\') + 1);
  // The name comes from the terminal: it names a file of the attachment folder and nothing else.
  if (name.IsEmpty() || !IsSafeRelativeName(name)) return {};
  std::vector<uint8_t> bytes;
  if (!ReadWhole(folder + "attach\\" + name, bytes, kMaxAttachment)) return {};
  // The answer repeats the request at its start, followed by the length and the data. An empty
  // file still gets an answer, with length zero, unlike a missing one.
  Packet answer(INFO_ANSWER_BODY_AT + bytes.size(), 0);
  memcpy(answer.data(), &request, sizeof request);
  const int bodyLength = (int)bytes.size();
  memcpy(answer.data() + INFO_ANSWER_LENGTH_AT, &bodyLength, sizeof bodyLength);
  if (!bytes.empty()) memcpy(answer.data() + INFO_ANSWER_BODY_AT, bytes.data(), bytes.size());
  return answer;
}

CInfoStation::Packet CInfoStation::BuildPromptPush() {
  CString value;
  if (!ReadProfileString(kNewsServer, kNewsKey, value, GetSpecialPath(SF_SETTING) + "InfoTree.ini")) return {};
  CStringArray parts;
  // The setting's first field is the path of the column's list, and only its file name is kept:
  // "x/y/z.dat;1" gives "z.dat".
  if (SplitStringByText(value, ";", parts) < 1) return {};
  CString list = parts[0];
  list.Replace('/', '\\');
  list = list.Mid(list.ReverseFind('\\') + 1);
  std::vector<uint8_t> bytes;
  const CString folder = GetSpecialPath(SF_INFODATA) + kNewsKey + "\\" + kNewsServer + "\\";
  if (!ReadWhole(folder + list, bytes, 64 * 1024 * 1024) || bytes.size() < sizeof(InfoTitle)) return {};
  // The newest item: the list is written oldest first.
  const size_t count = bytes.size() / sizeof(InfoTitle);
  // The size check above guarantees at least one record, and the division ignores an incomplete
  // one at the end. With three records, the one at index 2 is copied and 2 is sent as the
  // position.
  InfoTitle newest;
  memcpy(&newest, bytes.data() + (count - 1) * sizeof(InfoTitle), sizeof newest);
  Packet packet(sizeof(InfoPromptRecord), 0);
  InfoPromptRecord record{};
  record.wType = INFO_PUSH_PROMPT;
  record.nPosition = (int)count - 1;
  const CString path = CString(kNewsKey) + "\\" + list;
  strncpy(record.szPath, path, sizeof record.szPath - 1);
  CString title = "[要闻]" + Bounded(newest.szTitle, sizeof newest.szTitle);
  strncpy(record.szTitle, title, sizeof record.szTitle - 1);
  memcpy(packet.data(), &record, sizeof record);
  return packet;
}

int CInfoStation::PushPrompt() {
  const Packet push = BuildPromptPush();
  // A result of 0 means either that there was no item to announce or that nobody was logged in.
  if (push.empty()) return 0;
  m_server.SendToAll(push);
  return (int)m_server.LoggedInConnections().size();
}
