#pragma once
// The three small files the data server sends for the user to read: the notice ("Notice.cfg",
// shown once per run), the information prompt (shown when its stamp is new and it names a web
// address) and the scrolling news (kept for the ticker).
#include "mfc/Afx.h"

struct CommNotice;

// The file step of storing an answer locally: TRUE when the answer is still to be stored.
BOOL HandleNoticeFileAnswer(const BYTE* answer, int length);
// The run starts afresh (tests).
void ResetNoticeFileState();
