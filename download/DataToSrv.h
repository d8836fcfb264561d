#pragma once
// "需分发数据的服务器列表": target servers, each with a connection of its own, to which every
// answer the download dialog receives from its source server is forwarded (packet 0x0406); the
// targets' replies are shown per row. The operator's send password travels on the wire only: the
// list never shows it.
#include <memory>
#include <vector>

#include "market/Packets.h"
#include "mfc/Afx.h"
#include "mfc/ListCtrl.h"
#include "uikit/TevBaseDialog.h"

class CCommDataManager;
class CCommLink;
struct CommNotice;

enum : UINT {
  IDD_DATA_TO_SRV = 30861,
  IDC_TARGET_LIST = 10381,
  IDC_TARGET_CONNECT_ALL = 10377,
  IDC_TARGET_ADD = 10378,
  IDC_TARGET_DELETE = 10379,
  IDC_TARGET_DELETE_ALL = 10380,
  IDC_TARGET_DISCONNECT_ALL = 10382,
  IDC_TARGET_CHANGE_PASSWORD = 10383,
  IDC_TARGET_CONNECT = 10384,
  IDC_TARGET_DISCONNECT = 10385,
  IDC_TARGET_LOAD = 10386,
  IDC_TARGET_SAVE = 10387,
  IDC_TARGET_EDIT = 1011,
};
constexpr WORD PACKET_FORWARDED_ANSWER = 0x0406;
constexpr WORD PACKET_PROCESS_LIST = 0x0C03;
constexpr int MAX_FORWARD_TARGETS = 64;

// The packet that carries an answer to a target: 28 + n bytes.
std::vector<BYTE> BuildForwardPacket(int password, WORD operation, const BYTE* answer, int length);
// A target's process list answer (0x0C03) as lines "value\ttext\r\n"; FALSE when the counts and
// lengths do not fit the received bytes.
BOOL FormatProcessList(const BYTE* answer, int received, CString& text);

class CDataToSrv : public CTevBaseDialog {
  DECLARE_DYNAMIC(CDataToSrv)
 public:
  // Creates the window and shows it; the owner's slot is cleared when the window goes.
  CDataToSrv(CWnd* owner, CDataToSrv** ownerSlot, UINT templateId);
  ~CDataToSrv() override;

  void SetSourceServer(const ProxyEntry* source) { m_pSource = source; }
  void SetAllowNoSource(BOOL allow) { m_bAllowNoSource = allow; }
  // Forwards a complete answer to every connected target; the sum of the send results.
  int ForwardAnswer(const CommNotice* notice, const WORD* operation);
  int CountConnected();
  // Replaces the targets by the data-server class's servers of a configuration file; their
  // number, -1 for an empty name.
  int LoadTargets(const CString& file);
  // A target of that address and port; 0 when one is listed already.
  int AddTarget(const ProxyEntry& entry, const ServerRecord* record);
  int GetTargetCount() const { return (int)m_targets.size(); }
  int GetTargetPassword(int index) const;
  CString GetRowText(int row, int column);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;

  void OnConnectAll();
  void OnDisconnectAll();
  void OnConnect();
  void OnDisconnect();
  void OnAdd();
  void OnDelete();
  void OnDeleteAll();
  void OnChangePassword();
  void OnSaveConfig();
  void OnLoadConfig();
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);

 protected:
  DECLARE_MESSAGE_MAP()
  struct Target {
    int password = 0;
    std::unique_ptr<CCommDataManager> manager;
    ProxyEntry entry{};
    ServerRecord record{};
    Target();
    ~Target();
  };
  // The server the operator picks for a new target (the transport's settings); FALSE when none.
  virtual BOOL PickTargetServer(ProxyEntry* entry);
  // The password the operator types for a target; FALSE when cancelled.
  virtual BOOL AskPassword(const CString& caption, int* password);
  virtual int Ask(LPCSTR text, LPCSTR caption, UINT type);
  virtual CString ChooseConfigFile();

  int SendToTarget(int index, const BYTE* answer, int length, WORD operation);
  int SendToAllTargets(const BYTE* answer, int length, WORD operation);
  void DeleteTargets();
  void RemoveTarget(int index);
  int FindTargetByLink(int handle);
  CCommLink* FindLinkByHandle(int handle);
  BOOL IsTargetConnected(int index);
  CCommLink* TargetLink(int index);
  void ConnectTarget(int index);
  void DisconnectTarget(int index);
  void ShowFillInText(int index, const CString& text);
  void OnTargetAnswer(const BYTE* answer, int length, int index);
  void SetRowStatus(int index, const CString& text);
  int SelectedRow();
  std::unique_ptr<Target> MakeTarget();

  CListCtrl m_list;
  std::vector<std::unique_ptr<Target>> m_targets;
  const ProxyEntry* m_pSource = nullptr;
  BOOL m_bAllowNoSource = FALSE;
  CString m_strConfigFile;
  CDataToSrv** m_ppOwner;
};
