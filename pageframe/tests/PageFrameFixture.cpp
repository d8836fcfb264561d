/*
 * Binds the registered comm-data message to OnCommData in the test view, main frame and listener,
 * and makes the first two creatable by runtime class.
 */
#include "PageFrameFixture.h"

IMPLEMENT_DYNCREATE(CTestPageView, CView)
BEGIN_MESSAGE_MAP(CTestPageView, CView)
  ON_REGISTERED_MESSAGE(PageFrameMessages::commData, OnCommData)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CTestMainFrame, CMDIFrameWnd)
BEGIN_MESSAGE_MAP(CTestMainFrame, CMDIFrameWnd)
  ON_REGISTERED_MESSAGE(PageFrameMessages::commData, OnCommData)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CListener, CWnd)
  ON_REGISTERED_MESSAGE(PageFrameMessages::commData, OnCommData)
END_MESSAGE_MAP()
