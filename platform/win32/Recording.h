#pragma once
// Hooks the drawing calls use to report to recorders.
#include "win32/GdiObjects.h"
#include "win32/RecordingDC.h"

namespace platform {

bool RecordingActive();
void RecordCall(DrawCall&& call);
// A call of `kind` with the DC's colours and font filled in.
DrawCall CallFrom(gdi::DC* dc, DrawKind kind);
void RecordBlit(gdi::DC* dc, HDC src, const RECT& deviceRect, DWORD rop);
void RecordShape(gdi::DC* dc, DrawKind kind, const RECT& deviceRect, std::vector<POINT> pts = {});

}  // namespace platform
