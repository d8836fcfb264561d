#pragma once
// Answers from the servers kept in the local files, so the local-disk link can serve them later.
#include "foundation/FileRoutines.h"
#include "localdata/Records.h"
#include "companions/RecvSend/PacketTypes.h"

// The bars as the code's K-line file of the block's period; 1 when written.
int SaveAfterHoursData(const KLinePeriodBlock* block, const KLineRecord* records, int count);

// Writes an answer of `length` bytes into the file its type belongs to: the 81 file, history
// trend, tick and day-record files, finance items, large orders and downloaded files. Answers cut
// shorter than their counts say store nothing. 1 when something was written.
int SaveAnswerToDisk(const BYTE* answer, int length);

// The intraday cache's part of the answers: quotes (0x0201 .. 0x0203), the quote of a tick day
// (0x0305), minute points (0x0301 .. 0x0303, 0x060B, 0x0702 .. 0x0706) and the latest ticks
// (0x0603). 1 when something was written; an answer shorter than its count is logged, not kept.
int SaveIntradayAnswer(const BYTE* answer, int length);
// The minute-point and latest-tick answers alone.
int StoreTrendAnswer(const BYTE* answer, int length);
// Tests put another writer in place of SaveIntradayAnswer; null puts it back.
typedef int (*IntradayAnswerSaver)(const BYTE* answer, int length);
void SetIntradayAnswerSaver(IntradayAnswerSaver saver);

// The checks of the local-disk link's store packet: kind 0x0C11, a packet, a length above 0 and a
// flag equal to it; then the answer is saved. Nothing thrown while storing leaves here.
// 1 when the answer was stored.
int StoreAnswerPacket(WORD kind, const BYTE* packet, int length, int flag);

// Layout of information and download answers (0x0501 .. 0x0505).
constexpr int DOWNLOAD_DESCRIPTOR_AT = 16;
constexpr int DOWNLOAD_LINK_AT = 32;
constexpr int DOWNLOAD_NAME_AT = 224;
constexpr int DOWNLOAD_NAME_SIZE = 192;
constexpr int DOWNLOAD_LENGTH_AT = 416;
constexpr int DOWNLOAD_DATA_AT = 420;

// A downloaded file (answer 0x0505 of `length` bytes) written into the folder its name belongs
// to; the finance files go to the finance installer instead. Never opens or runs what arrived.
// 1 when a file was written or handed on.
int SaveDownloadedFile(const BYTE* answer, int length);
// An information file (answers 0x0501 .. 0x0504) in the folder its link or the user's
// information folder names; 1 when written.
int SaveInfoFile(const BYTE* answer, int length);
