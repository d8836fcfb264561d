/*
 * Keeps expert questions as text for three uses: the posted form, the question file of one day,
 * and the HTML kept in the favourites. In the question file the formatted question is the key and
 * the formatted answer its value, so Save, GetAnswerState and SetQuestion agree only while both
 * formats stay the same. ExportAnswers drives the reading side: it reuses one record for
 * ParseAnswerLine, Save and FormatPair, then writes the collected HTML.
 */
#include "info/web/ExportOnlineFile.h"

#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "win32/Mbstring.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
const char kExpertSection[] = "Setting";
const char kExpertDataSection[] = "Data";
const char kExpertFolder[] = "我的专家";
}  // namespace

CString CExpertQuestion::QuestionFilePath() { return GetSpecialPath(SF_SETTING) + "ExportOnline.dat"; }

// Leaves m_hOwner as it is, so a record that SetQuestion refills keeps its owner window.
void CExpertQuestion::Reset() {
  m_nId = 0;
  m_strName.Empty();
  m_strCode.Empty();
  m_strQuestion.Empty();
  m_strExpert.Empty();
  m_strAnswer.Empty();
  const MarketInfo* info = GetMarketInfo(0x1100);
  m_nDate = info ? info->nDate : 0;
  if (m_nDate <= 19710100) {
    // Before the market's day is known the clock's day stands for it, so that a question asked
    // then is still checked against the day's file.
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Packs the day as a decimal number: 5 March 2024 gives 20240000 + 300 + 5 = 20240305.
    m_nDate = now.wYear * 10000 + now.wMonth * 100 + now.wDay;
  }
}

// The stock code is optional and not tested here.
BOOL CExpertQuestion::IsValid() const { return m_nDate > 19710100 && !m_strName.IsEmpty() && !m_strQuestion.IsEmpty(); }

CString CExpertQuestion::FormatQuestionKey() const {
  CString key;
  // The same words asked with and without a stock code give different keys, hence separate
  // entries.
  if (!m_strCode.IsEmpty())
    key.Format("%s 问: (%s)%s", (LPCSTR)m_strName, (LPCSTR)m_strCode, (LPCSTR)m_strQuestion);
  else
    key.Format("%s 问: %s", (LPCSTR)m_strName, (LPCSTR)m_strQuestion);
  return key;
}

CString CExpertQuestion::FormatAnswerText() const {
  // An expert without an answer, or the reverse, still counts as unanswered. GetAnswerState
  // compares the stored value with this exact text.
  if (m_strExpert.IsEmpty() || m_strAnswer.IsEmpty()) return EXPERT_UNANSWERED;
  CString text;
  text.Format("%s 答: %s", (LPCSTR)m_strExpert, (LPCSTR)m_strAnswer);
  return text;
}

CString UrlEncodeFormValue(LPCSTR text) {
  CString out;
  static const char kHex[] = "0123456789ABCDEF";
  // The bytes are read as unsigned because GBK bytes lie above 0x7F; as negative values they would
  // break the shift and the table index. Byte 0xD6 becomes "%D6": 0xD6 >> 4 is 13, 0xD6 & 15 is 6.
  for (const unsigned char* p = (const unsigned char*)(text ? text : ""); *p; ++p) {
    const unsigned char c = *p;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || strchr("-_.*", c)) {
      out += (char)c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

CString CExpertQuestion::FormatPostBody() const {
  CString body;
  body.Format("name=%s&specialname=%s&stockcode=%s&content=%s&isfrom=2", (LPCSTR)UrlEncodeFormValue(m_strName),
              (LPCSTR)UrlEncodeFormValue("全部专家"), (LPCSTR)UrlEncodeFormValue(m_strCode),
              (LPCSTR)UrlEncodeFormValue(m_strQuestion));
  return body;
}

void CExpertQuestion::ParseAnswerLine(const CString& line) {
  Reset();
  CStringArray parts;
  SplitStringByText(line, "/", parts);
  // A short line leaves the record as Reset made it, with an empty name, and ExportAnswers skips
  // it.
  if (parts.GetSize() < 6) return;
  // The line comes from the service: every field is cut to a sane length before it names a key
  // of the question file.
  auto field = [&](int i, int limit) { return parts[i].Left(limit); };
  m_nId = atoi(parts[0]);
  m_strName = field(1, EXPERT_MAX_NAME);
  m_strQuestion = field(2, EXPERT_MAX_TEXT);
  m_strExpert = field(3, EXPERT_MAX_NAME);
  const CString stamp = parts[5];
  // A stamp "202403051430" gives the day 20240305 from its first eight characters and 1430 from
  // its last four, which the answer shows as "(14:30)".
  m_nDate = atoi(stamp.Left(8));
  const int t = atoi(stamp.Right(std::min(4, stamp.GetLength())));
  m_strAnswer.Format("%s (%d:%d)", (LPCSTR)field(4, EXPERT_MAX_TEXT), t / 100, t % 100);
  if (parts.GetSize() >= 7) {
    m_strCode = field(6, 16);
  } else {
    // Without a seventh field the code may stand in the question in square brackets.
    // "[600000]text" becomes "(600000)text", the form FormatQuestionKey builds from a separate
    // code, so the answer lands on the key under which the question was saved.
    const int open = m_strQuestion.Find('[');
    if (open >= 0) m_strQuestion.SetAt(open, '(');
    const int close = m_strQuestion.Find(']');
    if (close >= 0) m_strQuestion.SetAt(close, ')');
  }
}

int CExpertQuestion::GetAnswerState() const {
  if (!IsValid()) return 0;
  CString value;
  // A missing key and an empty value both count as unknown.
  if (!ReadProfileString(kExpertDataSection, FormatQuestionKey(), value, QuestionFilePath()) || value.IsEmpty()) return 0;
  return value == EXPERT_UNANSWERED ? 1 : 2;
}

int CExpertQuestion::SetQuestion(LPCSTR name, LPCSTR code, LPCSTR question) {
  // The probe takes the test so that this record stays untouched when the question is already in
  // the file. A missing name or question also gives state 0, so a result of 1 does not prove the
  // record valid.
  CExpertQuestion probe;
  probe.m_strName = name;
  probe.m_strCode = code;
  probe.m_strQuestion = question;
  if (probe.GetAnswerState() != 0) return 0;
  Reset();
  m_strName = name;
  m_strCode = code;
  m_strQuestion = question;
  return 1;
}

void CExpertQuestion::Save() const {
  const CString file = QuestionFilePath();
  const int date = ReadProfileIntDefault(kExpertSection, "Date", 0, file);
  // The file holds one day only: a record of any other date, even an earlier one, replaces the
  // date and clears the entries. This has to come before the write below, or the new entry would
  // be cleared too.
  if (date != m_nDate) {
    WriteProfileInt(kExpertSection, "Date", m_nDate, file);
    WriteProfileStringValue(kExpertDataSection, nullptr, nullptr, file);
  }
  WriteProfileStringValue(kExpertDataSection, FormatQuestionKey(), FormatAnswerText(), file);
}

CString CExpertQuestion::FormatPair(BOOL html, LPCSTR userName) const {
  // A null or empty userName switches the filter off. The multibyte comparison ignores case
  // without taking the second byte of a Chinese character for a letter.
  if (userName && *userName && _mbsicmp((const unsigned char*)userName, (const unsigned char*)(LPCSTR)m_strName) != 0)
    return "";
  CString text;
  text.Format(html ? "%s<br>%s<br><br>" : "%s\r\n%s\r\n\r\n", (LPCSTR)FormatQuestionKey(), (LPCSTR)FormatAnswerText());
  return text;
}

char* CExpertQuestion::LoadHistoryText(int* length, int* date) {
  if (length) *length = 0;
  const CString file = QuestionFilePath();
  if (date) *date = ReadProfileIntDefault(kExpertSection, "Date", 0, file);
  CStringArray keys;
  ReadProfileSectionKeys(kExpertDataSection, keys, file);
  CString text;
  for (int i = 0; i < keys.GetSize(); ++i) {
    CString value;
    ReadProfileString(kExpertDataSection, keys[i], value, file);
    if (value.IsEmpty()) value = EXPERT_UNANSWERED;
    text += keys[i] + "\r\n" + value + "\r\n\r\n";
  }
  const int total = text.GetLength() + 1;
  // The length counts the terminator, so an empty history reports 1 together with a null pointer;
  // test the pointer, not the length.
  if (length) *length = total;
  if (total <= 1) return nullptr;
  // The block is zero-filled, which supplies the terminator the copy below leaves out.
  char* block = new char[total]();
  memcpy(block, (LPCSTR)text, (size_t)text.GetLength());
  return block;
}

int CExpertQuestion::ExportAnswers(const CStringArray* lines, void* record520, LPCSTR userName) {
  if (!lines) return -1;
  CString html;
  int lastDate = 0;
  CExpertQuestion q;
  for (int i = 0; i < lines->GetSize(); ++i) {
    q.ParseAnswerLine(lines->GetAt(i));
    if (q.m_nDate < 19710101 || q.m_strName.IsEmpty() || q.m_strQuestion.IsEmpty()) continue;
    q.Save();
    lastDate = q.m_nDate;
    // Without a user name the lines are still saved, but no HTML is collected and the result is
    // -1.
    if (userName && *userName) html += q.FormatPair(TRUE, userName);
  }
  if (html.IsEmpty()) return -1;
  InfoItemRecord record{};
  BYTE* raw = reinterpret_cast<BYTE*>(&record);
  const DWORD time = 93001;
  // These offsets are not aligned for four-byte values, so the bytes are copied rather than
  // assigned.
  memcpy(raw + 3, &lastDate, 4);
  memcpy(raw + 7, &time, 4);
  strcpy(reinterpret_cast<char*>(raw + 11), kExpertFolder);
  CString contentName;
  contentName.Format("%d.cnt", lastDate);
  strncpy(reinterpret_cast<char*>(raw + 75), contentName, 79);
  const CString link = BuildInfoLink("%sF10资讯路径", kExpertFolder, "最近问答", "");
  // The record starts zeroed and the last byte is never copied to, so a link that is too long is
  // cut but stays terminated.
  strncpy(record.szLink, link, sizeof record.szLink - 1);

  const CString folder = GetFavoritesFolder(CString(kExpertFolder) + "\\");
  const CString itemFile = folder + "最近问答.fav";
  int result = 0;
  if (!IsInfoItemInFile(&record.item, itemFile)) {
    // Has to be asked before Open, which creates the file.
    if (GetFileAttributes(itemFile) == INVALID_FILE_ATTRIBUTES) result = 1;
    CFile file;
    // modeNoTruncate keeps the records already there, and the new one goes after them.
    if (!file.Open(itemFile, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite | CFile::typeBinary | CFile::shareDenyNone))
      return -2;
    file.SeekToEnd();
    file.Write(&record, sizeof record);
    file.Close();
    // Filled only when the item was added now; the caller's buffer must hold a whole
    // InfoItemRecord.
    if (record520) memcpy(record520, &record, sizeof record);
  }
  const CString contentFolder = folder + kExpertFolder + "\\";
  CreatePathFolders(contentFolder, TRUE);
  CFile content;
  // The file is named by date, such as "20240305.cnt", and the new pairs follow its earlier text.
  // A -2 from here can come after the item was already added above.
  if (!content.Open(contentFolder + contentName, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite | CFile::typeBinary | CFile::shareDenyNone))
    return -2;
  content.SeekToEnd();
  content.Write((LPCSTR)html, (UINT)html.GetLength());
  content.Close();
  return result;
}
