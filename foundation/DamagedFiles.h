#pragma once
// Files the user keeps (settings, server lists, sectors) found damaged: each is named once a run in
// the run log with the reason, and said once on screen; the file itself stays on disk.
#include <cstddef>

#include "mfc/Afx.h"

// TRUE when bytes meant as ini text hold what no ini text has (NUL and other control bytes), as a
// torn write or a foreign file leaves; the reason in `why`.
BOOL IsDamagedIniText(const BYTE* data, size_t size, CString* why);

// The run-log line (once per file a run) and the words on screen; `keptAs` names the copy the
// damaged bytes were moved to when the file itself was set aside.
void ReportDamagedUserFile(LPCSTR path, LPCSTR why, LPCSTR keptAs = nullptr);
// Shows the words; bound by the shell (none: only the run log). Called on the UI thread.
extern void (*g_pfnTellDamagedFile)(const CString& text);
// While the program's window is not up yet, words would go to a window it then covers: the start
// holds them (TRUE) and, once the window shows (FALSE), says every file that waited in one text.
void HoldDamagedFileWords(BOOL hold);

// The settings files a start reads ("Communication.ini", "Merowlind.ini"): a damaged one is renamed
// "<name>.damaged" beside it and reported, so the start reads the documented fallback (the
// defaults, the site record of "Communication_Default.ini"). The number set aside.
int SetAsideDamagedSettings();
