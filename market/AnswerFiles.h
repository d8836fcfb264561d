#pragma once
// Files the servers push: where their bytes lie in an answer, where they are saved, and the
// refresh date the terminal keeps for each so that later requests ask only for newer data.
#include "mfc/Afx.h"

// The bytes of a whole-file answer (int32 length at 416, bytes from 420); null with a run-log
// line when the answer is shorter than its head or the length runs past what was received.
const BYTE* WholeFileBody(const BYTE* answer, int received, int& length);
// Writes the bytes to the settings folder under the name ("temp.txt" for an empty name); the
// path written, empty on failure.
CString SaveAnswerFile(const BYTE* bytes, int length, LPCSTR name);
// "LastUpdated" of the application profile, key the file name.
void SetLastUpdated(LPCSTR key, int value);
// The Shanghai market's trading date (YYYYMMDD), 0 before the market is known.
int GetShanghaiTradingDate();
// The part after the last separator of a path a server names.
CString LastPathPart(const CString& path);
