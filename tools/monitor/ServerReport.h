#pragma once
// The server's load report: the file request, the answer stored as the local "EveryReport", the
// sample files and the merging of samples into statistics intervals.
#include <vector>

#include "mfc/Afx.h"
#include "tools/monitor/Records.h"

struct CommNotice;

using ServerSampleList = std::vector<ServerSample>;

#define SERVER_REPORT_FILE "EveryReport"
// The name of the merged samples' file, from the interval in minutes.
#define SERVER_STAT_FILE_FORMAT "everytimedata.%d"
// A report holds at most this many samples (a day at one a second); a longer answer is refused.
constexpr int SERVER_REPORT_MAX_SAMPLES = 86400;

// The 292 bytes of a report request; the name is copied with at most nameLength bytes.
ServerReportRequest BuildServerReportRequest(HWND requester, int kind, LPCSTR name, int nameLength);

// The report file carried by an answer of `received` bytes: its bytes and length. -1 when the
// answer is too short to hold the length field, 0 for an empty report, else the length; a length
// that runs past the received bytes or past the sample bound gives -2.
int GetReportAnswerFile(const BYTE* answer, int received, const BYTE** file);

// Whether an answer is the requester's report answer (type 0x0404 and its window).
bool IsReportAnswerFor(const BYTE* answer, int received, HWND requester);

// The outcome of storing an answer, and the text the curve window shows for it (none on success).
enum class ReportStoreResult { Stored, Empty, CreateFailed, Unreadable, Malformed };
LPCSTR ReportStoreMessage(ReportStoreResult result);

// Stores the answer's file as "EveryReport" in the folder (the current directory when empty),
// written whole so a failure keeps the last report, and reads it back into `samples`.
ReportStoreResult StoreReportAnswer(const BYTE* answer, int received, ServerSampleList& samples,
                                    LPCSTR folder = "");

// A complete data notice that carries the requester's report answer (unpacked when compressed)
// is stored as above; false, with nothing done, for every other notice.
bool TakeReportNotice(const CommNotice* notice, HWND requester, ServerSampleList& samples, ReportStoreResult* result);

// Appends the samples of a file ("EveryReport" in the current directory for an empty path).
// 1 when the file was opened and is not empty, else 0; a trailing partial record is dropped.
int ReadReportFile(LPCSTR path, ServerSampleList& samples);
// Writes the samples whole (178 bytes each); FALSE when the file was not replaced (the caller
// tells the user).
BOOL WriteSampleFile(const ServerSampleList& samples, LPCSTR path);

// Merges the samples into intervals of `minutes` (> 0): each interval starts at the time of its
// first sample and takes every later sample less than the window after it. Averages of CPU,
// connections and memory, sums of the bytes, texts zero. The last, still open interval is kept.
void MergeSamples(const ServerSampleList& samples, int minutes, ServerSampleList& merged);
