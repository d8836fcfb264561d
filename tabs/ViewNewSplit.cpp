/*
 * Makes the page creatable by runtime class and routes WM_SIZE to its empty handler.
 */
#include "tabs/ViewNewSplit.h"

IMPLEMENT_DYNCREATE(CViewNewSplit, CViewCutPage)

BEGIN_MESSAGE_MAP(CViewNewSplit, CViewCutPage)
  ON_WM_SIZE()
END_MESSAGE_MAP()
