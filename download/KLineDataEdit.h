#pragma once
// What the K-line data editor writes and sends: the date label of a bar, the month code under
// which a futures contract's bars are filed, and the upload of edited bars to the data server.
#include <vector>

#include "foundation/CodeInfo.h"
#include "mfc/Afx.h"

struct KLineRecord;

// Period kinds of the charts the editor works on.
enum : int { EDIT_PERIOD_MIN1 = 1, EDIT_PERIOD_MIN5 = 2, EDIT_PERIOD_DAY = 6 };
constexpr WORD PACKET_BAR_UPLOAD = 0x0C01;

// "2005年03月01日-09:30" of a minute time (kinds 1 and 2), "2005年03月01日" of a date (kind 6),
// empty for other kinds.
CString FormatBarDate(int value, int periodKind);
// The characters of a code that are not letters.
int CountNonLetters(const CodeInfo& code);
// The non-digit characters of a code followed by its last two characters.
CString StripContractYear(const CString& code);
// The month code of a futures contract (the market type kept); 0 when the code has none.
int GetMonthContractCode(const CodeInfo& code, CodeInfo* result);
// The upload record of bars (at most as many as `shown` holds) for a code and period.
std::vector<BYTE> BuildUploadRecord(const CodeInfo& code, WORD period, const KLineRecord* bars, int count);
// The packet that carries a record: the 20-byte head, the record, zero to a multiple of eight.
std::vector<BYTE> BuildUploadPacket(WORD type, const BYTE* record, int length, WORD value);
// Sends the record on the data server's connection of the active page frame; 0 when nothing went.
int SendUploadPacket(WORD type, const BYTE* record, int length, WORD value);
