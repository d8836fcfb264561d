#pragma once
// Marks placed at a click: a text with its in-place editor, and up and down arrows. Both move
// only as a whole.
#include "chartbase/DrawLEdit.h"
#include "charts/drawtools/UserDrawLine.h"

// What text and arrows share: the box edges as segments, a hit anywhere inside, whole moves.
class CMarkDrawLine : public CUserDrawLine {
 public:
  int GetHandleCount() override { return 8; }
  POINT GetHandlePoint(int i) override { return CQvDrawObj::GetHandlePoint(i); }
  HCURSOR GetHandleCursor(int code) override;
  int HitTest(int x, int y, CQvViewObj* view, int click, INT_PTR flags) override;
  int MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR flags) override;
  CLineSegment GetSegment(int i) override;

 protected:
  using CUserDrawLine::CUserDrawLine;
};

class CUpDownArrowLine : public CMarkDrawLine {
 public:
  // 30099 up, 30100 down.
  CUpDownArrowLine(const RECT* rect, CQvBase* figure, int command);
  void Draw(CDC* dc, const RECT* clip) override;
  void DrawShape(CDC*) override {}
  // The seven points of the arrow at the box's corner.
  void GetArrowPolygon(POINT points[7]) const;
};

constexpr int DRAWLINE_TEXT_BYTES = 256;

class CTextDrawLine : public CMarkDrawLine, public CDrawLEditOwner {
 public:
  CTextDrawLine(const RECT* rect, CQvBase* figure);
  ~CTextDrawLine() override;
  void Draw(CDC* dc, const RECT* clip) override;
  void DrawShape(CDC* dc) override;
  void DrawRubberBand(CDC* dc, int penStyle, BOOL withHandles) override;
  COLORREF GetRubberBandColour() override { return m_pen.colour; }
  int MoveTo(const RECT* rect, CMoveNotifyTarget* view) override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* view) override;
  // Draws the box's edges with the selected pen.
  virtual void DrawFrame(CDC* dc);

  // Opens the editor over the mark for a key; keys that only move or command are ignored.
  void BeginEdit(UINT key, CQvViewObj* view);
  // The edit closed with a text: an empty one changes nothing.
  void SetText(LPCSTR text, CWnd* parent) override;
  void SetText(LPCSTR text);
  // A changed text is stored with the figure's other lines.
  void EndEdit();
  void FinishEditing() override { EndEdit(); }
  LPCSTR GetText() const { return m_szText; }
  CDrawLEdit* GetEditor() const { return m_pEditor; }

 protected:
  void SerializeTool(CArchive& ar) override;
  void CopyToolFrom(const CUserDrawLine& source) override;

  CDrawLEdit* m_pEditor = nullptr;
  char m_szText[DRAWLINE_TEXT_BYTES] = {};
};

// The prompt a new text mark shows.
extern const char DRAWLINE_TEXT_PROMPT[];
