// Hooks: per-thread and process-wide chains, newest first; unhooking inside a hook is safe.
#include <algorithm>
#include <memory>

#include "win32/ErrorApi.h"
#include "win32/user/UserState.h"

namespace platform::user {
namespace {

struct Hook {
  HHOOK handle;
  int id;
  HOOKPROC proc;
  DWORD threadId;  // 0: every thread
  bool removed = false;
};

struct HookTable {
  std::mutex mutex;
  std::vector<std::shared_ptr<Hook>> hooks;  // newest first
  DWORD next = 0x00020001;
};

HookTable& Hooks() {
  static HookTable* t = new HookTable;
  return *t;
}

// The chain a thread sees for one kind, as a snapshot so hooks may unhook while it runs.
std::vector<std::shared_ptr<Hook>> Chain(int id) {
  DWORD me = ThisThreadId();
  std::lock_guard<std::mutex> lock(Hooks().mutex);
  std::vector<std::shared_ptr<Hook>> out;
  for (auto& h : Hooks().hooks)
    if (h->id == id && !h->removed && (h->threadId == 0 || h->threadId == me)) out.push_back(h);
  return out;
}

struct Running {
  int id;
  std::vector<std::shared_ptr<Hook>> chain;
  size_t pos;
};
// Windows destroyed late in a thread's exit still run their hooks after the thread's running
// chains are gone; t_runningGone (trivially destructible) tells CallHooks to run without them.
thread_local bool t_runningGone = false;
struct RunningStack {
  std::vector<Running> v;
  ~RunningStack() { t_runningGone = true; }
};
thread_local RunningStack t_runningStack;
thread_local std::vector<Running>& t_running = t_runningStack.v;

LRESULT RunFrom(Running& run, int code, WPARAM wParam, LPARAM lParam) {
  while (run.pos < run.chain.size()) {
    auto h = run.chain[run.pos++];
    if (h->removed) continue;
    return h->proc(code, wParam, lParam);
  }
  return 0;
}

}  // namespace

bool HasHooks(int idHook) {
  std::lock_guard<std::mutex> lock(Hooks().mutex);
  for (auto& h : Hooks().hooks)
    if (h->id == idHook && !h->removed) return true;
  return false;
}

LRESULT CallHooks(int idHook, int code, WPARAM wParam, LPARAM lParam) {
  auto chain = Chain(idHook);
  if (chain.empty()) return 0;
  if (t_runningGone) {
    Running alone{idHook, std::move(chain), 0};
    return RunFrom(alone, code, wParam, lParam);
  }
  t_running.push_back(Running{idHook, std::move(chain), 0});
  LRESULT r = RunFrom(t_running.back(), code, wParam, lParam);
  t_running.pop_back();
  return r;
}

}  // namespace platform::user

using namespace platform::user;

HHOOK SetWindowsHookEx(int idHook, HOOKPROC fn, HINSTANCE, DWORD threadId) {
  if (!fn || idHook < WH_MSGFILTER || idHook > WH_MOUSE_LL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto h = std::make_shared<Hook>();
  h->id = idHook;
  h->proc = fn;
  h->threadId = threadId;
  std::lock_guard<std::mutex> lock(Hooks().mutex);
  h->handle = ValueToHandle<HHOOK>(Hooks().next);
  Hooks().next += 2;
  Hooks().hooks.insert(Hooks().hooks.begin(), h);
  return h->handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  std::lock_guard<std::mutex> lock(Hooks().mutex);
  auto& v = Hooks().hooks;
  auto it = std::find_if(v.begin(), v.end(), [&](auto& h) { return h->handle == hook; });
  if (it == v.end()) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  (*it)->removed = true;
  v.erase(it);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  // Continue the chain this thread is running, past the hook that called us.
  if (t_runningGone) return 0;
  for (auto it = t_running.rbegin(); it != t_running.rend(); ++it) {
    auto& chain = it->chain;
    bool mine = it->pos > 0 && it->pos <= chain.size() && chain[it->pos - 1]->handle == hook;
    if (mine || !hook) return RunFrom(*it, code, wParam, lParam);
  }
  return 0;
}

BOOL CallMsgFilter(LPMSG msg, int code) {
  if (CallHooks(WH_SYSMSGFILTER, code, 0, (LPARAM)msg)) return TRUE;
  return CallHooks(WH_MSGFILTER, code, 0, (LPARAM)msg) != 0;
}
