#pragma once
// A file that keeps, for every code of one market, a fixed-size record and a data block, found by
// the code in one hash probe and one seek. The market's stock list owns the code map the file
// fills (code text to a heap CodeIndexLocator).
#include "localdata/DataBuffer.h"
#include "localdata/Records.h"
#include "market/StockList.h"

#include <vector>

class CCodeIndexFile : public CObject {
 public:
  CCodeIndexFile() = default;
  ~CCodeIndexFile() override;

  // Opens or creates the file; with truncate an existing file is emptied. 1 when a file is held
  // and the code map already holds codes.
  int Open(LPCSTR path, BOOL truncate);
  virtual void CloseFile();
  virtual void OnClosed() {}
  // Fills the code map from the directory, rebuilding the file empty when its header, code count
  // or length does not match. 1 when the map was filled.
  virtual int LoadDirectory(CodeIndexHeader* expected, const CStockInfoArray* codes, BOOL rebuild);
  virtual int CompareHeader(const CodeIndexHeader* a, const CodeIndexHeader* b);
  virtual int WriteHeader(const CodeIndexHeader* header);
  virtual int ReadHeader(CodeIndexHeader* header);
  // The first write places the block at the end with max(length, reserve) bytes; later writes stay
  // inside the block, and a write longer than the block moves it to the end of the file.
  virtual int WriteData(const CodeInfo* code, const void* source, int length, int reserve);
  virtual CDataBuffer* ReadData(const CodeInfo* code, CDataBuffer* target, void* record, int recordLength);
  // The block as far as the file holds it: a kill may have cut the file inside the last block
  // written. Its bytes in target (Length shorter than the locator's when cut); null when none.
  CDataBuffer* ReadDataAsFarAsStored(const CodeInfo* code, CDataBuffer* target, void* record, int recordLength);
  virtual int WritePayload(const CodeInfo* code, const void* source, int offset, int length);
  virtual int ReadRecord(const CodeInfo* code, void* buffer, int length);
  // The header's count and the directory entries, in one process-wide buffer.
  virtual CDataBuffer* ReadDirectory(int* count);
  virtual CMapStringToPtr* GetCodeMap() { return m_pCodeMap; }
  virtual int IsReady(const CodeInfo* code) = 0;
  virtual int GetMinDataSize() = 0;

  CodeIndexLocator* FindLocator(const CodeInfo* code);
  BOOL IsOpen() const { return m_pFile != nullptr; }

 protected:
  int WriteLocator(const CodeIndexLocator* locator);
  // Bytes from the block's start to the next block (or the end of the file).
  int BlockCapacity(int offset);
  void ForgetBlocks() { m_blocksKnown = false; }

  CFile* m_pFile = nullptr;
  CDataBuffer m_directory;  // what ReadDirectory hands out, until its next call
  CMapStringToPtr* m_pCodeMap = nullptr;

 private:
  std::vector<int> m_blockStarts;  // sorted offsets of the data blocks
  bool m_blocksKnown = false;
};
