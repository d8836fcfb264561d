#pragma once
// Files the user keeps (settings, server lists, sectors) found damaged: each is named once a run in
// the run log with the reason, and said once on screen; the file itself stays on disk.
#include <cstddef>

#include "mfc/Afx.h"

// TRUE when bytes meant as ini text hold what no ini text has (NUL and other control bytes), as a
// torn write or a foreign file leaves; the reason in `why`.
BOOL IsDamagedIniText(const BYTE* data, size_t size, CString* why);

// The run-log line (once per file a run) and the words on screen; `keptAs` names the copy the
// damaged bytes were moved to when the file itself was set aside, `done` what the terminal does
// instead.
void ReportDamagedUserFile(LPCSTR path, LPCSTR why, LPCSTR keptAs = nullptr, LPCSTR done = nullptr);
// Forgets which files were reported and set aside, as a new process starts (for a start in the
// same process).
void ResetDamagedFileReports();
// Shows the words; bound by the shell (none: only the run log). Called on the UI thread.
extern void (*g_pfnTellDamagedFile)(const CString& text);
// While the program's window is not up yet, words would go to a window it then covers: the start
// holds them (TRUE) and, once the window shows (FALSE), says every file that waited in one text.
void HoldDamagedFileWords(BOOL hold);

// TRUE when a whole ini file does not parse: empty (a write cut to nothing), bytes no ini text has,
// bytes that are no GBK text (0x80, 0xFF, a lead byte without its second byte), or a line cut short
// (a section name without its closing bracket, a line that is neither a section, a key with its
// "=", a comment nor blank, as the last line of a cut file is). Hand-edited files pass.
BOOL IsDamagedIniFile(const BYTE* data, size_t size, CString* why);

// Moves a damaged file the user keeps aside whole, beside it under a name of its own
// ("<name>.damaged", "<name>.damaged2", … when an older one is there), so that no later write of
// the terminal reaches its bytes, and reports it with `done`, what the terminal does instead
// ("改用默认设置" when none is given). TRUE when it was set aside.
BOOL SetAsideDamagedFile(LPCSTR path, LPCSTR why, LPCSTR done = nullptr);
// For a file read in part (its whole records taken, each damaged one left at its defaults) and
// written anew later: a copy of the damaged bytes is kept beside it under a name of its own, and
// reported with `done`, what the terminal does with the damaged part. TRUE when the copy was made.
BOOL CopyAsideDamagedFile(LPCSTR path, LPCSTR why, LPCSTR done);
// The name the damaged bytes of `path` were set aside (or copied) under in this run; empty when
// they were not.
CString GetSetAsideCopy(LPCSTR path);
// Checks an ini file the user keeps and sets it aside when damaged; TRUE when it was.
BOOL SetAsideDamagedIniFile(LPCSTR path, LPCSTR done = nullptr);

// The ini files a start reads ("Communication.ini", "Merowlind.ini", every ini file of the
// settings folder, "页面设置.cfg", "ColProperty.cfg", the sector definitions "block.def" and
// "UsrDefblock.def"): a damaged one is set aside and reported, so
// the start reads the documented fallback (the defaults, the site record of
// "Communication_Default.ini"). The number set aside.
int SetAsideDamagedSettings();
// A check of a file a library above this one keeps in its own format, run by every
// SetAsideDamagedSettings after the ini files (added once however often it is given).
void AddDamagedFileCheck(BOOL (*check)());

// Data files (day, minute, tick, finance: the market's data, not the user's) that a reader refused
// as damaged are noted by the store; a page showing the stock whose file it is asks for them and
// says so in words.
void NoteRefusedDataFile(LPCSTR path);
// A refused data file of the stock (the file's name without its extension is its code, and it lies
// in its market's data folder), or empty.
CString FindRefusedDataFile(WORD marketType, LPCSTR code);
// The data folder of a market; bound by the store (none: the code alone names the file).
extern CString (*g_pfnMarketDataFolder)(WORD marketType);
