#pragma once
// A text with a number: checked list rows, sector ranges of reports and jobs.
#include "mfc/Afx.h"

struct TextIntPair {
  CString text;
  int value = 0;
};
