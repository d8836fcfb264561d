#include "PagesFixture.h"

IMPLEMENT_DYNCREATE(CTestPageFrame, CFrameWnd)
