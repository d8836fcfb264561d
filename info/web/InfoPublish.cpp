/*
 * Packs and unpacks the byte layouts used for publishing, state changes and item bodies.
 * BuildPublishRequest and ParseInfoBody share one body layout: text with its stamps, CR LF, then
 * an 82-byte row for the name of an attachment, so a change on one side needs the same change on
 * the other. A parsed body brings names but no attachment data, which is why parsed records start
 * out pending. Outgoing bodies go through SendInfoPacket, which adds the head and passes the
 * packet to the active page frame. Nothing here keeps state between calls.
 */
#include "info/web/InfoPublish.h"

#include "market/Packets.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Registry.h"

#include <algorithm>
#include <cstring>

namespace {
const BYTE kStampMagic[9] = {'K', 'L', 'O', 'T', 'R', 0x01, 0x02, 'Q', 'v'};
}  // namespace

// Copies bytes instead of casting, because offsets such as 199 and 247 are odd and an int pointer
// there would be misaligned. The offset is not checked: a title has 256 bytes, so 252 is the last
// one that fits.
int GetTitleInt(const InfoTitle& title, int offset) {
  int value = 0;
  memcpy(&value, reinterpret_cast<const BYTE*>(&title) + offset, 4);
  return value;
}

void SetTitleInt(InfoTitle& title, int offset, int value) {
  memcpy(reinterpret_cast<BYTE*>(&title) + offset, &value, 4);
}

int GetTitlePerson(const InfoTitle& title, int flag) {
  return GetTitleInt(title, flag ? TITLE_REVIEWER_AT : TITLE_AUTHOR_AT);
}

void SetTitlePerson(InfoTitle& title, int flag, int id) { SetTitleInt(title, flag ? TITLE_REVIEWER_AT : TITLE_AUTHOR_AT, id); }

// Both texts are filled with blanks and carry no terminator, so a reader must pass the lengths 20
// and 40 itself.
void InfoStamp::Reset() {
  memcpy(magic, kStampMagic, sizeof magic);
  kind = 255;
  memset(text1, ' ', sizeof text1);
  memset(text2, ' ', sizeof text2);
}

// Texts longer than their field are cut and a null leaves the field blank. Reset comes first so
// that a shorter text leaves no rest of the previous one.
void InfoStamp::Set(int newKind, LPCSTR first, LPCSTR second) {
  Reset();
  kind = (BYTE)newKind;
  if (first) memcpy(text1, first, std::min(strlen(first), sizeof text1));
  if (second) memcpy(text2, second, std::min(strlen(second), sizeof text2));
}

CString InfoStamp::ToText() const { return CString(reinterpret_cast<const char*>(this), (int)sizeof(InfoStamp)); }

BOOL IsInfoStamp(const void* record) { return record && memcmp(record, kStampMagic, sizeof kStampMagic) == 0; }

void InfoListEntry::Clear() {
  delete pTitle;
  pTitle = nullptr;
  nId = -1;
  nPosition = -1;
}

// A source without id, title or position leaves the target as it was, so a caller that must notice
// this clears the target first, as OpenEntry does.
void InfoListEntry::Assign(const InfoListEntry& other) {
  if (&other == this || other.nId == -1 || !other.pTitle || other.nPosition < 0) return;
  delete pTitle;
  pTitle = new InfoTitle(*other.pTitle);
  nId = other.nId;
  nPosition = other.nPosition;
}

std::vector<BYTE> BuildInfoPacket(WORD type, const void* body, int length) {
  if (length <= 0 || !body) return {};
  // Rounds up to a multiple of 8: a body of 10 bytes takes 16, one of 264 stays at 264. The head
  // still carries the unpadded length.
  const size_t padded = ((size_t)length + 7) / 8 * 8;
  std::vector<BYTE> packet(sizeof(InfoPacketHead) + padded, 0);
  InfoPacketHead head{};
  head.wType = type;
  head.dwLength = (DWORD)length;
  head.wMarker = 0xFFFF;
  memcpy(packet.data(), &head, sizeof head);
  memcpy(packet.data() + sizeof head, body, (size_t)length);
  return packet;
}

std::vector<BYTE> BuildInfoBundle(const std::vector<std::vector<BYTE>>& parts) {
  if (parts.empty()) return {};
  // Two parts of 100 and 50 bytes give 18 + 4 + 150 = 172 bytes, with the parts at 22 and 122. The
  // count and the lengths are stored in 16 bits, so a part must stay below 65536 bytes.
  size_t total = 18 + 2 * parts.size();
  for (const auto& p : parts) total += p.size();
  std::vector<BYTE> bundle(total, 0);
  const WORD type = 0x8FFE, count = (WORD)parts.size();
  memcpy(bundle.data(), &type, 2);
  memcpy(bundle.data() + 16, &count, 2);
  size_t at = 18 + 2 * parts.size();
  for (size_t i = 0; i < parts.size(); ++i) {
    const WORD length = (WORD)parts[i].size();
    memcpy(bundle.data() + 18 + 2 * i, &length, 2);
    memcpy(bundle.data() + at, parts[i].data(), parts[i].size());
    at += parts[i].size();
  }
  return bundle;
}

void SendInfoPacket(WORD type, const void* body, int length) {
  const std::vector<BYTE> packet = BuildInfoPacket(type, body, length);
  if (packet.empty()) return;
  // The information server takes the publishing packets: they go on its connection.
  if (CQvChildFrame* frame = GetActivePageFrame()) frame->SendRequestOnLink(packet.data(), (int)packet.size(), 0, COMM_CLASS_INFO);
}

// The record must be a whole 256-byte title. It is sent with the state bits it holds, so the
// caller sets the new ones before the call.
void SendInfoStateChange(const void* record, int position, int operation) {
  if (position < 0 || !record) return;
  InfoStateRequest request{};
  request.nOperation = operation;
  request.nPosition = position;
  memcpy(&request.title, record, sizeof request.title);
  SendInfoPacket(INFO_PACKET_STATE, &request, (int)sizeof request);
}

int CountTitleAttachments(const InfoTitle& title) {
  if (GetTitleInt(title, TITLE_COUNT_IN_SLOT_AT) != 0) return GetTitleInt(title, TITLE_SLOTS_AT);
  const BYTE marker = reinterpret_cast<const BYTE*>(&title)[TITLE_PART_MARKER_AT];
  if (title.byKind != 127 || (marker != 0 && marker != 2)) return 0;
  int count = 0;
  // The five slots lie at 211, 215, 219, 223 and 227; the department follows at 231. Nonzero slots
  // are counted wherever they stand.
  for (int i = 0; i < INFO_MAX_SLOTS; ++i) count += GetTitleInt(title, TITLE_SLOTS_AT + 4 * i) != 0;
  return count;
}

void FreeInfoAttachments(std::vector<InfoAttachment*>& attachments) {
  for (InfoAttachment* a : attachments) delete a;
  attachments.clear();
}

int ParseInfoBody(const InfoTitle* item, const void* data, int length, CString& text,
                  std::vector<InfoAttachment*>* attachments, InfoStamp* byline, InfoStamp* secondStamp) {
  if (!data || length < 1) return 0;
  const char* bytes = static_cast<const char*>(data);
  text = CString(bytes, length);
  int textLength = 0;
  if (item) {
    if (attachments) FreeInfoAttachments(*attachments);
    // The count comes from the title, which the server fills: bounded by the slots, so a wild
    // value cannot walk past the body or make thousands of records.
    const int count = std::clamp(CountTitleAttachments(*item), 0, INFO_MAX_SLOTS);
    // With a length of 1000 and two attachments the text part is 836 bytes and the name rows start
    // at 836 and 918.
    textLength = length - 82 * count;
    if (count > 0 && textLength > 0) {
      text = CString(bytes, textLength) + "\r\n";
      for (int i = 0; attachments && i < count; ++i) {
        auto* a = new InfoAttachment;
        a->dwId = (DWORD)GetTitleInt(*item, TITLE_SLOTS_AT + 4 * i);
        a->byFlags = (BYTE)((i + 1) | INFO_ATTACH_PENDING);
        // A name may fill all 80 bytes of its row; the 81st byte of szName is still zero from its
        // initializer and ends the string.
        memcpy(a->szName, bytes + textLength + 82 * i, 80);
        attachments->push_back(a);
      }
    }
  }
  if (byline && secondStamp) {
    // Skips the CR LF behind the text, then walks backwards in steps of 70 bytes while a stamp is
    // found, so the stamps may stand in either order. A stamp of another kind is cut from the text
    // but not handed out.
    int n = item && textLength > 0 ? textLength - 2 : length - 2;
    while (n >= (int)sizeof(InfoStamp)) {
      const char* record = bytes + n - sizeof(InfoStamp);
      if (!IsInfoStamp(record)) break;
      const BYTE kind = static_cast<BYTE>(record[9]);
      if (kind == 1) memcpy(byline, record, sizeof(InfoStamp));
      else if (kind == 2) memcpy(secondStamp, record, sizeof(InfoStamp));
      n -= (int)sizeof(InfoStamp);
    }
    if (n > 0) text = CString(bytes, n);
  }
  return 1;
}

CString FormatInfoTitle(const InfoTitle& title) {
  CString date, time, name;
  if (title.nDate != 0) date.Format("%04d年%02d月%02d日", title.nDate / 10000, title.nDate / 100 % 100, title.nDate % 100);
  // A missing time is shown as 00:00:01, and 93005 as 09:30:05.
  const int t = title.nTime != 0 ? title.nTime : 1;
  time.Format("%02d:%02d:%02d", t / 10000, t / 100 % 100, t % 100);
  name = CString(title.szTitle, (int)strnlen(title.szTitle, sizeof title.szTitle));
  const CString stamp = date + time;
  return stamp.IsEmpty() ? name : stamp + "  " + name;
}

// Tested from the highest bit down, so 0x1800000 gives 0x1000000.
int GetInfoLevelMask(int levelBits) {
  static const int kLevels[] = {0x8000000, 0x4000000, 0x2000000, 0x1000000, 0x800000};
  for (int level : kLevels)
    if (levelBits & level) return level;
  return 0;
}

CString ReviewStateText(int state) { return (state & INFO_STATE_REVIEWED) ? "已审核" : "未审核"; }
CString VoidStateText(int state) { return (state & INFO_STATE_VOIDED) ? "已作废" : ""; }
CString ReturnStateText(int state) { return (state & INFO_STATE_RETURNED) ? "已退回" : ""; }

namespace {
CString ReadDefaultValue(HKEY root, const CString& subKey) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  char buffer[1024] = {};
  // One byte is held back because a registry string may be stored without its terminator; the
  // zeroed buffer then ends it. A longer value makes the query fail and gives an empty string.
  DWORD size = sizeof buffer - 1, type = 0;
  const LONG result = RegQueryValueEx(key, nullptr, nullptr, &type, (LPBYTE)buffer, &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? CString(buffer) : CString();
}
}  // namespace

// Only looks in the registry and starts nothing. "report.doc" is reduced to ".doc", whose default
// value names the program id; a verb containing "open" under that id must then have a command
// longer than two characters.
int OpenWithAssociatedProgram(CString name) {
  if (name.IsEmpty()) return 0;
  if (name[0] != '.') {
    const int dot = name.ReverseFind('.');
    if (dot < 0) return 0;
    name = name.Mid(dot);
  }
  const CString programId = ReadDefaultValue(HKEY_CLASSES_ROOT, name);
  if (programId.IsEmpty()) return 0;
  HKEY shell = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, programId + "\\shell", 0, KEY_READ, &shell) != ERROR_SUCCESS) return 0;
  int found = 0;
  char verb[256];
  for (DWORD i = 0; !found; ++i) {
    // RegEnumKeyEx overwrites the size with the length of the verb, so it is set again in each
    // round.
    DWORD size = sizeof verb;
    if (RegEnumKeyEx(shell, i, verb, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    CString lower(verb);
    lower.MakeLower();
    if (lower.Find("open") < 0) continue;
    if (ReadDefaultValue(HKEY_CLASSES_ROOT, programId + "\\shell\\" + verb + "\\command").GetLength() > 2) found = 1;
  }
  RegCloseKey(shell);
  return found;
}

std::vector<BYTE> BuildPublishRequest(const InfoTitle& title, const CString& text,
                                      const std::vector<const InfoAttachment*>& attachments) {
  const size_t k = std::min<size_t>(attachments.size(), INFO_MAX_SLOTS);
  const int bodyLength = text.GetLength() + 2 + 82 * (int)k;
  size_t dataBytes = 0;
  for (size_t i = 0; i < k; ++i) dataBytes += attachments[i]->data.size();
  // A text of 100 bytes with two attachments has a body length of 100 + 2 + 164 = 266. The extra
  // byte is the final zero, already set by the vector.
  std::vector<BYTE> out(sizeof(InfoPublishRequest) + 1 + (size_t)bodyLength + dataBytes, 0);
  InfoPublishRequest head{};
  head.title = title;
  head.nBodyLength = bodyLength;
  for (size_t i = 0; i < k; ++i) head.dwSizes[i] = (DWORD)attachments[i]->data.size();
  memcpy(out.data(), &head, sizeof head);
  BYTE* p = out.data() + sizeof head;
  memcpy(p, (LPCSTR)text, (size_t)text.GetLength());
  p += text.GetLength();
  *p++ = '\r';
  *p++ = '\n';
  for (size_t i = 0; i < k; ++i) {
    memcpy(p, attachments[i]->szName, 80);
    p[80] = '\r';
    p[81] = '\n';
    p += 82;
  }
  for (size_t i = 0; i < k; ++i) {
    if (!attachments[i]->data.empty()) memcpy(p, attachments[i]->data.data(), attachments[i]->data.size());
    p += attachments[i]->data.size();
  }
  return out;
}
