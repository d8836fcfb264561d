#pragma once
// History packages of day records for many stocks: ".dad" (float prices, times in seconds), and
// the ".kvt" reader built on it. Opening indexes the blocks by code; each stock's records are
// then handed out as K-line records.
#include "localdata/KLineSource.h"

#include <map>
#include <string>

class CDadPackageReader : public CKLineSource {
 public:
  CDadPackageReader() : CDadPackageReader(sizeof(DadBlockHead), sizeof(DadRecord)) {}
  ~CDadPackageReader() override;

  // Closes what was open; an empty path only clears the index. 1 when indexed.
  bool Open(CString path, int* continueFlag) override;
  CDataBuffer* ReadKLines(const RequestHead* request, int priceUnit) override;
  // The code's records as 30-byte package records.
  virtual CDataBuffer* ReadRawRecords(const CodeInfo* code);
  // The record bytes of the code's block, in the reader's own buffer (valid until its next read).
  virtual CDataBuffer* ReadBlock(const CodeInfo* code);
  virtual int ReadBlockHead(LONGLONG offset, CodeInfo* code);
  // Record bytes of the block at the offset (-1 when there is none); the offset moves past it.
  virtual int NextBlock(LONGLONG& offset);

  // Install window that receives the indexing progress (none by default).
  void SetProgressWindow(HWND window) { m_hProgress = window; }
  int GetBlockCount() const { return (int)m_index.size(); }

 protected:
  CDadPackageReader(int headSize, int recordSize) : m_nHeadSize(headSize), m_nRecordSize(recordSize) {}
  virtual bool CheckHeader() { return true; }
  virtual LPCSTR Extension() const { return ".dad"; }
  bool ReadAt(LONGLONG offset, void* buffer, int size);
  void BuildIndex(int* continueFlag);
  // The block of the request's code and `lines` sized to one K-line record per package record;
  // null when there is nothing to convert.
  CDataBuffer* StartKLines(const RequestHead* request, CDataBuffer& lines, CodeInfo& code, int& count);
  void Close();

  struct BlockEntry {
    LONGLONG offset;
    int bytes;
  };
  int m_nHeadSize;
  int m_nRecordSize;
  CFile* m_pFile = nullptr;
  LONGLONG m_nLength = 0;
  CString m_strName;
  CString m_strPath;
  std::map<std::string, BlockEntry> m_index;
  HWND m_hProgress = nullptr;
  // What the reads hand out: each reader's own, so readers on other threads never share them.
  CDataBuffer m_block;
  CDataBuffer m_raw;
  CDataBuffer m_lines;
};
