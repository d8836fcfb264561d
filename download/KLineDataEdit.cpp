/*
 * Prepares edited bars for display, filing and upload. A caller builds a record with
 * BuildUploadRecord, and SendUploadPacket wraps it with BuildUploadPacket and sends it over the
 * data site's link of the active page frame. GetMonthContractCode takes the year out of a futures
 * code, at character positions that depend on the market type. The functions keep no state between
 * calls.
 */
#include "download/KLineDataEdit.h"

#include <algorithm>
#include <cstring>

#include "download/DataDownload.h"
#include "localdata/PacketField.h"
#include "localdata/Records.h"
#include "market/CommDataManager.h"
#include "market/CommLink.h"
#include "pageframe/QvChildFrame.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

CString ContractText(const CodeInfo& code) {
  CString text(code.szCode, (int)strnlen(code.szCode, sizeof code.szCode));
  return text.Trim();
}

// Characters from..to (1-based, inclusive) as far as the code has them.
CString Chars(const CString& text, int from, int to) {
  if (from > text.GetLength()) return CString();
  return text.Mid(from - 1, std::min(to, text.GetLength()) - from + 1);
}

bool EvenDigits(const CString& digits) { return !digits.IsEmpty() && atoi(digits) % 2 == 0; }

}  // namespace

CString FormatBarDate(int value, int periodKind) {
  CString text;
  if (periodKind == EDIT_PERIOD_MIN1 || periodKind == EDIT_PERIOD_MIN5) {
    // Unsigned because the years since 1990 lead the number: 1503010930 splits into 15, 03, 01,
    // 09, 30, which is 2005-03-01 09:30, while times from 2012 on, such as 2201010930, no longer
    // fit a signed int.
    const unsigned v = (unsigned)value;
    text.Format("%04d年%02d月%02d日-%02d:%02d", 1990 + (int)(v / 100000000u), (int)(v / 1000000u % 100),
                (int)(v / 10000u % 100), (int)(v / 100u % 100), (int)(v % 100));
  } else if (periodKind == EDIT_PERIOD_DAY) {
    text.Format("%04d年%02d月%02d日", value / 10000, value / 100 % 100, value % 100);
  }
  return text;
}

int CountNonLetters(const CodeInfo& code) {
  int count = 0;
  for (size_t i = 0; i < sizeof code.szCode && code.szCode[i] && code.szCode[i] != ' '; ++i)
    if (!IsLetter(code.szCode[i])) ++count;
  return count;
}

CString StripContractYear(const CString& code) {
  CString letters;
  for (int i = 0; i < code.GetLength(); ++i)
    if (code[i] < '0' || code[i] > '9') letters += code[i];
  return letters + code.Right(std::min(2, code.GetLength()));
}

int GetMonthContractCode(const CodeInfo& code, CodeInfo* result) {
  // Only types 0x4xxx pass, and a code of letters alone has no month to take.
  if (!result || (code.wMarketType & 0xF000) != 0x4000 || CountNonLetters(code) <= 0) return 0;
  const CString text = ContractText(code);
  const WORD market = code.wMarketType & 0xFF00, group = code.wMarketType & 0xFFF0;
  CString month;
  if (market == 0x4100) {
    if (text.IsEmpty() || !IsLetter(text[0])) return 0;
    // Characters 2 and 3 are the year and are left out: A0501 gives A01. For the letter A an even
    // year adds a suffix, so A0605 gives A05A.
    month = text.Left(1) + Chars(text, 4, 6);
    if (text[0] == 'A' && EvenDigits(Chars(text, 2, 3))) month += "A";
  } else if (market == 0x4200 || market == 0x4500 || market == 0x4400) {
    if (market == 0x4400 && (code.wMarketType & 0x000F) == 1) return 0;
    if (text.GetLength() < 2 || !(IsLetter(text[0]) || IsLetter(text[1]))) return 0;
    // CU0503 gives CU03.
    month = Chars(text, 1, 2) + Chars(text, 5, 6);
  } else if (market == 0x4300) {
    if (text.GetLength() < 2 || !(IsLetter(text[0]) || IsLetter(text[1]))) return 0;
    // The year has one digit here, so the month starts at character 4: WS509 gives WS09, and SR609
    // gives SR09A because 6 is even.
    month = Chars(text, 1, 2) + Chars(text, 4, 5);
    if ((text.Left(2) == "WS" || text.Left(2) == "SR") && EvenDigits(Chars(text, 3, 3))) month += "A";
  } else if (group == 0x4610 || group == 0x4620) {
    month = StripContractYear(text);
  } else {
    return 0;
  }
  *result = CodeInfo{};
  // The caller's result must be a different object from code, since it has just been cleared and
  // the type is read from code only now.
  result->wMarketType = code.wMarketType;
  memcpy(result->szCode, (LPCSTR)month, std::min<size_t>((size_t)month.GetLength(), sizeof result->szCode));
  return 1;
}

std::vector<BYTE> BuildUploadRecord(const CodeInfo& code, WORD period, const KLineRecord* bars, int count) {
  // The count has to fit the WORD at offset 8. Without bars the record is just its 20-byte head.
  count = bars ? std::clamp(count, 0, 0xFFFF) : 0;
  std::vector<BYTE> record(20 + sizeof(KLineRecord) * (size_t)count, 0);
  PutField<WORD>(record.data(), 8, (WORD)count);
  PutField<WORD>(record.data(), 10, period);
  PutField<CodeInfo>(record.data(), 12, code);
  if (count) memcpy(record.data() + 20, bars, sizeof(KLineRecord) * (size_t)count);
  return record;
}

std::vector<BYTE> BuildUploadPacket(WORD type, const BYTE* record, int length, WORD value) {
  if (!record || length <= 0) return {};
  // The 20-byte head plus the length rounded up to eight: a length of 20 gives 16 + 28 = 44, that
  // is 20 + 24. The field at offset 4 keeps the unpadded length.
  std::vector<BYTE> packet((size_t)(((length - 1) & ~7) + 28), 0);
  PutField<WORD>(packet.data(), 0, type);
  PutField<DWORD>(packet.data(), 4, (DWORD)length);
  PutField<WORD>(packet.data(), 16, 0xFFFF);
  PutField<WORD>(packet.data(), 18, value);
  memcpy(packet.data() + 20, record, (size_t)length);
  return packet;
}

int SendUploadPacket(WORD type, const BYTE* record, int length, WORD value) {
  const std::vector<BYTE> packet = BuildUploadPacket(type, record, length, value);
  CQvChildFrame* frame = GetActivePageFrame();
  CCommLink* link = frame && frame->GetCommManager() ? frame->GetCommManager()->GetSiteLink(CDataDownload::DataClass()) : nullptr;
  if (packet.empty() || !link) return 0;
  return link->SendData(packet.data(), (int)packet.size()) > 0 ? 1 : 0;
}
