#pragma once
// The one exception the file classes throw when a constructor cannot open its file.
#include "mfc/Exceptions.h"
#include "mfc/String.h"

namespace afx_detail {
[[noreturn]] inline void ThrowFile(int cause, LONG osError, const CString& name) {
  throw new CFileException(cause, osError, name);
}
}  // namespace afx_detail
