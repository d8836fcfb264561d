#pragma once
// "预警列表": the one alarm list of the program. It owns the alarm engine, takes the real-time
// quote answers while the alarm runs, lists the hits and sounds the alarm for new ones. Closing
// it only hides it; it lives as long as the main window, so closing a page does not stop alarms.
#include "jobs/alarm/AlarmManager.h"
#include "uikit/TevBaseDialog.h"

enum : UINT {
  IDD_HQ_ALARM_LIST = 10064,
  IDC_ALARM_HIT_LIST = 10158,
  IDC_ALARM_CLEAR = 7,
  IDC_ALARM_SETTINGS = 10167,
  IDC_ALARM_NOTE = 10186,
};

class CDlgHQAlarmList : public CTevBaseDialog {
  DECLARE_DYNAMIC(CDlgHQAlarmList)
 public:
  // The engine loads the alarm file at that path (the program's own when none is given).
  explicit CDlgHQAlarmList(CWnd* parent, LPCSTR alarmFile = nullptr);
  ~CDlgHQAlarmList() override;

  BOOL OnInitDialog() override;
  void OnCancel() override;

  // Refills the list from the hits; with sound the rows new since the last refresh are marked
  // and the alarm sound starts.
  void ShowHits(BOOL sound);
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  void OnClear();

  CQvAlarmManager m_alarm;
  CListCtrl m_hitList;
  CImageList m_images;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnSettings();
  void OnHitDoubleClick(NMHDR* header, LRESULT* result);
  void OnShowWindow(BOOL show, UINT status);
  void OnSize(UINT type, int cx, int cy);

 private:
  void AddRow(const AlarmHit& hit, int image);
  // Each column as wide as its widest text (and never narrower than it starts): nothing is cut.
  void FitColumns();
  void Layout();
};

// The sound of new hits: through the layer's audio when a device is there, silent when not.
void PlayAlarmSoundFile(LPCSTR path);
