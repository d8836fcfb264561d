#pragma once
// 预约功能申请: the broker's reservable services in a tree, the chosen one's description, and the
// user's telephone and e-mail; 我要预约 sends the reservation to the broker's service and shows
// its answer.
#include "info/service/AnswerTable.h"
#include "uikit/TevBaseDialog.h"

enum : UINT { IDD_RESERVATION = 10290 };
enum : int {
  IDC_RESERVATION_TREE = 10305,
  IDC_RESERVATION_TITLE = 10436,
  IDC_RESERVATION_TEXT = 10437,
  IDC_RESERVATION_TEL = 10438,
  IDC_RESERVATION_NAME = 10439,
  IDC_RESERVATION_MAIL = 10440,
  IDC_RESERVATION_HELP = 10444,
  IDC_RESERVATION_REFRESH = 10445,
  IDC_RESERVATION_GROUP = 10446,
};

class CDlgVRZiXunInfo : public CTevBaseDialog {
 public:
  explicit CDlgVRZiXunInfo(CWnd* parent = nullptr);
  ~CDlgVRZiXunInfo() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // The service to select once the list is there (a page link's number, or a name).
  void SetPreselect(int number, const CString& name) {
    m_nPreselect = number;
    m_strPreselect = name;
  }
  void SetMode(int mode) { m_nMode = mode; }
  void Refresh();
  // The checks of the contact fields.
  static BOOL IsValidTelephone(const CString& text);
  static BOOL IsValidMail(const CString& text);

  CTreeCtrl& Tree() { return m_tree; }
  const CString& LastMessage() const { return m_lastMessage; }
  int Sent() const { return m_nSent; }

 protected:
  LRESULT OnCommData(WPARAM, LPARAM lParam);
  LRESULT OnShowMessage(WPARAM wParam, LPARAM lParam);
  void OnRefresh();
  void OnSelChanged(NMHDR*, LRESULT* result);
  void OnTreeClick(NMHDR*, LRESULT* result);
  void OnTreeNothing(NMHDR*, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  struct MessageRecord {
    HWND window;
    CString text, caption;
    UINT flags;
  };
  void ShowMessage(const CString& text, BOOL post = FALSE);
  BOOL Send(const CString& text, WORD function);
  void RebuildList();
  void Refuse(int control, LPCSTR text);

  CTreeCtrl m_tree;
  ReservationTable m_list;
  ReservationResultTable m_result;
  int m_nMode = 2;
  MessageRecord m_message{};
  CMap<int, int, CString, LPCSTR> m_descriptions;
  int m_nPreselect = -1;
  CString m_strPreselect;
  CString m_lastMessage;
  int m_nSent = 0;
};
