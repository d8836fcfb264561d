#pragma once
// The saved arrangement of a frame's bars and the frame's placement: the first block of the
// UI-state file "Merow.UIstate". It is user data: reading refuses a state that does not add up
// (the archive exception, with a run-log entry) before anything of the frame is changed by it.
#include <memory>
#include <vector>

#include "mfc/Afx.h"

class CFrameWnd;

#pragma pack(push, 1)
// Where a toolbar sits in its row; zero for plain bars.
struct DockPositionRecord {
  DWORD m_nOrderWeight = 0;
  RECT m_rc{};
  SIZE m_size{};
  INT32 m_nFlags = 1;
};
static_assert(sizeof(DockPositionRecord) == 32, "DockPositionRecord is 32 bytes");

// Sizes and floating place of a toolbar-like, floating or outer-ring bar.
struct CUiBarDockExtra {
  INT32 m_nBarID = 59423;
  POINT m_ptFloatPos{0, 0};
  SIZE m_sizeDockedHorz{200, 200};
  SIZE m_sizeDockedVert{200, 200};
  SIZE m_sizeFloated{200, 200};
  DockPositionRecord m_dockPos;
  BYTE m_bFloating = 0;  // bit 0
};
static_assert(sizeof(CUiBarDockExtra) == 69, "CUiBarDockExtra is 69 bytes");
#pragma pack(pop)

// What the class library knows of one bar: our stand-in for its dock state record.
struct CUiBarInfo {
  enum : BYTE { kVisible = 1, kFloating = 2, kHorz = 4, kDocking = 8 };
  UINT m_nBarID = 0;
  BYTE m_nFlags = 0;
  POINT m_pointPos{0, 0};
  INT32 m_nMRUWidth = 32767;
  UINT m_uMRUDockID = 0;
  RECT m_rectMRUDockPos{};
  DWORD m_dwMRUFloatStyle = 0;
  POINT m_ptMRUFloatPos{0, 0};
  std::vector<UINT> m_arrBarID;  // a dock bar's bars, rows ended by 0
};

// One bar of a resizable arrangement, and for a container the bars inside it.
class CUiBarStateRecord {
public:
  enum : DWORD {
    kPlainBar = 0x01,
    kContainer = 0x02,
    kShown = 0x10,
    kOwnFloatingFrame = 0x20,
    kNewRow = 0x40,
    kInContainer = 0x80,
  };
  virtual ~CUiBarStateRecord() = default;
  // The depth is the record's level below the top; deeper trees than containers make are refused.
  virtual void Serialize(CArchive& ar, int nDepth = 0);

  INT32 m_nBarID = 59423;
  INT32 m_nDockBarID = 59423;
  INT32 m_nRing = 0;
  INT32 m_nMRUWidth = 50;
  DWORD m_dwStyle = 0;
  DWORD m_dwFlags = 0;
  DWORD m_dwMRUFloatStyle = 0;
  DWORD m_dwFrameStyle = WS_CHILD;
  INT32 m_nRowExtentMemo = 0;
  POINT m_ptFloatPos{0, 0};
  POINT m_ptMRUFloatPos{0, 0};
  RECT m_rcMRUDockPos{};
  RECT m_rcFrame{0, 0, 200, 200};
  RECT m_rcBar{0, 0, 200, 200};
  SIZE m_sizeDockedHorz{200, 200};
  SIZE m_sizeDockedVert{300, 300};
  SIZE m_sizeFloated{200, 200};
  std::vector<std::unique_ptr<CUiBarStateRecord>> m_arrChildren;
  CWnd* m_pBar = nullptr;  // the live bar restored from this record
};

class CUiControlBarState {
public:
  explicit CUiControlBarState(CFrameWnd* pFrame = nullptr);
  void Clear();
  // Writes the state, or reads it whole and checks it; a damaged state raises the archive
  // exception and leaves this object empty.
  void Serialize(CArchive& ar);
  // Why a read state cannot be applied, or null when it adds up.
  const char* FindFault() const;

  CFrameWnd* m_pFrame;
  WINDOWPLACEMENT m_wp{};
  std::vector<CUiBarInfo> m_dockState;
  std::vector<CUiBarDockExtra> m_arrExtras;
  std::vector<std::unique_ptr<CUiBarStateRecord>> m_arrRecords;
};

// The framework's own bars: sizes, floating places and row records of every bar, and the bars of
// inner rings and containers as record trees (collected at save, put back at load); the outer dock
// bars' saved order of bars and rows.
void CollectFrameworkBars(CFrameWnd* pFrame, CUiControlBarState& state);
void RestoreFrameworkBars(CFrameWnd* pFrame, CUiControlBarState& state);
void RestoreOuterDockOrder(CFrameWnd* pFrame, const CUiBarInfo& info);

// Saves (storing archive) or restores (loading archive) the bars of the frame and its placement;
// the placement is applied, and copied to pPlacement, only when pPlacement is given. A damaged
// state is logged and raised as the archive exception before the bars are touched.
bool ProfileBarStateSerialize(CArchive& ar, CFrameWnd* pFrame, WINDOWPLACEMENT* pPlacement);

// The same state kept in the registry, in the "ControlBar" part of the frame's command profile.
// Load returns false, with the frame's placement re-applied and the bars left as they are, when the
// window, its profile or the stored data are missing or the data are damaged.
bool ProfileBarStateLoad(CFrameWnd* pFrame, LPCSTR lpszCompany, LPCSTR lpszProduct, LPCSTR lpszProfile,
                         WINDOWPLACEMENT* pPlacement);
bool ProfileBarStateSave(CFrameWnd* pFrame, LPCSTR lpszCompany, LPCSTR lpszProduct, LPCSTR lpszProfile,
                         WINDOWPLACEMENT* pPlacement);
