#include "win32/Faults.h"

#include <pthread.h>
#include <signal.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

int (*g_handler)(const FaultInfo&) = nullptr;
unsigned g_limitSeconds = 20;
pthread_t g_stackThread;
ULONG_PTR g_stackBase = 0;
int g_probe[2] = {-1, -1};  // a pipe: writing from an address tells whether it can be read
const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

DWORD CodeOf(int signal, int code) {
  switch (signal) {
    case SIGILL: return 0xC000001D;
    case SIGFPE:
      if (code == FPE_INTDIV) return 0xC0000094;
      if (code == FPE_INTOVF) return 0xC0000095;
      if (code == FPE_FLTDIV) return 0xC000008E;
      return 0xC0000090;
    default: return 0xC0000005;
  }
}

void OnFault(int signal, siginfo_t* info, void* uc) {
  FaultInfo fault{};
  fault.code = CodeOf(signal, info->si_code);
  fault.dataAddress = (ULONG_PTR)info->si_addr;
#if defined(__x86_64__)
  const greg_t* r = ((ucontext_t*)uc)->uc_mcontext.gregs;
  fault.ax = (ULONG_PTR)r[REG_RAX];
  fault.bx = (ULONG_PTR)r[REG_RBX];
  fault.cx = (ULONG_PTR)r[REG_RCX];
  fault.dx = (ULONG_PTR)r[REG_RDX];
  fault.si = (ULONG_PTR)r[REG_RSI];
  fault.di = (ULONG_PTR)r[REG_RDI];
  fault.bp = (ULONG_PTR)r[REG_RBP];
  fault.sp = (ULONG_PTR)r[REG_RSP];
  fault.ip = (ULONG_PTR)r[REG_RIP];
  fault.flags = (ULONG_PTR)r[REG_EFL];
  fault.cs = (DWORD)(r[REG_CSGSFS] & 0xFFFF);
  // Page-fault error code bit 1: the access was a write.
  fault.write = signal == SIGSEGV && (r[REG_ERR] & 2) != 0;
#else
  (void)uc;
#endif
  fault.address = fault.ip != 0 ? fault.ip : fault.dataAddress;
  if (signal != SIGSEGV && signal != SIGBUS) fault.dataAddress = 0;
  if (pthread_equal(pthread_self(), g_stackThread)) fault.stackBase = g_stackBase;
  // The handler writes its report with the C library, whose locks the faulting code may hold: a
  // report that cannot finish must not keep a dead program alive.
  ::signal(SIGALRM, SIG_DFL);
  sigset_t alarmOnly;
  sigemptyset(&alarmOnly);
  sigaddset(&alarmOnly, SIGALRM);
  pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
  alarm(g_limitSeconds);
  const int code = g_handler ? g_handler(fault) : 1;
  _exit(code);
}

}  // namespace

void SetFaultHandler(int (*handler)(const FaultInfo& fault), unsigned limitSeconds) {
  g_handler = handler;
  g_limitSeconds = limitSeconds > 0 ? limitSeconds : 1;
  if (handler == nullptr) {
    for (int s : kSignals) ::signal(s, SIG_DFL);
    return;
  }
  if (g_probe[0] < 0 && pipe(g_probe) != 0) g_probe[0] = g_probe[1] = -1;
  // A stack of its own, so a stack overflow can still be reported.
  static char* altStack = nullptr;
  const size_t altSize = 64 * 1024;
  if (altStack == nullptr) altStack = (char*)std::malloc(altSize);
  if (altStack != nullptr) {
    stack_t st{};
    st.ss_sp = altStack;
    st.ss_size = altSize;
    sigaltstack(&st, nullptr);
  }
  g_stackThread = pthread_self();
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &low, &size) == 0) g_stackBase = (ULONG_PTR)low + size;
    pthread_attr_destroy(&attr);
  }
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaction(s, &action, nullptr);
}

BOOL IsReadableAddress(ULONG_PTR address) {
  if (address == 0 || g_probe[1] < 0) return FALSE;
  // The kernel reads the byte for the pipe; an unreadable one fails with EFAULT, no fault.
  char byte;
  const ssize_t n = write(g_probe[1], (const void*)address, 1);
  if (n != 1) return FALSE;
  (void)!read(g_probe[0], &byte, 1);
  return TRUE;
}

size_t ReadOwnMemory(ULONG_PTR address, void* out, size_t size) {
  if (address == 0 || out == nullptr || size == 0) return 0;
  iovec local{out, size};
  iovec remote{(void*)address, size};
  const ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
  return n > 0 ? (size_t)n : 0;
}

}  // namespace platform
