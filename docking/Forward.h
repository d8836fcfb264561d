#pragma once
// The types of the docking framework, declared for headers that only name them.

class CUiCommandItem;
class CUiCommandProfile;
class CUiCommandIcon;
class CUiControlBar;
class CUiDynControlBar;
class CUiToolControlBar;
class CUiMenuControlBar;
class CUiDockDynBar;
class CUiMiniDockFrameWnd;
class CUiBarDragState;
class CUiBarNcAreaButton;
class CUiComboBox;
class CUiPopupBaseWnd;
class CUiPopupMenuWnd;

struct DockPositionRecord;
