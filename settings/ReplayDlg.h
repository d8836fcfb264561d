#pragma once
// "历史播放器：": replays the K-line figures of a page bar by bar (play and pause, steps of 1 and 10,
// the start and the end, a position slider and a jump to a date and time). Cancel ends the replay
// of every figure.
#include <vector>

#include "uikit/TevBaseDialog.h"

class CDrawTechKLine;
class CView;

enum : UINT {
  IDD_REPLAY = 120,
  IDC_REPLAY_POSITION = 1007,
  IDC_REPLAY_SPEED = 1008,
  IDC_REPLAY_SLIDER = 1009,
  IDC_REPLAY_DATE = 1011,
  IDC_REPLAY_TIME = 1012,
  IDC_REPLAY_JUMP = 1013,
  IDC_REPLAY_TOOLBAR = 125,
  ID_REPLAY_PLAY = 40053,
  ID_REPLAY_BACK_TEN = 40055,
  ID_REPLAY_FORWARD_TEN = 40056,
  ID_REPLAY_FORWARD_ONE = 40059,
  ID_REPLAY_TO_START = 40060,
  ID_REPLAY_TO_END = 40061,
  ID_REPLAY_BACK_ONE = 40062,
  ID_REPLAY_PAUSE = 40063,
};

class CReplayDlg : public CTevBaseDialog {
 public:
  // `pageView` is the data view of the page frame whose figures replay.
  CReplayDlg(CView* pageView, CWnd* parent = nullptr);
  ~CReplayDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;

  // Every figure moves by n bars; then the position and slider follow the first.
  void Step(int n);
  void TogglePlaying();
  // The milliseconds between two steps while playing: 60000 / speed, the speed at least 1.
  static UINT StepInterval(int speed);
  // Moves every figure to the bar of that moment; FALSE (nothing moved) when no figure has it.
  BOOL JumpTo(const SYSTEMTIME& moment);
  void Refresh();

  int m_nSpeed = 120;  // steps per minute
  std::vector<CDrawTechKLine*> m_targets;
  int m_bPlaying = 0;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnTimer(UINT_PTR id);
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  void CreateToolBar();
  void CollectTargets();
  void EndReplay();
  int ReadSpeed();

  CView* m_pPageView;
  CWnd m_toolBar;
};
