/*
 * Keeps published items in memory and turns a request packet into its answer packets. Answer reads
 * the type from the first two bytes and picks a handler: a publish adds an item, a state change
 * rewrites fields of one, and the list, text and attachment requests read what those two left
 * behind. The 256-byte title record is stored just as it travels, so its fields are read and
 * written in place at byte offsets. m_lock guards the items and the next id. The handlers that
 * touch them lock it themselves, so none of them may be called with it already held.
 */
#include "info/browse/tools/StationItems.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "win32/TimeApi.h"

namespace station_items {

constexpr uint16_t kSiPublish = 0x0C06, kSiStateChange = 0x0C08, kSiTextRequest = 0x0C0A;
constexpr uint16_t kSiList = 0x0502, kSiText = 0x0503, kSiAttachment = 0x0507;
// Places in the 420-byte information request (and in the answers that copy it).
constexpr size_t kSiHeadSize = 420, kSiLinkAt = 36, kSiLinkSize = 128, kSiPathAt = 228, kSiPathSize = 188, kSiLengthAt = 416;
// Places in the 256-byte title record.
constexpr size_t kSiKindAt = 0, kSiDateAt = 3, kSiTimeAt = 7, kSiTitleAt = 11, kSiTitlePathAt = 75, kSiTitlePathSize = 80,
                 kSiIdAt = 199, kSiStateAt = 203, kSiLevelAt = 207, kSiSlotsAt = 211, kSiReviewerAt = 243, kSiCountInSlotAt = 247,
                 kSiMarkerAt = 255;
constexpr size_t kSiTitleSize = 256, kSiEntrySize = 82, kSiSlots = 5;

// Copies bytes instead of casting the pointer, because title fields sit at odd offsets such as 3,
// 7 and 11, where a direct int access would be misaligned. The bytes are taken in the machine's
// own order. The caller must already know that sizeof(T) bytes are there.
template <typename T>
T Get(const uint8_t* p) {
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void Put(uint8_t* p, T v) {
  memcpy(p, &v, sizeof v);
}

// Stops at the first zero byte or at size, so a field filled to its last byte, with no terminator,
// is still read within its bounds.
std::string Field(const uint8_t* p, size_t size) { return std::string((const char*)p, strnlen((const char*)p, size)); }

std::string Trim(std::string text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Places in an information answer's 420-byte head: the request's 16-byte head, the link, the
// title and the path (as an information server lays them out), the data length.
constexpr size_t kSiAnswerLinkAt = 32, kSiAnswerTitleAt = 160, kSiAnswerPathAt = 224, kSiTitleFieldAt = 164,
                 kSiTitleFieldSize = 64;

// Moves the request's texts four bytes down: the link from 36 to 32, the title from 164 to 160,
// the path from 228 to 224. At full size they end at 160, 224 and 412, so they neither overlap nor
// reach the length at 416. The request must hold at least 420 bytes. The caller copies the data in
// from byte 420.
std::vector<uint8_t> AnswerHead(const std::vector<uint8_t>& request, size_t dataLength) {
  std::vector<uint8_t> answer(kSiHeadSize + dataLength, 0);
  memcpy(answer.data(), request.data(), 16);
  memcpy(answer.data() + kSiAnswerLinkAt, request.data() + kSiLinkAt, strnlen((const char*)request.data() + kSiLinkAt, kSiLinkSize));
  memcpy(answer.data() + kSiAnswerTitleAt, request.data() + kSiTitleFieldAt,
         strnlen((const char*)request.data() + kSiTitleFieldAt, kSiTitleFieldSize));
  memcpy(answer.data() + kSiAnswerPathAt, request.data() + kSiPathAt, strnlen((const char*)request.data() + kSiPathAt, kSiPathSize));
  Put<uint32_t>(answer.data() + kSiLengthAt, (uint32_t)dataLength);
  return answer;
}

// Bit 0 must be set and bits 1 and 2 clear: state 1 is shown, while 0, 3 and 5 are hidden. Higher
// bits do not matter, so 9 is shown too.
bool IsVisibleToReaders(const std::vector<uint8_t>& title) {
  const int state = Get<int>(title.data() + kSiStateAt);
  return (state & 1) && !(state & (2 | 4));
}

}  // namespace station_items

using namespace station_items;

const std::vector<CStationItems::Category>& CStationItems::Categories() {
  static const std::vector<Category> categories = {{1, "要闻"}, {2, "个股"}, {3, "行业"}};
  return categories;
}

int CStationItems::CategoryOfTitle(const std::string& title) {
  // "[2] text" and "[个股] text" both give 2. An unknown name or a missing closing bracket falls
  // through to the first category, so an item is always filed somewhere.
  if (title.size() > 2 && title[0] == '[') {
    const size_t close = title.find(']');
    if (close != std::string::npos) {
      const std::string name = title.substr(1, close - 1);
      for (const Category& c : Categories())
        if (name == c.name || name == std::to_string(c.id)) return c.id;
    }
  }
  return Categories().front().id;
}

// A list path names its category twice, as in "2\2". 0 can stand for no match because the ids
// start at 1.
int CStationItems::CategoryOfListPath(const std::string& path) {
  for (const Category& c : Categories()) {
    const std::string id = std::to_string(c.id);
    if (path == id + "\\" + id || path == id + "/" + id) return c.id;
  }
  return 0;
}

std::string StationTextField(const std::string& text, const std::string& key) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t eq = line.find('=');
    // The line is cut at its first "=", so a value may itself contain one. The key must match
    // exactly, case included, and the first matching line wins.
    if (eq != std::string::npos && line.substr(0, eq) == key) return line.substr(eq + 1);
    // After a last line without CR LF, end is the text's size, so start lands past it and the loop
    // ends.
    start = end + 2;
  }
  return "";
}

std::vector<CStationItems::Packet> CStationItems::Answer(const Packet& request) {
  // Besides requiring the fixed head, this keeps size() - 20 from wrapping round, both below and
  // in TextAnswer.
  if (request.size() < 20) return {};
  const uint16_t type = Get<uint16_t>(request.data());
  if (type == kSiPublish || type == kSiStateChange) {
    const uint32_t length = Get<uint32_t>(request.data() + 4);
    // The body must lie inside the packet before anything of it is read.
    if (length > request.size() - 20) return {};
    Packet answer = type == kSiPublish ? Publish(request, length) : ChangeState(request, length);
    if (answer.empty()) return {};
    return {std::move(answer)};
  }
  if (type == kSiTextRequest) {
    Packet answer = TextAnswer(request);
    if (answer.empty()) return {};
    return {std::move(answer)};
  }
  // ServeFile and AnswerHead read request fields up to byte 416 without a check of their own, so a
  // shorter request has to stop here.
  if ((type == kSiList || type == kSiText || type == kSiAttachment) && request.size() >= kSiHeadSize) return ServeFile(request);
  return {};
}

CStationItems::Packet CStationItems::Publish(const Packet& request, uint32_t length) {
  const uint8_t* body = request.data() + 20;
  // The fixed part holds the title record at 4, the body size at 260, five attachment sizes at 264
  // and the item body from 284. Testing for 285 first keeps length - 285 below from wrapping. The
  // smallest length that passes is 287, with a two-byte body.
  if (length < 285) return {};
  const int declared = Get<int>(body + 260);
  if (declared < 2 || (uint32_t)declared > std::min(length - 285, kMaxBody)) return {};
  // The attachments are the leading non-zero sizes; their data follow the item body.
  std::vector<uint32_t> sizes;
  uint64_t total = 0;
  for (size_t i = 0; i < kSiSlots; ++i) {
    const uint32_t size = Get<uint32_t>(body + 264 + 4 * i);
    if (size == 0) break;
    if (size > kMaxAttachment) return {};
    sizes.push_back(size);
    total += size;
  }
  // Added in 64 bits so that the sum cannot wrap. A body of 100 bytes with one attachment of 50
  // needs a length of at least 435.
  if (285 + (uint64_t)declared + total > length) return {};
  // The body must have room for CR LF and one 82-byte table entry per attachment: two attachments
  // need at least 166 bytes.
  if ((size_t)declared < 2 + kSiEntrySize * sizes.size()) return {};
  Item item;
  item.title.assign(body + 4, body + 4 + kSiTitleSize);
  item.body.assign((const char*)body + 284, (size_t)declared);
  const uint8_t* data = body + 284 + declared;
  for (uint32_t size : sizes) {
    item.attachments.emplace_back((const char*)data, size);
    data += size;
  }
  uint8_t* title = item.title.data();
  item.category = CategoryOfTitle(Field(title + kSiTitleAt, 64));
  // Held from taking the id until push_back. The slot search relies on the category staying
  // unchanged until this item is in it; otherwise two publishers could be given the same slot id.
  std::lock_guard<std::mutex> guard(m_lock);
  const int id = m_nextId++;
  Put<int>(title + kSiIdAt, id);
  // Item 1001 of category 2 gets "2\1001", the form ServeFile takes apart. Clearing the field
  // first removes what the publisher sent and leaves the path zero-terminated.
  const std::string path = std::to_string(item.category) + "\\" + std::to_string(id);
  memset(title + kSiTitlePathAt, 0, kSiTitlePathSize);
  memcpy(title + kSiTitlePathAt, path.data(), path.size());
  title[kSiKindAt] = sizes.empty() ? 0 : 127;
  title[kSiMarkerAt] = 0;
  Put<int>(title + kSiCountInSlotAt, 0);
  // Every attachment has a slot id of its own (the one the publisher chose when it is unique).
  for (size_t i = 0; i < kSiSlots; ++i) {
    // Slots past the last attachment are set to 0, whatever the publisher sent. As 0 marks an
    // empty slot, an attachment that arrives with 0 counts as taken and is given a number.
    int slot = i < sizes.size() ? Get<int>(title + kSiSlotsAt + 4 * i) : 0;
    if (i < sizes.size()) {
      bool taken = slot == 0;
      for (size_t j = 0; j < i && !taken; ++j) taken = Get<int>(title + kSiSlotsAt + 4 * j) == slot;
      // Attachments are asked for by category and slot id: the id must be the category's only one.
      for (const Item& other : m_items)
        for (size_t j = 0; j < kSiSlots && !taken; ++j)
          taken = other.category == item.category && Get<int>(other.title.data() + kSiSlotsAt + 4 * j) == slot;
      // Ids are the times the attachments were made: a taken one becomes the category's newest plus one.
      if (taken) {
        // The maximum covers the category's items and this item's earlier slots, which are already
        // settled. If 7 and 7 arrive in a category without attachments, the first stays 7 and the
        // second becomes 8.
        int newest = 0;
        for (const Item& other : m_items)
          for (size_t j = 0; j < kSiSlots; ++j)
            if (other.category == item.category) newest = std::max(newest, Get<int>(other.title.data() + kSiSlotsAt + 4 * j));
        for (size_t j = 0; j < i; ++j) newest = std::max(newest, Get<int>(title + kSiSlotsAt + 4 * j));
        slot = newest + 1;
      }
    }
    Put<int>(title + kSiSlotsAt + 4 * i, slot);
  }
  if (Get<int>(title + kSiDateAt) == 0) {
    const time_t now = _time64(nullptr);
    tm local{};
    localtime_r(&now, &local);
    // 5 March 2024, 14:07:09 is stored as 20240305 and 140709. When the publisher sent a date,
    // both its date and its time are kept.
    Put<int>(title + kSiDateAt, (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
    Put<int>(title + kSiTimeAt, local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec);
  }
  // Items stand in publishing order, so the one dropped is the oldest. Its text and attachments
  // can no longer be requested.
  if (m_items.size() >= kMaxItems) m_items.erase(m_items.begin());
  m_items.push_back(std::move(item));
  Packet ack(20, 0);
  Put<uint16_t>(ack.data(), kSiPublish);
  return ack;
}

CStationItems::Packet CStationItems::ChangeState(const Packet& request, uint32_t length) {
  // Eight bytes stand before the title record, so 264 are needed before any of its fields may be
  // read.
  if (length < 8 + kSiTitleSize) return {};
  const uint8_t* record = request.data() + 20 + 8;
  const int id = Get<int>(record + kSiIdAt);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (Item& item : m_items) {
      uint8_t* title = item.title.data();
      if (Get<int>(title + kSiIdAt) != id) continue;
      // Only what a reviewer may change is taken from the record: state, level, reviewer.
      Put<int>(title + kSiStateAt, Get<int>(record + kSiStateAt));
      Put<int>(title + kSiLevelAt, Get<int>(record + kSiLevelAt));
      Put<int>(title + kSiReviewerAt, Get<int>(record + kSiReviewerAt));
      // The station numbers the items itself, so the first match is the only one. An unknown id
      // changes nothing and gets the same acknowledgement.
      break;
    }
  }
  Packet ack(20, 0);
  Put<uint16_t>(ack.data(), kSiStateChange);
  return ack;
}

std::vector<CStationItems::Packet> CStationItems::ServeFile(const Packet& request) {
  const uint16_t type = Get<uint16_t>(request.data());
  std::string path = Field(request.data() + kSiPathAt, kSiPathSize);
  std::replace(path.begin(), path.end(), '/', '\\');
  const std::string link = Field(request.data() + kSiLinkAt, kSiLinkSize);
  if (type == kSiList) {
    const int category = CategoryOfListPath(path);
    if (category == 0) return {};
    const bool reviewSide = link.find("ServiceTree.ini") != std::string::npos;
    // ListAnswer locks m_lock itself, so this call has to stay ahead of the guard further down:
    // one thread cannot lock the mutex twice.
    return {ListAnswer(request, category, reviewSide)};
  }
  // Cuts "2\1001" into the folder "2" and the number "1001". A path with no folder before its last
  // slash is refused.
  const size_t slash = path.rfind('\\');
  if (slash == std::string::npos || slash == 0) return {};
  const std::string folder = path.substr(0, slash);
  const std::string leaf = path.substr(slash + 1);
  if (leaf.empty() || leaf.size() > 10 || leaf.find_first_not_of("0123456789") != std::string::npos) return {};
  const int number = std::stoi(leaf);
  std::lock_guard<std::mutex> guard(m_lock);
  for (const Item& item : m_items) {
    // Slot ids are kept unique only within a category, so the folder must match before the number
    // is compared.
    if (std::to_string(item.category) != folder) continue;
    const uint8_t* title = item.title.data();
    if (type == kSiText && Get<int>(title + kSiIdAt) == number) {
      Packet answer = AnswerHead(request, item.body.size());
      memcpy(answer.data() + kSiHeadSize, item.body.data(), item.body.size());
      return {std::move(answer)};
    }
    if (type == kSiAttachment) {
      for (size_t i = 0; i < item.attachments.size(); ++i) {
        // Slot i belongs to attachments[i], because Publish fills both in the same order.
        if (Get<int>(title + kSiSlotsAt + 4 * i) != number) continue;
        Packet answer = AnswerHead(request, item.attachments[i].size());
        memcpy(answer.data() + kSiHeadSize, item.attachments[i].data(), item.attachments[i].size());
        return {std::move(answer)};
      }
    }
  }
  return {};
}

CStationItems::Packet CStationItems::ListAnswer(const Packet& request, int category, bool reviewSide) {
  std::lock_guard<std::mutex> guard(m_lock);
  // These pointers into m_items hold only while the guard is held, since a publish can move or
  // drop items.
  std::vector<const Item*> listed;
  for (const Item& item : m_items)
    if (item.category == category && (reviewSide || IsVisibleToReaders(item.title))) listed.push_back(&item);
  // Sixteen bytes left at zero come before the records. Two listed items make 16 + 512 = 528 data
  // bytes; an empty category still answers with 16.
  Packet answer = AnswerHead(request, 16 + kSiTitleSize * listed.size());
  for (size_t i = 0; i < listed.size(); ++i)
    memcpy(answer.data() + kSiHeadSize + 16 + kSiTitleSize * i, listed[i]->title.data(), kSiTitleSize);
  return answer;
}

CStationItems::Packet CStationItems::TextAnswer(const Packet& request) {
  const uint32_t length = Get<uint32_t>(request.data() + 16);
  if (length > request.size() - 20 || length > 4096) return {};
  const std::string text((const char*)request.data() + 20, length);
  // Only the first line selects a table. Without a CR LF, end is npos and substr takes the whole
  // text. Lower-casing lets "Action=GetOperator" match as well.
  const size_t end = text.find("\r\n");
  std::string action = text.substr(0, end);
  std::transform(action.begin(), action.end(), action.begin(), [](unsigned char c) { return (char)tolower(c); });
  std::string rows;
  const std::string sep = "\x02";
  if (action == "action=getservicedetail") {
    action = "getservicedetail";
    // Byte 0x02 separates rows and "|" separates columns: category 1 gives "1|要闻|101|要闻,0|要闻".
    for (const Category& c : Categories())
      rows += (rows.empty() ? "" : sep) + std::to_string(c.id) + "|" + c.name + "|" + std::to_string(100 + c.id) + "|" +
              c.name + ",0|" + c.name;
  } else if (action == "action=getoperator") {
    action = "getoperator";
    rows = "1|作者一" + sep + "2|审核员" + sep + "8|管理员";
  } else if (action == "action=getdepartment") {
    action = "getdepartment";
    rows = "1|总部" + sep + "2|上海营业部";
  } else {
    return {};
  }
  const std::string answerText = "Action=" + action + "\r\nerrorno=1\r\ncount=1\r\n" + action + "=" + rows + "\r\n";
  Packet answer(20 + answerText.size(), 0);
  // The request's first eight bytes are echoed, bytes 8 to 15 stay zero, and the text's length
  // goes to 16, where the request carried its own.
  memcpy(answer.data(), request.data(), 8);
  Put<uint32_t>(answer.data() + 16, (uint32_t)answerText.size());
  memcpy(answer.data() + 20, answerText.data(), answerText.size());
  return answer;
}

// Copies every item, attachments included, under the lock, so the caller can walk the result while
// new packets change the store.
std::vector<CStationItems::Item> CStationItems::Snapshot() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_items;
}

size_t CStationItems::Count() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_items.size();
}
