#pragma once
// CHotKeyCtrl and CDateTimeCtrl: the hot-key control and the date-time picker as calls.
#include "mfc/Wnd.h"
