/*
 * Drives one server connection through the transport, holding its parameters, handle and the login
 * data for the next connect. The constructor registers a slot for the handle and creates the
 * transport; Connect passes that slot on in the parameters, and most later calls name the
 * connection by the handle. Once Release has deleted the transport, the value-returning calls
 * answer 0 or -1.
 */
#include "market/CommLink.h"

#include "companions/RecvSend/LinkSlots.h"

BOOL g_bServerChanged = FALSE;

CCommLink::CCommLink()
    : m_nHandle(0), m_pTransport(nullptr), m_params{}, m_spare{}, m_nLoginLength(0), m_pLoginData(nullptr),
      m_nLoginValue(0), m_dwLoginSlot(0) {
  m_dwHandleSlot = companions::RegisterLinkSlot(&m_nHandle);
  m_pTransport = new CRecvSendDll;
}

CCommLink::~CCommLink() {
  Release();
  companions::ReleaseLinkSlot(m_dwHandleSlot);
}

int CCommLink::CommInit(LPCSTR iniPath) { return m_pTransport ? m_pTransport->CommInit(iniPath, &m_params) : 0; }

int CCommLink::Connect() {
  if (!m_pTransport) return 0;
  m_params.dwHandleSlot = m_dwHandleSlot;
  if (m_nLoginLength > 0 && m_pLoginData) {
    // One slot serves every connect made with the same buffer; SetLoginData zeroes it, so new data
    // gets its own.
    if (!m_dwLoginSlot) m_dwLoginSlot = companions::RegisterLinkSlot(m_pLoginData);
    m_params.wLoginLength = (WORD)m_nLoginLength;
    m_params.dwLoginData = m_dwLoginSlot;
  }
  return m_pTransport->Connect(&m_params);
}

int CCommLink::IsConnected() { return m_pTransport ? m_pTransport->IsConnect(m_nHandle) : 0; }

int CCommLink::Disconnect() {
  const int result = m_pTransport ? m_pTransport->Disconnect(m_nHandle) : 0;
  // Cleared whatever the transport answered, so SendData refuses at once and Release does not
  // disconnect again.
  m_nHandle = 0;
  return result;
}

int CCommLink::SendData(const void* buffer, int length) {
  if (!m_nHandle || !m_pTransport) return 0;
  return m_pTransport->SendData(m_nHandle, buffer, length);
}

int CCommLink::SendFile(int value) { return m_pTransport ? m_pTransport->SendFile(m_nHandle, value) : 0; }

int CCommLink::GetConnectStatus(int value) {
  return m_pTransport ? m_pTransport->GetConnectStatus(m_nHandle, value) : -1;
}

int CCommLink::SetCommOptions(int option, HWND window) {
  if (!m_pTransport) return 0;
  return m_pTransport->SetCommOptions(0, &m_params, window ? window : (HWND)(UINT_PTR)m_params.dwWindow, option,
                                      &m_params);
}

void CCommLink::SetLoginData(const void* bytes, int length, int value) {
  // The slot was registered for the buffer's address, so it goes before the buffer. The old buffer
  // is freed before the copy, so bytes must not point into it; length must fit a SHORT.
  if (m_dwLoginSlot) companions::ReleaseLinkSlot(m_dwLoginSlot);
  m_dwLoginSlot = 0;
  delete[] m_pLoginData;
  m_pLoginData = nullptr;
  m_nLoginLength = 0;
  m_params.wLoginLength = 0;
  m_params.dwLoginData = 0;
  if (bytes && length > 0) {
    m_pLoginData = new BYTE[length];
    memcpy(m_pLoginData, bytes, length);
    m_nLoginLength = (SHORT)length;
  }
  m_nLoginValue = value;
}

int CCommLink::GetLastError(int a, int b) { return m_pTransport ? m_pTransport->GetLastError(a, b) : 0; }

void CCommLink::SetControlColor(int a, int b) {
  if (m_pTransport) m_pTransport->SetControlColor(a, b);
}

void CCommLink::ReconnectTo(const ProxyEntry* entry) {
  if (m_nHandle) Disconnect();
  if (entry) {
    // An empty field keeps its earlier value: an entry with only an address changes the server but
    // leaves user, password and port.
    if (entry->szUserId[0]) memcpy(m_params.szUserId, entry->szUserId, 64);
    if (entry->szPassword[0]) memcpy(m_params.szPassword, entry->szPassword, 64);
    if (entry->szAddress[0]) memcpy(m_params.szAddress, entry->szAddress, 128);
    if (entry->wPort) m_params.wPort = entry->wPort;
  }
  g_bServerChanged = TRUE;
  m_params.wSaveMark = 100;
  Connect();
}

void CCommLink::Release() {
  SetLoginData(nullptr, 0, m_nLoginValue);
  if (m_pTransport) {
    if (m_nHandle) Disconnect();
    delete m_pTransport;
    m_pTransport = nullptr;
  }
}
