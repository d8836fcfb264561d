#pragma once
// ".kvt" history packages and the data generation's result files: a 16-byte header, then per
// stock a 28-byte head with the code and the length of its 30-byte records.
#include "localdata/DadPackageReader.h"

class CKvtPackageReader : public CDadPackageReader {
 public:
  CKvtPackageReader() : CDadPackageReader(sizeof(KvtBlockHead), sizeof(KvtRecord)) {}

  CDataBuffer* ReadKLines(const RequestHead* request, int priceUnit) override;
  CDataBuffer* ReadRawRecords(const CodeInfo* code) override;
  int ReadBlockHead(LONGLONG offset, CodeInfo* code) override;
  int NextBlock(LONGLONG& offset) override;

 protected:
  bool CheckHeader() override;
  LPCSTR Extension() const override { return ".kvt"; }
};
