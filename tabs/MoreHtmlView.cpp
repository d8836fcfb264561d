/*
 * Lets CMoreHtmlView be created through its runtime class.
 */
#include "tabs/MoreHtmlView.h"

IMPLEMENT_DYNCREATE(CMoreHtmlView, CHtmlView)
