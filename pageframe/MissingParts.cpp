// The run-log line of a role default that stands for a part of the terminal not built yet.
#include <mutex>
#include <set>
#include <string>

#include "foundation/RunLog.h"
#include "pageframe/HostRoles.h"

void NoteMissingPart(const char* what) {
  static std::mutex guard;
  static std::set<std::string> noted;
  std::lock_guard<std::mutex> lock(guard);
  if (!what || !noted.insert(what).second) return;
  CString line;
  line.Format("%s: 该功能所在的部分尚未建成，未执行", what);
  WriteRunLog(line);
}
