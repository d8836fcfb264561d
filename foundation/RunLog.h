#pragma once
// The run log "Setting\runlog.dat": one stamped line per entry, emptied when it passes 10 MB.
// Safe to call from any thread; lines of concurrent writers never mix.
#include "mfc/Afx.h"

// Beyond this size the log is emptied before the next line.
constexpr DWORD RUNLOG_SIZE_LIMIT = 10485760;

// Appends "YYYY-MM-DD hh:mm:ss\t<text>\r\n". Failures are silent: the entry is lost.
void WriteRunLog(CString text, int flag = 0);
// The same line to a per-run file "SelfTemp\<seconds of the first call>.txt", without size limit.
void WriteRunTextLog(CString text);
// Appends the text unchanged to a settings file, "VOV_YYYYMMDD.log" when no name is given.
void WriteDailyLog(CString text, CString fileName);

// Module names of the error reports.
#define RUNLOG_MODULE_BASE "DoDavor"

// "模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s"
CString FormatErrorReport(LPCSTR module, LPCSTR sourceFile, int line, LPCSTR description);
// Formats an error report and writes it to the run log.
void WriteErrorReport(LPCSTR module, LPCSTR sourceFile, int line, LPCSTR description);
