/*
 * Loads the optional companion libraries at run time and calls their exports by position. Each
 * subclass hands its export names to CCompanionDll, Load looks them up in that order, and the
 * wrappers cast the entry to its signature before calling it. An absent library or export leaves a
 * null entry, which the wrappers turn into 0, null or no call. Some wrappers load on demand; the
 * others need an earlier Load.
 */
#include "app/CompanionDlls.h"

#include "app/CorvanexApp.h"
#include "market/CommSiteSettings.h"

// Null until the start-up objects are built, and tested for null before StartTerminal uses it.
CRuziZevDll* g_pRuziZevDll = nullptr;

// The entry table gets its full size here, so every position reads as null before the first Load.
CCompanionDll::CCompanionDll(LPCSTR fileName, std::initializer_list<LPCSTR> exports)
    : m_strFile(fileName), m_names(exports), m_entries(exports.size(), nullptr) {}

CCompanionDll::~CCompanionDll() { Unload(); }

BOOL CCompanionDll::Load() {
  if (m_hModule) return TRUE;
  m_hModule = ::LoadLibrary(m_strFile);
  if (!m_hModule) return FALSE;
  // TRUE means only that the file was loaded. A missing export leaves a null entry, which callers
  // must test for themselves.
  for (size_t i = 0; i < m_names.size(); ++i) m_entries[i] = ::GetProcAddress(m_hModule, m_names[i]);
  return TRUE;
}

void CCompanionDll::Unload() {
  if (m_hModule) ::FreeLibrary(m_hModule);
  m_hModule = nullptr;
  // The addresses point into the freed module and must not outlive it. Calling this twice does no
  // harm.
  std::fill(m_entries.begin(), m_entries.end(), nullptr);
}

// ---- formula library

namespace {
// These values index the name list in the constructor below, so both must keep the same order.
enum { kCloseCompile, kOpenExpress, kOpenCompile, kOnMessage, kShowExpression, kFindExpression, kSetControlColor };
}

CRuziZevDll::CRuziZevDll()
    : CCompanionDll("RuziZev.dll", {"TevCloseCompile", "TevOpenExpress", "TevOpenCompile", "TevOnMessage",
                                    "QvShowExpression", "QvFindExpression", "SetControlColor"}) {}

CRuziZevDll::~CRuziZevDll() = default;

HWND CRuziZevDll::OpenExpress(int mode, void* parameters) {
  if (!Entry(kOpenExpress)) Load();
  auto fn = (HWND (*)(int, void*))Entry(kOpenExpress);
  HWND opened = fn ? fn(mode, parameters) : nullptr;
  // Only mode 5 opens the quick input window; a failed attempt keeps the handle from before.
  if (mode == 5 && opened) m_hQuickInput = opened;
  return opened;
}

HWND CRuziZevDll::GetQuickInputWindow() const {
  // The window can be destroyed without notice here, so the stored handle is checked at each use.
  return m_hQuickInput && ::IsWindow(m_hQuickInput) ? m_hQuickInput : nullptr;
}

void CRuziZevDll::HideQuickInput() {
  if (HWND window = GetQuickInputWindow(); window && ::IsWindowVisible(window)) ::ShowWindow(window, SW_HIDE);
}

// Does not load the library itself; StartTerminal calls Load first.
int CRuziZevDll::OpenCompile(HWND window, int a, int b) {
  auto fn = (int (*)(HWND, int, int))Entry(kOpenCompile);
  return fn ? fn(window, a, b) : 0;
}

int CRuziZevDll::OnMessage(UINT message, int code, void* record) {
  auto fn = (int (*)(UINT, int, void*))Entry(kOnMessage);
  return fn ? fn(message, code, record) : 0;
}

void CRuziZevDll::SetControlColor(COLORREF color, void* colorTable) {
  if (auto fn = (void (*)(COLORREF, void*))Entry(kSetControlColor)) fn(color, colorTable);
}

int CRuziZevDll::FindExpression(LPCSTR name) {
  auto fn = (int (*)(LPCSTR))Entry(kFindExpression);
  return fn ? fn(name) : 0;
}

void CRuziZevDll::CloseCompile() {
  if (auto fn = (void (*)(int))Entry(kCloseCompile)) fn(0);
}

// ---- download engine

CDownloadDll::CDownloadDll() : CCompanionDll("Download.dll", {"TevStart", "TevEnd", "OperatorA", "TevSetOption"}) {}

int CDownloadDll::Start(void* parameters) {
  // The numbers 0 to 3 in these wrappers are positions in the constructor's name list.
  auto fn = (int (*)(void*))Entry(0);
  return fn ? fn(parameters) : 0;
}
int CDownloadDll::End(void* parameters) {
  auto fn = (int (*)(void*))Entry(1);
  return fn ? fn(parameters) : 0;
}
int CDownloadDll::Operator(void* operation) {
  auto fn = (int (*)(void*))Entry(2);
  return fn ? fn(operation) : 0;
}
int CDownloadDll::SetOption(int option, void* value) {
  auto fn = (int (*)(int, void*))Entry(3);
  return fn ? fn(option, value) : 0;
}

// ---- chat plug-in

namespace {
enum { kRegisterDialog, kAutoLoggin, kUnRegister, kChannalRoom };
constexpr char kChatFile[] = "zuduv.dll";
}  // namespace

CChatDll::CChatDll() : CCompanionDll(kChatFile, {"HwRegisterDialog", "HwAutoLoggin", "HwUnRegister", "HwChannalRoom"}) {}

CChatDll::~CChatDll() {
  // This runs before the base destructor frees the library, while the function can still be
  // called.
  if (auto fn = (void (*)())Entry(kUnRegister)) fn();
}

BOOL CChatDll::LoadChat() {
  if (!Load()) {
    m_strError = CString("装载失败,文件") + kChatFile + "不存在或者已损坏!   ";
    return FALSE;
  }
  // Start can do without the dialog and the room, so only these two exports are required.
  // Unloading on failure makes the next attempt read the file afresh.
  if (!Entry(kAutoLoggin) || !Entry(kUnRegister)) {
    m_strError = CString("加载接口函数失败,可能使用了不匹配版本的") + kChatFile + "文件!   ";
    Unload();
    return FALSE;
  }
  return TRUE;
}

BOOL CChatDll::Start() {
  if (!IsLoaded()) return FALSE;
  try {
    CCommSiteSettings* settings = GetAppCommSettings();
    KeyListLogin login;
    if (settings) settings->ReadServerLogin("行情站点信息", login, -1);
    auto registerDialog = (void (*)())Entry(kRegisterDialog);
    // A stored user and password log in directly. Without the dialog export the login is called
    // even if they are empty, as no other way is left.
    if (!registerDialog || (!login.strUser.IsEmpty() && !login.strPassword.IsEmpty())) {
      KeyListProxy proxy;
      const int useProxy = settings ? settings->ReadProxy("行情站点信息", proxy) : 0;
      // No proxy gives 0, type 0 gives 1, type 1 gives 3, and other types give 2.
      const int kind = !useProxy ? 0 : proxy.nType == 0 ? 1 : proxy.nType == 1 ? 3 : 2;
      CString port;
      port.Format("%d", proxy.nPort);
      auto logIn = (void (*)(LPCSTR, LPCSTR, int, LPCSTR, LPCSTR, LPCSTR, LPCSTR))Entry(kAutoLoggin);
      logIn(login.strUser, login.strPassword, kind, proxy.strAddress, port, proxy.strUser, proxy.strPassword);
    } else {
      registerDialog();
    }
    if (auto room = (void (*)(int))Entry(kChannalRoom)) room(1);
    return TRUE;
  } catch (...) {
    m_strError = CString("运行聊天精灵时出现无法预知的错误,请检查文件") + kChatFile + "的完整性!   ";
    // Clearing the entries also keeps the destructor from calling the unregister function after
    // this failure.
    Unload();
    return FALSE;
  }
}

// ---- trading window, resource library

CTradeDll::CTradeDll() : CCompanionDll("ravu.dll", {"CreateJyWindow"}) {}

HWND CTradeDll::CreateTradeWindow(HWND parent, int value) {
  // The result can be ignored because a failed load leaves the entry null, and null is returned.
  Load();
  auto fn = (HWND (*)(HWND, int))Entry(0);
  return fn ? fn(parent, value) : nullptr;
}

CResourceDll::CResourceDll() : CCompanionDll("ResourceDll.dll", {"TevGetFile", "TevLoad"}) {}

void CResourceDll::Prepare(LPCSTR programFolder) {
  if (!Load()) return;
  if (auto fn = (int (*)(LPCSTR, int))Entry(1)) fn(programFolder, 0);
}
