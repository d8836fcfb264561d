#pragma once
// A fault of the program (a bad memory access, an illegal instruction, an arithmetic fault) goes to
// one handler running on a stack of its own, as the system's unhandled-exception filter would:
// with the Windows exception code, the faulting instruction and the registers. When the handler
// returns, the process ends with its result as the exit code.
#include "win32/Windows.h"

namespace platform {

struct FaultInfo {
  DWORD code;               // 0xC0000005 access violation, 0xC000001D illegal instruction, ...
  ULONG_PTR address;        // the faulting instruction
  BOOL write;               // an access violation: a write (else a read)
  ULONG_PTR dataAddress;    // an access violation: the address touched
  ULONG_PTR ax, bx, cx, dx, si, di, bp, sp, ip, flags;
  DWORD cs, ss;
  ULONG_PTR stackBase;      // the top of the faulting thread's stack; 0 when unknown
};

// Installs the handler for the faults of every thread (nullptr: the system's default, which ends
// the process). The thread that installs it gets the stack of its own for the handler. A handler
// still running `limitSeconds` after the fault (stuck on a lock the faulting code held) is cut
// short: the process ends by SIGALRM rather than outliving its fault.
void SetFaultHandler(int (*handler)(const FaultInfo& fault), unsigned limitSeconds = 20);

// Whether the byte at the address can be read without a fault; safe inside the handler.
BOOL IsReadableAddress(ULONG_PTR address);
// Copies the process's own memory as the system sees it (no fault, no sanitizer check of the
// source); the bytes copied, 0 when the range cannot be read.
size_t ReadOwnMemory(ULONG_PTR address, void* out, size_t size);

}  // namespace platform
