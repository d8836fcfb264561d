/*
 * Fills the Windows system description from Linux's page size and processor affinity, with fixed
 * x64 values for the rest.
 */
#include "win32/SystemInfo.h"

#include <sched.h>
#include <unistd.h>

void GetSystemInfo(LPSYSTEM_INFO info) {
  if (info == nullptr) return;
  *info = SYSTEM_INFO{};
  info->wProcessorArchitecture = 9;
  info->dwPageSize = (DWORD)sysconf(_SC_PAGESIZE);
  info->dwAllocationGranularity = 65536;
  info->lpMinimumApplicationAddress = (LPVOID)0x10000;
  info->lpMaximumApplicationAddress = (LPVOID)0x7FFFFFFEFFFFull;
  // The processors the process may run on (a narrowed affinity counts, as on Windows).
  cpu_set_t set;
  CPU_ZERO(&set);
  int count = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
  if (count <= 0) count = (int)sysconf(_SC_NPROCESSORS_ONLN);
  info->dwNumberOfProcessors = count > 0 ? (DWORD)count : 1;
  // Bit i stands for processor i: a process confined to processors 0 and 2 gets a count of 2 and a
  // mask of 5.
  for (int i = 0; i < (int)sizeof(DWORD_PTR) * 8 && i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &set)) info->dwActiveProcessorMask |= (DWORD_PTR)1 << i;
  info->dwProcessorType = 8664;
}
