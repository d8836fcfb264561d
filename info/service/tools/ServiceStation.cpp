/*
 * Answers a terminal's service requests on the quote station's connections and serves report pages
 * over HTTP, both from text files in the tree's "Service" folder. Start loads the tree, starts the
 * quote server, hands it Answer as session handler and then starts the web side, whose port goes
 * out in the login answer. Answer sorts requests by their leading type word and passes those it
 * does not handle itself to the quote station. A login ties the connection to a user under m_lock,
 * and later functions check that tie. The Service files are read again at each request, so edits
 * to them show without a restart.
 */
#include "info/service/tools/ServiceStation.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

constexpr uint16_t kService = 0x0C0A, kServiceNotice = 0x0D04, kStockPool = 0x0408, kAttachment = 0x0507,
                   kPushedItem = 0x0906;
// An answer is a 20-byte packet head, the envelope, the service head and then the text. A
// request's packet head takes 24 bytes instead.
constexpr int kHeadSize = 19, kEnvelopeSize = 16;
// The separator ends each value, the last one included, rather than standing between values.
const char kSeparator = '\x01';

// bits must be 1 to 31, since a shift by 32 is undefined for a 32-bit value.
uint32_t Rotl(uint32_t v, int bits) { return (v << bits) | (v >> (32 - bits)); }

// The envelope's length word is in network order.
uint32_t NetworkOrder(uint32_t v) {
  // Reverses the four bytes: 0x00000102 becomes 0x02010000, which a little-endian host stores as
  // 00 00 01 02.
  return ((v & 0xFFu) << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
}

template <class T>
T At(const uint8_t* p) {
  // Copied rather than cast because some fields lie at odd offsets, such as the length at byte 11
  // of the service head. The caller checks that the bytes are there.
  T value;
  memcpy(&value, p, sizeof value);
  return value;
}

template <class T>
void Put(std::vector<uint8_t>& bytes, size_t at, T value) {
  // Writes over bytes that exist already and does not grow the vector, so a packet gets its full
  // size before its fields are put in.
  memcpy(&bytes[at], &value, sizeof value);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == separator) out.push_back(text.substr(start, i - start)), start = i + 1;
  // Empty fields inside the text are kept, but a closing separator adds none: "a,,b," gives "a",
  // "" and "b". Empty text gives no fields at all.
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

std::string Trim(const std::string& s) {
  // Text of blanks alone moves a up to b and comes back empty.
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return s.substr(a, b - a);
}

// Fields of a comma-separated record whose fields may be quoted (holding commas).
std::vector<std::string> SplitRecord(const std::string& line) {
  // Starts with one field, so an empty line gives one empty field and not none.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Inside quotes a doubled quote stands for one quote character, and must be tested before the
    // single quote that opens or closes. The field "a, ""b""" in its quotes comes out as a, "b".
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') out.back() += c, ++i;
    else if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// The request's table as name -> value (one row).
std::map<std::string, std::string> RequestFields(const std::string& text) {
  // The fields are the column count, the row count, the names and then the values: 2, 1, a, b, x,
  // y gives a=x and b=y. The row count is not used, and rows after the first are ignored.
  const std::vector<std::string> f = Split(text, kSeparator);
  std::map<std::string, std::string> out;
  if (f.size() < 2) return out;
  const int columns = atoi(f[0].c_str());
  // The sign is tested first, since a negative count would turn into a huge size_t. A table too
  // short for its names and one row of values gives an empty map.
  if (columns < 1 || f.size() < 2 + 2 * (size_t)columns) return out;
  for (int k = 0; k < columns; ++k) out[f[2 + k]] = f[2 + columns + k];
  return out;
}

// "name" inside a query string.
std::string QueryValue(const std::string& target, const std::string& name) {
  // The first pair of that name wins, and its value is returned as sent, without percent decoding.
  // A missing name and an empty value look the same to the caller.
  const size_t q = target.find('?');
  if (q == std::string::npos) return "";
  for (const std::string& pair : Split(target.substr(q + 1), '&')) {
    const size_t eq = pair.find('=');
    if (eq != std::string::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
  }
  return "";
}

// Only plain file ids (letters, digits, '_', '-', '.') name files of the tree.
bool SafeId(const std::string& id) {
  // These ids are joined into file paths. With no slash allowed and ".." refused, an id cannot
  // lead to another folder.
  if (id.empty() || id.size() > 64 || id.find("..") != std::string::npos) return false;
  // isalnum is undefined for negative values, and a client's bytes above 0x7F may be negative as
  // char, hence the cast.
  for (char c : id)
    if (!isalnum((unsigned char)c) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

}  // namespace

CServiceStation::CServiceStation(const std::string& treeFolder) : m_tree(treeFolder) {}

// Both servers call back into this object, so they are stopped before its members are destroyed.
CServiceStation::~CServiceStation() { Stop(); }

// A file that cannot be opened reads as an empty string, which callers take as "not there". The
// relative name is joined unchecked, so a name from a client must pass SafeId first.
std::string CServiceStation::Read(const std::string& relative) const {
  std::ifstream file(m_tree + "/" + relative, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Returns the pairs in file order and keeps repeated keys, as PushInfoItem and the service lists
// depend on the order.
std::vector<std::pair<std::string, std::string>> CServiceStation::IniSection(const std::string& file,
                                                                             const std::string& section) const {
  std::vector<std::pair<std::string, std::string>> out;
  bool inside = false;
  for (const std::string& raw : Split(Read(file), '\n')) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // The whole line must match, case included; any other heading ends the section.
      inside = line == "[" + section + "]";
      continue;
    }
    // Only the first "=" divides the line, so a value may contain more of them.
    const size_t eq = line.find('=');
    if (inside && eq != std::string::npos) out.emplace_back(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
  }
  return out;
}

std::string CServiceStation::IniValue(const std::string& file, const std::string& section, const std::string& key) const {
  // The first entry of that key wins. A missing file, section or key gives the same empty string
  // as an empty value.
  for (const auto& [k, v] : IniSection(file, section))
    if (k == key) return v;
  return "";
}

std::string CServiceStation::TableText(const std::vector<std::string>& names,
                                       const std::vector<std::vector<std::string>>& rows) {
  // Counts come first, then names, then values row by row. Column a with rows x and y gives 1, 2,
  // a, x, y, each followed by the separator. Rows carry no marks of their own, so each must have
  // as many values as there are names.
  std::string text = std::to_string(names.size()) + kSeparator + std::to_string(rows.size()) + kSeparator;
  for (const std::string& n : names) text += n + kSeparator;
  for (const auto& row : rows)
    for (const std::string& v : row) text += v + kSeparator;
  return text;
}

CServiceStation::Packet CServiceStation::ServiceAnswer(const uint8_t* request, int16_t function,
                                                       const std::string& text, int error) {
  // For a text of 10 bytes this is 29, the packet is 65 bytes long, and the length at offset 16 is
  // 45, which leaves out the 20-byte packet head.
  const uint32_t after = kHeadSize + (uint32_t)text.size();
  Packet answer(20 + kEnvelopeSize + after, 0);
  Put<uint16_t>(answer, 0, kService);
  // Bytes 4 to 7 of the request are echoed here and again in the service head below.
  memcpy(&answer[4], request + 4, 4);
  Put<int32_t>(answer, 16, (int32_t)(kEnvelopeSize + after));
  const uint32_t w1 = NetworkOrder(after), w2 = 0;
  Put<uint32_t>(answer, 24, w1);
  Put<uint32_t>(answer, 28, w2);
  // The check word is made from the two words before it and must be computed after them; with w2
  // zero it is w1 rotated by 19.
  Put<uint32_t>(answer, 32, Rotl(w2, 25) ^ Rotl(w1, 19));
  const size_t head = 20 + kEnvelopeSize;
  // This 1 marks a service head, where an envelope begins with 0; AnswerService tells the two
  // request forms apart by the same byte.
  answer[head] = 1;
  Put<uint16_t>(answer, head + 2, 1);
  Put<int16_t>(answer, head + 4, function);
  memcpy(&answer[head + 6], request + 4, 4);
  Put<uint32_t>(answer, head + 11, (uint32_t)text.size());
  Put<int32_t>(answer, head + 15, error);
  memcpy(&answer[head + kHeadSize], text.data(), text.size());
  return answer;
}

bool CServiceStation::Start(int port, int httpPort) {
  // Each step must succeed before the next one starts. If the HTTP side fails, the quote server is
  // already running and ends with Stop, which the destructor calls.
  if (!CQuoteStation::LoadTree(m_tree)) return false;
  m_quotes.PrepareWalk();
  if (m_quotes.Start(port) == 0) return false;
  m_quotes.Server().SetSessionHandler([this](int connection, const Packet& request) { return Answer(connection, request); });
  if (!m_http.Start(httpPort, [this](const std::string& path, int* status) { return HttpBody(path, status); }))
    return false;
  // Read back after the start because a requested port 0 means a free one; the login answer builds
  // its URL from this number.
  m_httpPort = m_http.Port();
  return true;
}

void CServiceStation::Stop() {
  // Runs again from the destructor after an explicit call, so both servers must accept being
  // stopped twice.
  m_http.Stop();
  m_quotes.Stop();
}

std::vector<CServiceStation::Packet> CServiceStation::Answer(int connection, const Packet& request) {
  if (request.size() >= 2) {
    const uint16_t type = At<uint16_t>(request.data());
    if (type == kService) return AnswerService(connection, request);
    // The least sizes cover the fixed fields read later: a pool name ends at 24 + 32 = 56 and an
    // attachment path at 228 + 192 = 420. A shorter request goes on to the quote station.
    if (type == kStockPool && request.size() >= 56) return {AnswerStockPool(request)};
    if (type == kAttachment && request.size() >= 420) return {AnswerAttachment(request)};
  }
  std::vector<Packet> answers = m_quotes.Answer(connection, request);
  // A connection's first request is followed by the service's notice, which asks the client to
  // report in to the broker's service.
  bool first;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // insert reports true just once for a connection number, so the test and the mark are one step
    // under the lock. Requests answered above return before this point and do not use up the
    // notice.
    first = m_announced.insert(connection).second;
  }
  if (first) {
    Packet notice(20, 0);
    Put<uint16_t>(notice, 0, kServiceNotice);
    answers.push_back(notice);
  }
  return answers;
}

std::vector<CServiceStation::Packet> CServiceStation::AnswerService(int connection, const Packet& request) {
  // Enough for the plain form, 43 bytes, and it makes reading byte 24 valid. The enveloped form
  // needs 59, which is checked once head is known.
  if (request.size() < 24 + kHeadSize) return {};
  // The plain form starts its service head right after the request head, the enveloped form
  // after a 16-byte envelope (whose first byte is 0; a service head's is 1).
  size_t head = 24;
  if (request[24] == 0) head += kEnvelopeSize;
  if (request.size() < head + kHeadSize) return {};
  const int16_t function = At<int16_t>(&request[head + 4]);
  const uint32_t length = At<uint32_t>(&request[head + 11]);
  // The request is known to reach past the service head, so the subtraction cannot wrap, while
  // adding to the client's length could.
  if (length > request.size() - head - kHeadSize) return {};
  // Looking up a missing name with [] adds an empty string, so the checks below treat missing and
  // empty fields alike.
  std::map<std::string, std::string> f = RequestFields(std::string((const char*)&request[head + kHeadSize], length));
  const uint8_t* r = request.data();
  // A refusal is a normal table with the reason in its one row, plus error 1 in the service head.
  auto refuse = [&](int number, const std::string& info) {
    return std::vector<Packet>{ServiceAnswer(r, function, TableText({"error_no", "error_info"}, {{std::to_string(number), info}}), 1)};
  };
  std::string user;
  bool loggedIn;
  {
    // The user number is copied out so that the lock is not held while files are read.
    std::lock_guard<std::mutex> hold(m_lock);
    loggedIn = m_serviceUsers.count(connection) > 0;
    if (loggedIn) user = m_userOf[connection];
  }
  switch (function) {
    case 20020: {
      // Each account is a section of the file, named by the operator number.
      const std::string no = f["vc_operator_no"], password = IniValue("Service/accounts.ini", no, "password");
      // Every account has a password of its own in the tree; none is taken for an empty one.
      if (no.empty() || password.empty() || f["vc_passwords"] != password) {
        ++m_refusals;
        fprintf(stderr, "serviceserver: service login of \"%s\" refused\n", no.c_str());
        return refuse(-1, "用户名或密码错误");
      }
      {
        std::lock_guard<std::mutex> hold(m_lock);
        // A new login on the same connection replaces the user, while a refused one leaves an
        // earlier login as it was.
        m_serviceUsers.insert(connection);
        m_userOf[connection] = no;
      }
      ++m_logins;
      const std::string url = "http://127.0.0.1:" + std::to_string(m_httpPort);
      return {ServiceAnswer(r, function,
                            TableText({"l_depart_no", "vc_operator_no", "vc_operator_name", "c_status", "URL", "STOCKCOUNT",
                                       "TOPCOUNT", "Gsgg_COUNT", "Gsgg_TOPCOUNT", "SearchTopCount", "SearchUrl", "l_hq_depart",
                                       "vc_rank_no"},
                                      {{IniValue("Service/accounts.ini", no, "depart"), no, IniValue("Service/accounts.ini", no, "name"),
                                        "a", url, "5", "10", "5", "10", "20", url, IniValue("Service/accounts.ini", no, "hq"),
                                        IniValue("Service/accounts.ini", no, "rank")}}),
                            0)};
    }
    case 20056: {
      // A user can fetch only the record of the number logged in on this connection.
      if (!loggedIn || f["vc_user_no"] != user) return refuse(-2, "请先登录资讯服务");
      const auto v = [&](const char* key) { return IniValue("Service/accounts.ini", user, key); };
      return {ServiceAnswer(r, function,
                            TableText({"l_depart_no", "vc_user_no", "vc_user_name", "vc_depart_name", "l_open_star", "l_date_zx",
                                       "l_hq_depart", "l_getzx_count", "l_getzx_date", "vc_remind_info", "l_pass", "l_falg",
                                       "l_zb_appliction", "l_vip_appliction", "vc_rank_no", "vc_applicate_rank"},
                                      {{v("depart"), user, v("name"), v("departname"), "1", "0", v("hq"), "0", "0", "", "1", "0",
                                        "0", "0", v("rank"), ""}}),
                            0)};
    }
    case 20054: {
      std::vector<std::vector<std::string>> rows;
      for (const auto& [no, line] : IniSection("Service/services.ini", "services")) {
        // A line is site|name|type. Split drops an empty last part, so a line with an empty type
        // has two parts and is left out.
        const std::vector<std::string> p = Split(line, '|');
        if (p.size() >= 3) rows.push_back({no, p[0], p[1], p[2], "", "0", "1", "1"});
      }
      return {ServiceAnswer(r, function,
                            TableText({"l_service_no", "vc_service_site", "vc_service_name", "vc_service_type",
                                       "vc_service_content", "l_color", "l_crc_zx", "l_title"},
                                      rows),
                            0)};
    }
    case 20105: {
      if (!loggedIn) return refuse(-2, "请先登录资讯服务");
      std::vector<std::vector<std::string>> rows;
      for (const auto& [no, line] : IniSection("Service/reservations.ini", "reservations")) {
        // Without a bar the whole line is the name, since substr takes npos as "to the end", and
        // the comment stays empty.
        const size_t bar = line.find('|');
        rows.push_back({no, line.substr(0, bar), bar == std::string::npos ? "" : line.substr(bar + 1)});
      }
      return {ServiceAnswer(r, function, TableText({"l_reservation_no", "vc_reservation_name", "vc_comments"}, rows), 0)};
    }
    case 20100: {
      if (!loggedIn || f["vc_user_no"] != user) return refuse(-2, "请先登录资讯服务");
      const std::string no = f["l_reservation_no"];
      // The number must be listed in the tree with a value; an entry with nothing after "=" counts
      // as unknown.
      if (IniValue("Service/reservations.ini", "reservations", no).empty()) return refuse(-3, "没有此项预约服务");
      if (f["vc_tel_no"].size() < 7) return refuse(-4, "联系电话不正确");
      ++m_reservations;
      {
        // The lock also keeps the log lines of two connections from mixing.
        std::lock_guard<std::mutex> hold(m_lock);
        std::ofstream log(m_tree + "/Service/reservations.log", std::ios::app | std::ios::binary);
        log << user << "\t" << no << "\t" << f["vc_tel_no"] << "\t" << f["vc_e_mail"] << "\r\n";
      }
      return {ServiceAnswer(r, function, TableText({"error_no", "error_info"}, {{"0", "预约成功,我们的工作人员会尽快与您联系"}}), 0)};
    }
    default:
      return refuse(-99, "不支持的功能");
  }
}

CServiceStation::Packet CServiceStation::AnswerStockPool(const Packet& request) {
  // strnlen stops at the field's 32 bytes, as a name that fills them has no closing zero.
  const std::string name((const char*)&request[24], strnlen((const char*)&request[24], 32));
  std::vector<std::string> codes = Split(IniValue("Service/pools.ini", "pools", name), ',');
  // Each code takes 8 bytes, two for the market and six for the code. Three codes make an 80-byte
  // packet with 28 in the length field; an unknown pool gives a list of none.
  Packet answer(56 + 8 * codes.size(), 0);
  memcpy(answer.data(), request.data(), 16);
  Put<int32_t>(answer, 48, (int32_t)(4 + 8 * codes.size()));
  for (size_t i = 0; i < codes.size(); ++i) {
    const std::string& c = codes[i];
    // Six-character codes starting with 6 get 0x1101 and the others 0x1201, so "600000" and
    // "000001" differ.
    const uint16_t market = c.size() == 6 && c[0] == '6' ? 0x1101 : 0x1201;
    Put<uint16_t>(answer, 56 + 8 * i, market);
    memcpy(&answer[58 + 8 * i], c.data(), std::min<size_t>(6, c.size()));
  }
  return answer;
}

CServiceStation::Packet CServiceStation::AnswerAttachment(const Packet& request) {
  // The item's remote path names the attachment: its last part, a plain file id of the tree.
  const std::string path((const char*)&request[228], strnlen((const char*)&request[228], 192));
  const size_t slash = path.find_last_of("\\/");
  const std::string id = slash == std::string::npos ? path : path.substr(slash + 1);
  // A refused id and a missing file both give no bytes, so the client gets the 420-byte head with
  // size 0.
  const std::string bytes = SafeId(id) ? Read("Service/attach/" + id) : std::string();
  Packet answer(420 + bytes.size(), 0);
  memcpy(answer.data(), request.data(), 16);
  Put<uint32_t>(answer, 416, (uint32_t)bytes.size());
  memcpy(&answer[420], bytes.data(), bytes.size());
  return answer;
}

int CServiceStation::PushInfoItem() {
  const auto items = IniSection("Service/pushed.ini", "items");
  // Also guards the remainder below, which would divide by zero.
  if (items.empty()) return 0;
  // Items go out in file order and start over after the last. m_nextPush has no lock, so calls
  // must come from one thread.
  const auto& [no, line] = items[m_nextPush++ % items.size()];
  const size_t bar = line.find('|');
  const std::string path = line.substr(0, bar), title = bar == std::string::npos ? "" : line.substr(bar + 1);
  Packet record(340, 0);
  Put<uint16_t>(record, 0, kPushedItem);
  Put<int32_t>(record, 16, atoi(no.c_str()));
  // The path is cut to 63 bytes, and the zeroed record supplies its end.
  memcpy(&record[20], path.data(), std::min<size_t>(63, path.size()));
  const time_t now = _time64(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0, so 124, 11 and 31 give 20241231. The time is
  // packed likewise: 9:05:07 becomes 90507.
  Put<int32_t>(record, 87, (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
  Put<int32_t>(record, 91, local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec);
  memcpy(&record[95], title.data(), std::min<size_t>(64, title.size()));
  int sent = 0;
  for (int connection : m_quotes.Server().LoggedInConnections()) sent += m_quotes.Server().SendTo(connection, record);
  return sent;
}

std::string CServiceStation::HttpBody(const std::string& target, int* status) const {
  *status = 200;
  // Without a "?" find returns npos and the whole target is the path.
  const std::string path = target.substr(0, target.find('?'));
  if (path == "/YCPJ/YJBGByCodes.aspx" || path == "/YCPJ/GSGGBycodes.aspx") {
    const std::string file = path == "/YCPJ/YJBGByCodes.aspx" ? "Service/reports.csv" : "Service/announcements.csv";
    const std::vector<std::string> codes = Split(QueryValue(target, "codes"), ',');
    // A missing or unreadable topcount becomes 0 and is raised to 1.
    const int top = std::max(1, atoi(QueryValue(target, "topcount").c_str()));
    const std::vector<std::string> lines = Split(Read(file), '\n');
    if (lines.empty()) return "";
    std::string out = Trim(lines[0]) + "\r\n";
    // Counts the records by code: with topcount 2, only the first two records of a code in file
    // order are sent. The header line goes out even when nothing matches.
    std::map<std::string, int> taken;
    for (size_t i = 1; i < lines.size(); ++i) {
      const std::string line = Trim(lines[i]);
      const std::vector<std::string> fields = SplitRecord(line);
      // The code column of the list (its header names it "CODE").
      const std::vector<std::string> header = SplitRecord(Trim(lines[0]));
      size_t at = 0;
      while (at < header.size() && header[at] != "CODE") ++at;
      // Skips records too short to reach the code column.
      if (at >= fields.size()) continue;
      for (const std::string& code : codes)
        if (code == fields[at] && taken[code]++ < top) out += line + "\r\n";
    }
    return out;
  }
  if (path == "/YCPJ/YCPJYW.aspx" || path == "/YCPJ/GetContentWithHeader.aspx") {
    // The two pages name their file by different parameters, and both fall back to "wzwj".
    std::string id = QueryValue(target, path == "/YCPJ/YCPJYW.aspx" ? "wjs" : "wj");
    if (id.empty()) id = QueryValue(target, "wzwj");
    if (SafeId(id)) {
      // A report page is preferred to an attachment of the same id. Empty files count as missing,
      // and with neither found the request ends as 404.
      const std::string body = Read("Service/reports/" + id + ".htm");
      if (!body.empty()) return body;
      const std::string attach = Read("Service/attach/" + id);
      if (!attach.empty()) return attach;
    }
  }
  if (path == "/moved") {
    *status = 302;
    return "";
  }
  *status = 404;
  return "";
}

