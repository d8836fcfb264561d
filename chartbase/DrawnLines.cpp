/*
 * Keeps the lines drawn on a chart figure: clicks place or select them, drags and keys go to the
 * selected one, and each stock's lines can be stored in a file. CDrawnLineSet owns the line
 * objects; the selected and the left-out line are plain pointers that must be cleared whenever
 * their object is deleted. A click and a stored entry both turn a tool id into an object through
 * kTools and the registered factory, so the factory has to be set before lines are placed or
 * loaded.
 */
#include "chartbase/DrawnLines.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "chartbase/QvViewObj.h"
#include "chartbase/SettingsFiles.h"
#include "formula/QvDataSource.h"
#include "foundation/DamagedFiles.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "market/StockFind.h"
#include "foundation/TextRoutines.h"

namespace {

const char kLinesModule[] = "DrawBaseLib";
const char kLinesSource[] = "DrawnLines";

// FindDrawnLineTool indexes by id minus 30082, so the rows must stay in id order without gaps:
// 30098 is row 16, the text tool.
const DrawnLineTool kTools[] = {
    {30082, "阻速线", 100, 100, 2},     {30083, "上下甘线", 100, 100, 2}, {30084, "线段", 100, 100, 2},
    {30085, "直线", 100, 100, 2},       {30086, "平行线", 100, 100, 2},   {30087, "黄金分割线", 100, 100, 2},
    {30088, "波段线", 100, 100, 2},     {30089, "百分比线", 100, 100, 2}, {30090, "线性回归", 100, 100, 2},
    {30091, "线性回归带", 100, 100, 2}, {30092, "回归通道", 100, 100, 2}, {30093, "周期线", 100, 100, 2},
    {30094, "费波拉契线", 100, 100, 2}, {30095, "矩形", 100, 100, 5},     {30096, "圆弧", 100, 100, 2},
    {30097, "圆弧", 100, 100, 2},       {30098, "文本", 100, 20, 5},      {30099, "向上箭头", 12, 18, 5},
    {30100, "向下箭头", 12, 18, 5},
};

DrawnLineFactory s_factory = nullptr;
const int kRubberBandTool = 3;
const int kTextTool = 30098;

// __LINE__ is the same for every caller, so the path and the reason have to tell the refusals
// apart.
void LogRefusedFile(LPCSTR path, LPCSTR why) {
  CString text;
  text.Format("%s: %s", path, why);
  WriteErrorReport(kLinesModule, kLinesSource, __LINE__, text);
}

// Letters and digits only, so the name stays inside the drawing folder.
bool IsPlainCode(const CString& code) {
  if (code.IsEmpty()) return false;
  for (int i = 0; i < code.GetLength(); i++) {
    const char c = code[i];
    // Dots, separators and bytes above 127 all fail here: "600000" passes, "A.B" does not.
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

// Whether a stock of another market has the same code: the shared file may then be theirs.
bool CodeHeldByAnotherMarket(const CStockInfo* stock) {
  CPtrArray stocks;
  CollectStocksOfClass(&stocks, 0);
  const CString code = stock->GetCode();
  for (INT_PTR i = 0; i < stocks.GetSize(); i++) {
    const CStockInfo* other = (const CStockInfo*)stocks[i];
    // The stock itself is in no danger of matching, since only entries of a different market
    // count.
    if (other && other->m_code.wMarketType != stock->m_code.wMarketType && other->GetCode() == code) return true;
  }
  return false;
}

}  // namespace

const DrawnLineTool* FindDrawnLineTool(int command) {
  if (command < DRAWN_LINE_FIRST_TOOL || command > DRAWN_LINE_LAST_TOOL) return nullptr;
  return &kTools[command - DRAWN_LINE_FIRST_TOOL];
}

void CDrawnLine::SetLineName(LPCSTR name) {
  CopyZeroTerminated(m_szName, name, sizeof m_szName);
}

void SetDrawnLineFactory(DrawnLineFactory factory) { s_factory = factory; }

// The caller owns the result and must test it: null also comes back while no factory is set.
CDrawnLine* CreateDrawLine(int command, const RECT* rect, CQvBase* figure) {
  if (!FindDrawnLineTool(command) || !s_factory) return nullptr;
  return s_factory(command, rect, figure);
}

CDrawnLineSet::~CDrawnLineSet() { DestroyAll(); }

// Leaves repainting and the file to the callers. The two pointers are cleared with the list
// because they would otherwise point at deleted lines.
void CDrawnLineSet::DestroyAll() {
  for (INT_PTR i = 0; i < m_lines.GetSize(); i++) delete (CDrawnLine*)m_lines[i];
  m_lines.RemoveAll();
  m_pSelected = nullptr;
  m_pLeftOut = nullptr;
  m_nHeldHandle = 0;
}

int CDrawnLineSet::FindLine(const CDrawnLine* line) const {
  for (INT_PTR i = 0; i < m_lines.GetSize(); i++)
    if (m_lines[i] == line) return (int)i;
  return -1;
}

// Without a tool, a click selects a line and a plain move tests only the selected one; with a
// tool, a click places a new line. The handle found is kept in m_nHeldHandle, while the answer
// only tells who took the event.
int CDrawnLineSet::HitTestHandle(int x, int y, int click, INT_PTR extra) {
  CQvViewObj* host = m_pFigure->GetLineHost();
  if (!host) return 0;
  // Only the low half names the tool. DRAWN_LINE_PLACED has 0 there, so the click after a
  // placement selects instead of placing again.
  const int tool = m_pFigure->GetHostTool() & 0xFFFF;
  if (tool == 0) {
    if (click) {
      if (!m_pFigure->TestHostMode(512)) {
        if (m_pSelected) m_pFigure->RepaintFigure();
        m_pSelected = nullptr;
        // The first line that answers wins, so of two overlapping lines the one earlier in the
        // list is selected.
        for (INT_PTR i = 0; i < m_lines.GetSize(); i++) {
          CDrawnLine* line = (CDrawnLine*)m_lines[i];
          const int handle = line->HitTestHandle(x, y, host, 1, 0);
          if (handle != 0) {
            m_nHeldHandle = handle;
            m_pSelected = line;
            break;
          }
        }
        if (m_pSelected) {
          m_pFigure->RepaintFigure();
          return DRAWN_LINES_TOOK_EVENT;
        }
      } else if (m_pSelected) {
        return DRAWN_LINES_TOOK_EVENT;
      }
      // Shifted by one so that index 0 is answered as 1 and stays apart from 0.
      return m_pFigure->IndexAtPoint(x, y, 1) + 1;
    }
    if (m_pSelected) {
      m_nHeldHandle = m_pSelected->HitTestHandle(x, y, host, 0, extra);
      if (m_nHeldHandle != 0) {
        m_pFigure->RepaintFigure();
        return DRAWN_LINES_TOOK_EVENT;
      }
    }
    m_nHeldHandle = 0;
    return 0;
  }
  if (!click) {
    m_nHeldHandle = 0;
    return 0;
  }
  if (tool == kRubberBandTool) {
    m_pFigure->TrackSelection(0, x, y, nullptr);
    return -1;
  }
  const DrawnLineTool* info = FindDrawnLineTool(tool);
  // A text click at (200, 150) gives the rectangle (200, 150, 300, 170).
  RECT rect = {x, y, 0, 0};
  if (info) {
    rect.right = x + info->width;
    rect.bottom = y + info->height;
  }
  CDrawnLine* line = info ? CreateDrawLine(tool, &rect, m_pFigure->GetLineFigure()) : nullptr;
  if (!line) {
    m_nHeldHandle = 0;
    return 0;
  }
  // The id is needed later: saving writes it, and loading creates the object from it.
  line->SetCommand(tool);
  line->SetLineName(info->name);
  line->SetOwner(m_pFigure->GetLineFigure());
  if (tool == kTextTool) line->SetHost(host);
  // MoveHandle passes this handle on, so the placing click can go straight over into a drag.
  m_nHeldHandle = info->handle;
  m_lines.Add(line);
  if (m_pSelected) m_pFigure->RepaintFigure();
  m_pSelected = line;
  m_pFigure->SetHostTool(DRAWN_LINE_PLACED);
  return DRAWN_LINES_TOOK_EVENT;
}

HCURSOR CDrawnLineSet::GetHandleCursor(int handle) {
  // The argument is the figure's answer code, not a handle of the line; that one is in
  // m_nHeldHandle.
  if (handle != DRAWN_LINES_TOOK_EVENT || !m_pSelected) return nullptr;
  return m_pSelected->GetHandleCursor(m_nHeldHandle);
}

int CDrawnLineSet::MoveHandle(int handle, int x, int y, CMoveNotifyTarget* notify, INT_PTR extra) {
  if (handle != DRAWN_LINES_TOOK_EVENT) return 0;
  if (m_pFigure->GetLineHost()) m_pFigure->ClipCursorToPlot();
  if (!m_pSelected) return 0;
  return m_pSelected->MoveHandle(m_nHeldHandle, x, y, notify, extra);
}

int CDrawnLineSet::Activate(int handle) {
  if (handle != DRAWN_LINES_TOOK_EVENT || !m_pSelected) return 0;
  return m_pSelected->Activate(m_nHeldHandle, m_pFigure->GetLineHost());
}

// The line leaves the list before the repaint and is deleted after it. The file is rewritten at
// once, but the answer is 1 whether or not that succeeds.
int CDrawnLineSet::DeleteSelected() {
  const int index = FindLine(m_pSelected);
  if (index < 0) return 0;
  m_lines.RemoveAt(index);
  m_pFigure->RepaintFigure();
  if (m_pSelected == m_pLeftOut) m_pLeftOut = nullptr;
  delete m_pSelected;
  m_pSelected = nullptr;
  m_nHeldHandle = 0;
  if (CStockInfo* stock = m_pFigure->GetHostStock()) SaveOrLoadDrawLines(stock, TRUE);
  return 1;
}

int CDrawnLineSet::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  CQvViewObj* host = m_pFigure->GetLineHost();
  if (!m_pSelected || !host) return 0;
  // A selected line that is not in the list receives the Delete key itself.
  if (key == VK_DELETE && FindLine(m_pSelected) >= 0) return DeleteSelected();
  return m_pSelected->OnKeyDown(key, repeat, flags, host);
}

int CDrawnLineSet::LineCommand(int command, const RECT* rect) {
  CQvViewObj* host = m_pFigure->GetLineHost();
  // A rectangle lets a command through without a selection, so the cases below must cope with a
  // null m_pSelected.
  if (!host || (!m_pSelected && !rect)) return 0;
  switch (command) {
    case 0:
      if (m_pSelected) {
        m_pFigure->RepaintFigure();
        m_pSelected->Activate(m_nHeldHandle, host);
      }
      return 1;
    case 1:
      return CopyLine(m_pSelected);
    case 2:
      if (m_pSelected && FindLine(m_pSelected) >= 0) DeleteSelected();
      return 1;
    case 3:
      // Nothing else holds the lines, so clearing destroys them.
      if (m_lines.GetSize() > 0) {
        // The stock's file is not rewritten here and keeps its lines until the next store.
        DestroyAll();
        m_pFigure->RepaintFigure();
      }
      return 1;
    case 4:
      if (m_lines.GetSize() > 0) m_pFigure->RunHostCommand(30101);
      return 1;
    case 5:
      return 1;
    case 6:
      return (int)m_lines.GetSize();
    default:
      return 0;
  }
}

int CDrawnLineSet::RunViewCommand(int command, CStockInfo* stock) {
  switch (command) {
    case 30102: {
      int count = 0, period = 0;
      m_pFigure->GetLineBars(&count, &period);
      // Lines never stored carry no period and stay.
      for (INT_PTR i = m_lines.GetSize() - 1; i >= 0; i--) {
        CDrawnLine* line = (CDrawnLine*)m_lines[i];
        if (line->m_nPeriod != period) continue;
        if (line == m_pSelected) m_pSelected = nullptr, m_nHeldHandle = 0;
        if (line == m_pLeftOut) m_pLeftOut = nullptr;
        // Going from the end keeps the indices still to be visited valid after a removal.
        m_lines.RemoveAt(i);
        delete line;
      }
      m_pFigure->RepaintFigure();
      SaveOrLoadDrawLines(stock, TRUE);
      return 1;
    }
    case 30103:
      return m_pSelected ? LineCommand(0, nullptr) : 0;
    case 30104:
      return m_pSelected ? LineCommand(1, nullptr) : 0;
    case 30105:
      return m_pSelected ? LineCommand(2, nullptr) : 0;
    case 30106:
      return SaveOrLoadDrawLines(stock, TRUE);
    case 30107:
      // Loading appends, so without emptying the list first the stored lines would be there twice.
      DestroyAll();
      m_pFigure->RepaintFigure();
      SaveOrLoadDrawLines(stock, FALSE);
      return 1;
    default:
      return 0;
  }
}

int CDrawnLineSet::SetCurrentLine(CDrawnLine* line, int command, const RECT* rect) {
  if (!line) return 0;
  if (m_pSelected) m_pFigure->RepaintFigure();
  m_pSelected = line;
  m_pFigure->RepaintFigure();
  return LineCommand(command, rect);
}

// The copy becomes the selection. A source area of (100, 50, 200, 150) puts it at (110, 60, 210,
// 160).
int CDrawnLineSet::CopyLine(CDrawnLine* source) {
  if (!source || !FindDrawnLineTool(source->GetCommand())) return 0;
  RECT rect;
  source->GetAreaRect(&rect);
  OffsetRect(&rect, 10, 10);
  CDrawnLine* line = CreateDrawLine(source->GetCommand(), &rect, m_pFigure->GetLineFigure());
  if (!line) return 0;
  line->CopyFrom(*source);
  line->SetCommand(source->GetCommand());
  line->SetLineName(source->GetLineName());
  line->SetOwner(m_pFigure->GetLineFigure());
  m_lines.Add(line);
  m_pSelected = line;
  m_pFigure->RepaintFigure();
  // CopyFrom has brought the source's points along, so the move to the shifted rectangle must come
  // after it.
  line->MoveTo(&rect, m_pFigure->GetLineHost());
  return 1;
}

void CDrawnLineSet::DrawLines(CDC* dc, const RECT* clip) {
  for (INT_PTR i = 0; i < m_lines.GetSize(); i++)
    if (m_lines[i] != m_pLeftOut) DrawLine(dc, (CDrawnLine*)m_lines[i], clip);
}

// Each call uses up the change: it joins the bounds kept last time with the present ones, then
// keeps the present ones. From (10, 10, 50, 50) to (30, 10, 70, 50) the answer is (10, 10, 70,
// 50).
RECT CDrawnLineSet::TakeLeftOutChange() {
  RECT change{0, 0, 0, 0};
  if (!m_pLeftOut) return change;
  const RECT now = const_cast<CDrawnLine*>(m_pLeftOut)->GetDrawnBounds();
  ::UnionRect(&change, &m_rcLeftOut, &now);
  m_rcLeftOut = now;
  return change;
}

void CDrawnLineSet::DrawLine(CDC* dc, CDrawnLine* line, const RECT* clip) {
  if (!line) return;
  int count = 0, period = 0;
  if (const KLineRecord* bars = m_pFigure->GetLineBars(&count, &period)) {
    // A line of another period is skipped but stays in the list.
    if (line->m_nPeriod > 0 && line->m_nPeriod != period) return;
    // Lines keep to their dates when bars are added or the series changes.
    for (CDrawnLine::Anchor& anchor : line->m_anchors) {
      if (anchor.position <= 0.0 || anchor.date == 0) continue;
      int index = 0;
      while (index < count && bars[index].nTime != anchor.date) index++;
      // If five bars are added in front, an anchor at 40 moves to 45. A date no bar has gives
      // count, one past the last bar.
      anchor.position = index;
    }
  }
  line->Draw(dc, clip);
}

CDrawnLine* CDrawnLineSet::ReadLine(CArchive& ar) {
  int command = 0;
  ar >> command;
  RECT empty = {0, 0, 0, 0};
  // Entries carry no length: past an unknown tool the rest cannot be read in step.
  CDrawnLine* line = CreateDrawLine(command, &empty, m_pFigure->GetLineFigure());
  if (!line) AfxThrowArchiveException(CArchiveException::badClass);
  try {
    line->Serialize(ar);
  } catch (...) {
    // The line is in no list yet, so it has to be freed here before the error goes on.
    delete line;
    throw;
  }
  line->SetCommand(command);
  return line;
}

void CDrawnLineSet::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The order must match the loading half, where ReadLine needs the id before it can create the
    // line that reads the rest.
    ar << (int)m_lines.GetSize();
    for (INT_PTR i = 0; i < m_lines.GetSize(); i++) {
      CDrawnLine* line = (CDrawnLine*)m_lines[i];
      ar << line->GetCommand();
      line->Serialize(ar);
    }
    return;
  }
  int count = 0;
  ar >> count;
  // Every entry holds at least its tool id.
  const CFile* file = ar.GetFile();
  // At four bytes an id, a 100-byte file can pass a count of 25 at most, so a damaged count stops
  // before the loop.
  if (count < 0 || (file && (ULONGLONG)count > file->GetLength() / 4))
    AfxThrowArchiveException(CArchiveException::badIndex);
  // Collected aside first: if entry 3 of 5 fails, the two already read are freed and m_lines stays
  // as it was.
  std::vector<CDrawnLine*> read;
  try {
    for (int i = 0; i < count; i++) read.push_back(ReadLine(ar));
  } catch (...) {
    for (CDrawnLine* line : read) delete line;
    throw;
  }
  CQvViewObj* host = m_pFigure->GetLineHost();
  for (CDrawnLine* line : read) {
    line->SetHost(host);
    line->SetOwner(m_pFigure->GetLineFigure());
    m_lines.Add(line);
    m_pFigure->RepaintFigure();
    RECT area;
    line->GetAreaRect(&area);
    line->MoveTo(&area, host);
  }
}

int CDrawnLineSet::SaveToFile(LPCSTR path) {
  // Built in memory, so a failure while serializing leaves the file on disk untouched. An empty
  // list still writes its count of 0, and that file then keeps SaveOrLoadDrawLines from turning to
  // the shared one.
  CMemFile memory;
  try {
    CArchive ar(&memory, CArchive::store, 4096);
    Serialize(ar);
    // Flushes the buffer inside the try, so an MFC exception there also ends in the answer 0.
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
  return WriteFileWhole(path, memory) ? 1 : 0;
}

int CDrawnLineSet::LoadFromFile(LPCSTR path) {
  // Has to outlive the CMemFile below, which reads from these bytes without owning them.
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(path, bytes)) return 0;
  const char* why = nullptr;
  try {
    CMemFile memory(bytes.data(), (UINT)bytes.size());
    CArchive ar(&memory, CArchive::load, 4096);
    Serialize(ar);
  } catch (CException* e) {
    // MFC throws its exceptions as pointers, and the catcher frees them.
    e->Delete();
    why = "damaged drawn-line file refused";
  } catch (...) {
    why = "unreadable drawn-line file refused";
  }
  if (!why) return 1;
  // Set aside whole: the next save of this stock's lines writes beside it.
  LogRefusedFile(path, why);
  SetAsideDamagedFile(path, why, "不显示此股票的画线");
  return 0;
}

int CDrawnLineSet::SaveOrLoadDrawLines(CStockInfo* stock, BOOL save) {
  CQvBase* figure = m_pFigure->GetLineFigure();
  if (!figure || figure->GetId() != DRAWN_LINE_FIGURE_ID || !stock || stock->GetCode().IsEmpty()) return 0;
  const CString path = DrawnLineFilePath(stock);
  if (path.IsEmpty()) {
    LogRefusedFile(stock->GetCode(), "stock code unfit for a file name");
    return 0;
  }
  // Stores go to the file with the market only; the shared file is read here but not written.
  if (save) return SaveToFile(path);
  if (FileExists(path)) return LoadFromFile(path);
  // Lines saved before files carried the market are read while no other market has the code.
  const CString shared = DrawnLineSharedFilePath(stock);
  if (FileExists(shared) && !CodeHeldByAnotherMarket(stock)) return LoadFromFile(shared);
  return 0;
}

// Tests the line's whole area, not its stroke. PtInRect leaves out the right and bottom edges:
// with x from 10 to 110, 109 is inside and 110 is not.
BOOL CDrawnLineSet::IsPointOnSelectedLine(int x, int y) const {
  if (!m_pSelected) return FALSE;
  RECT area;
  m_pSelected->GetAreaRect(&area);
  POINT point = {x, y};
  return PtInRect(&area, point);
}

void CDrawnLineSet::DeselectIfOutside(int x, int y) {
  if (m_pSelected && !IsPointOnSelectedLine(x, y)) m_pSelected = nullptr;
}

CString DrawnLineFilePath(const CStockInfo* stock) {
  const CString code = stock ? stock->GetCode() : CString();
  if (!IsPlainCode(code)) return CString();
  CString path;
  // The folder is joined as it comes, so it must end in a separator. Code 600000 with market word
  // 0x21 gives "600000.0021.dawline". A null stock has already left through the empty code.
  path.Format("%s%s.%04X.dawline", (LPCSTR)GetSpecialPath(SF_SAVEDRAWINFO), (LPCSTR)code,
              (unsigned)stock->m_code.wMarketType);
  return path;
}

// The name carries no market, which is why SaveOrLoadDrawLines looks for another holder of the
// code before reading it.
CString DrawnLineSharedFilePath(const CStockInfo* stock) {
  const CString code = stock ? stock->GetCode() : CString();
  if (!IsPlainCode(code)) return CString();
  return GetSpecialPath(SF_SAVEDRAWINFO) + code + ".dawline";
}
