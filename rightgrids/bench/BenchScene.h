#pragma once
// What the right-grid benchmarks share: a small sample tree as the program folder, requests that
// go nowhere, and an off-screen picture the grids paint into.
#include "foundation/ProgramPaths.h"
#include "grid/table/QvGridTable.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"
#include "mfc/Afx.h"

namespace rightgridbench {

inline void MakeBenchSample() {
  ResetProgramDirCaches();
  InstallStockLookup();
  SampleDataSpec spec;
  spec.stocksPerMarket = 10;
  spec.firstDate = 20241201;
  MakeSampleData(spec);
  InitLocalDataRoots();
  CQvGridTable::SetRequestSender([](CWnd*, BYTE, CPtrArray*, CShortArray*, CPtrArray*, int) {});
}

class MemoryCanvas {
 public:
  MemoryCanvas(int width, int height) {
    HDC screen = ::GetDC(nullptr);
    m_dc = ::CreateCompatibleDC(screen);
    m_bitmap = ::CreateCompatibleBitmap(screen, width, height);
    m_old = ::SelectObject(m_dc, m_bitmap);
    ::ReleaseDC(nullptr, screen);
  }
  ~MemoryCanvas() {
    ::SelectObject(m_dc, m_old);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(m_dc);
  }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;
  CDC* Dc() const { return CDC::FromHandle(m_dc); }

 private:
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
};

}  // namespace rightgridbench
