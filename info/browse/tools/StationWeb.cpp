/*
 * Runs a question service over HTTP, acknowledges publishing packets and builds the packets the
 * station pushes. A posted form goes through TakeQuestion into m_questions, and AnswerList returns
 * it with an answer made from its stock code once the delay has passed. Answer keeps the titles of
 * published items for the two queries after it. Both halves share m_lock. The static builders
 * touch none of that state and only return a packet for the caller to send; an empty one means
 * there was nothing to build it from.
 */
#include "info/browse/tools/StationWeb.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "info/browse/Records.h"

namespace {

constexpr uint16_t kPublish = 0x0C06, kStateChange = 0x0C08, kNoticeList = 0x0502, kCommentary = 0x0A08, kFileUpdate = 0x0505;
constexpr uint32_t kNoticeRequester = 1282;
constexpr size_t kMaxPublished = 200;

// Splits at "&" and "=" before decoding, so an encoded %26 or %3D inside a value cannot break the
// pair apart. Keys are compared undecoded, and the first match wins. A missing key and an empty
// value both give "".
std::string FormValue(const std::string& form, const std::string& key) {
  size_t start = 0;
  while (start <= form.size()) {
    size_t end = form.find('&', start);
    if (end == std::string::npos) end = form.size();
    const std::string pair = form.substr(start, end - start);
    const size_t eq = pair.find('=');
    if (eq != std::string::npos && pair.substr(0, eq) == key) return DecodeFormValue(pair.substr(eq + 1));
    start = end + 1;
  }
  return "";
}

// The answer list's fields are split at "/": a slash in a text would shift them.
std::string ListField(std::string text) {
  std::replace(text.begin(), text.end(), '/', ' ');
  return text.substr(0, 512);
}

// Gives local time to the minute, such as "202403051407": 12 characters and a terminator, which
// fit the 16-byte buffer.
std::string Stamp(std::chrono::system_clock::time_point when) {
  const time_t t = std::chrono::system_clock::to_time_t(when);
  tm local{};
  localtime_r(&t, &local);
  char text[16];
  strftime(text, sizeof text, "%Y%m%d%H%M", &local);
  return text;
}

// Neither helper checks bounds or grows the vector; the packet must already be sized to cover the
// bytes written.
void PutU32(std::vector<uint8_t>& p, size_t at, uint32_t v) { memcpy(p.data() + at, &v, 4); }
void PutU16(std::vector<uint8_t>& p, size_t at, uint16_t v) { memcpy(p.data() + at, &v, 2); }

}  // namespace

std::string DecodeFormValue(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() + 0 && isxdigit((unsigned char)text[i + 1]) && isxdigit((unsigned char)text[i + 2])) {
      // Both digits were checked above, so stoi cannot throw here. "%41" becomes "A", while an
      // incomplete or non-hex sequence such as "%4" or "%zz" is copied unchanged.
      out += (char)std::stoi(text.substr(i + 1, 2), nullptr, 16);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

int CStationWeb::StartExpert(int port, int answerDelayMs) {
  m_delayMs = std::max(0, answerDelayMs);
  // The delay and this handler are set before Start, so they are in place when the first request
  // arrives. Both callbacks capture this, so the object must outlive the running service.
  m_http.SetFormHandler([this](const std::string& path, const std::string& body, int* status) -> std::string {
    if (path.find("ques_deal.asp") == std::string::npos) {
      *status = 404;
      return "";
    }
    *status = 200;
    return TakeQuestion(body);
  });
  const bool started = m_http.Start(port, [this](const std::string& path, int* status) -> std::string {
    if (path.find("ques_list.asp") == std::string::npos) {
      *status = 404;
      return "";
    }
    *status = 200;
    return AnswerList();
  });
  return started ? m_http.Port() : 0;
}

std::string CStationWeb::TakeQuestion(const std::string& form) {
  Question q;
  q.name = FormValue(form, "name").substr(0, 64);
  q.code = FormValue(form, "stockcode").substr(0, 16);
  q.question = FormValue(form, "content").substr(0, 4096);
  // A name and a question are required; the stock code may be empty, and AnswerList then gives its
  // general answer.
  if (q.name.empty() || q.question.empty()) return "<html><body>问题提交失败</body></html>";
  std::lock_guard<std::mutex> guard(m_lock);
  q.id = m_nextId++;
  // The steady clock is used so that changing the system time neither shortens nor prolongs the
  // answer delay.
  q.asked = std::chrono::steady_clock::now();
  if (m_questions.size() >= kMaxQuestions) m_questions.erase(m_questions.begin());
  m_questions.push_back(std::move(q));
  return "<html><body>问题提交成功</body></html>";
}

std::string CStationWeb::AnswerList() {
  std::lock_guard<std::mutex> guard(m_lock);
  const auto now = std::chrono::steady_clock::now();
  std::string list;
  for (auto it = m_questions.rbegin(); it != m_questions.rend(); ++it) {
    // With a delay of 5000, a question asked 3 seconds ago is left out of this list and turns up
    // in a later one.
    if (now - it->asked < std::chrono::milliseconds(m_delayMs)) continue;
    const std::string answer = it->code.empty() ? "请关注大盘走势" : "关注" + it->code + "的成交量变化";
    // A row reads id/name/question/研究员甲/answer/time, with "/600000" added at the end only when the
    // question carried that code. The texts from the form pass through ListField so that the slash
    // count stays fixed.
    list += std::to_string(it->id) + "/" + ListField(it->name) + "/" + ListField(it->question) + "/研究员甲/" + ListField(answer) +
            "/" + Stamp(std::chrono::system_clock::now()) + (it->code.empty() ? "" : "/" + ListField(it->code)) + "<br>";
  }
  return list;
}

std::vector<CStationWeb::Packet> CStationWeb::Answer(const Packet& request) {
  std::vector<Packet> answers;
  if (request.size() < 20) return answers;
  uint16_t type;
  memcpy(&type, request.data(), 2);
  if (type != kPublish && type != kStateChange) return answers;
  uint32_t length;
  memcpy(&length, request.data() + 4, 4);
  // The body must be inside the packet: a length from the wire is checked before use.
  if (length > request.size() - 20) return answers;
  if (type == kPublish) {
    if (length < 285) return answers;
    InfoTitle title;
    memcpy(&title, request.data() + 20 + 4, sizeof title);
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_published.size() >= kMaxPublished) m_published.erase(m_published.begin());
    m_published.emplace_back(title.szTitle, strnlen(title.szTitle, sizeof title.szTitle));
  }
  // Both types get the same 20-byte acknowledgement, zero except for the type. A state change is
  // not recorded here.
  Packet ack(20, 0);
  PutU16(ack, 0, type);
  answers.push_back(std::move(ack));
  return answers;
}

// Counts the titles still kept, so it stays at 200 once that many have been published.
size_t CStationWeb::PublishedCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_published.size();
}

std::string CStationWeb::LastPublishedTitle() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_published.empty() ? "" : m_published.back();
}

CStationWeb::Packet CStationWeb::BuildTickerPush() {
  // The news column's list, as the information push reads it.
  CString value;
  // The column is entered under its section and key, in either order (as the terminal's lookup reads it).
  const CString tree = GetSpecialPath(SF_SETTING) + "InfoTree.ini";
  if (!ReadProfileString("财经资讯", "要闻", value, tree) && !ReadProfileString("要闻", "财经资讯", value, tree)) return {};
  CStringArray parts;
  if (SplitStringByText(value, ";", parts) < 1) return {};
  CString list = parts[0];
  list.Replace('/', '\\');
  // Keeps only the file name: "a/b/c.dat" becomes "c.dat". Without a backslash ReverseFind gives
  // -1, and Mid(0) keeps the whole text.
  list = list.Mid(list.ReverseFind('\\') + 1);
  CFile file;
  if (!file.Open(GetSpecialPath(SF_INFODATA) + "要闻\\财经资讯\\" + list, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return {};
  const ULONGLONG size = std::min<ULONGLONG>(file.GetLength(), 64u << 20);
  const size_t count = (size_t)size / sizeof(InfoTitle);
  if (count == 0) return {};
  // Takes the records at the end of the file: with 100 of them, the read starts at record 70. The
  // division above has already left out a partial record at the end.
  const size_t take = std::min<size_t>(count, 30);
  std::vector<uint8_t> titles(take * sizeof(InfoTitle));
  file.Seek((LONGLONG)((count - take) * sizeof(InfoTitle)), CFile::begin);
  file.Read(titles.data(), (UINT)titles.size());
  Packet packet(420 + 16 + titles.size(), 0);
  PutU16(packet, 0, kNoticeList);
  PutU32(packet, 4, kNoticeRequester);
  const char link[] = "%s分时资讯路径;要闻;财经资讯;InfoTree.ini";
  memcpy(packet.data() + 32, link, strlen(link));
  // The data length counts the 16 zero bytes ahead of the records as well, which is why the
  // records start at 436 and not 420.
  PutU32(packet, 416, (uint32_t)(16 + titles.size()));
  memcpy(packet.data() + 436, titles.data(), titles.size());
  return packet;
}

CStationWeb::Packet CStationWeb::BuildCommentaryPush(int column, const std::vector<std::string>& texts) {
  Packet packet(20, 0);
  PutU16(packet, 0, kCommentary);
  PutU16(packet, 16, (uint16_t)column);
  PutU16(packet, 18, (uint16_t)texts.size());
  const time_t now = _time64(nullptr);
  tm local{};
  localtime_r(&now, &local);
  const uint32_t date = (uint32_t)((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
  const uint32_t clock = (uint32_t)(local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec);
  for (const std::string& text : texts) {
    const size_t at = packet.size();
    // The stored length includes the terminating zero. A 10-byte text has length 11 and adds 76 +
    // 11 = 87 bytes. The field has 16 bits, so a text may have at most 65,534 bytes.
    const size_t length = text.size() + 1;
    // Growing the packet can move its storage, so entries are addressed by offset and data() is
    // fetched again for each write.
    packet.resize(at + 76 + length, 0);
    PutU32(packet, at, date);
    PutU32(packet, at + 4, clock);
    const std::string title = text.substr(0, 30);
    memcpy(packet.data() + at + 8, title.data(), title.size());
    PutU16(packet, at + 72, 0);
    PutU16(packet, at + 74, (uint16_t)length);
    memcpy(packet.data() + at + 76, text.data(), text.size());
  }
  return packet;
}

CStationWeb::Packet CStationWeb::BuildTickerFilePush(const std::string& fileName, const std::string& text) {
  Packet packet(420 + text.size(), 0);
  PutU16(packet, 0, kFileUpdate);
  // At most 191 bytes from 224 end before byte 415, which stays zero and terminates the name ahead
  // of the length at 416.
  memcpy(packet.data() + 224, fileName.data(), std::min<size_t>(fileName.size(), 191));
  PutU32(packet, 416, (uint32_t)text.size());
  memcpy(packet.data() + 420, text.data(), text.size());
  return packet;
}
