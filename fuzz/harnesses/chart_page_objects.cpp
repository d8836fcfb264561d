// Chart objects read back from a page file or a drawn-line file: a page object (CQvBase), a cut
// page (CCutBase), the right-hand panel manager (CCutRMainManager), and a stock's drawn lines read
// from their file. The first byte picks the reader the rest goes to.
#include <cstdint>

#include "chartbase/CutRMainManager.h"
#include "chartbase/DrawnLines.h"
#include "chartbase/QvBase.h"
#include "chartbase/QvDrawObj.h"
#include "chartbase/QvViewObj.h"
#include "fuzz/FuzzSupport.h"
#include "mfc/Archive.h"
#include "mfc/File.h"

namespace {

// A drawn line that stores its area, period, anchors and name, as the drawing tools' lines do.
class FuzzLine : public CDrawnLine {
 public:
  explicit FuzzLine(const RECT* rect) : CDrawnLine(rect) {}
  int HitTestHandle(int, int, CQvViewObj*, int, INT_PTR) override { return 0; }
  HCURSOR GetHandleCursor(int) override { return nullptr; }
  int MoveHandle(int, int, int, CMoveNotifyTarget*, INT_PTR) override { return 0; }
  int Activate(int, CQvViewObj*) override { return 0; }
  int OnKeyDown(UINT, UINT, UINT, CQvViewObj*) override { return 0; }
  void Draw(CDC*, const RECT*) override {}
  void CopyFrom(const CDrawnLine&) override {}
  void Serialize(CArchive& ar) override {
    CQvDrawObj::Serialize(ar);
    if (ar.IsStoring()) return;
    ar >> m_nPeriod;
    for (Anchor& a : m_anchors) ar >> a.position >> a.date;
    if (ar.Read(m_szName, 32) != 32) AfxThrowArchiveException(CArchiveException::endOfFile);
  }
};

CDrawnLine* MakeLine(int, const RECT* rect, CQvBase*) { return new FuzzLine(rect); }

class FuzzFigure : public CQvDrawObj, public CDrawnLineFigure {
 public:
  CQvBase* GetLineFigure() override { return this; }
  CQvViewObj* GetLineHost() override { return nullptr; }
  void RepaintFigure() override {}
  int GetHostTool() override { return 0; }
  void SetHostTool(int) override {}
  BOOL TestHostMode(int) override { return FALSE; }
  CStockInfo* GetHostStock() override { return nullptr; }
  void RunHostCommand(int) override {}
  int IndexAtPoint(int, int, int) override { return 0; }
  int TrackSelection(int, int, int, BYTE*) override { return 0; }
  void ClipCursorToPlot() override {}
  const KLineRecord* GetLineBars(int* count, int* period) override {
    if (count) *count = 0;
    if (period) *period = 0;
    return nullptr;
  }
};

template <class T>
void Load(T& object, const uint8_t* data, size_t size) {
  CMemFile file(const_cast<BYTE*>(data), (UINT)size);
  CArchive ar(&file, CArchive::load);
  try {
    object.Serialize(ar);
  } catch (CException* e) {
    e->Delete();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 18)) return 0;
  const uint8_t which = data[0] % 4;
  ++data, --size;
  switch (which) {
    case 0: {
      CQvBase object;
      Load(object, data, size);
      break;
    }
    case 1: {
      CCutBase page;
      Load(page, data, size);
      break;
    }
    case 2: {
      CCutRMainManager manager;
      Load(manager, data, size);
      break;
    }
    default: {
      SetDrawnLineFactory(MakeLine);
      const std::string path = fuzz::WriteInput("fuzz.dawline", data, size);
      FuzzFigure figure;
      CDrawnLineSet lines(&figure);
      lines.LoadFromFile(path.c_str());
      SetDrawnLineFactory(nullptr);
      break;
    }
  }
  return 0;
}
