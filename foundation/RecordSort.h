#pragma once
// In-place sort and bisection search of arrays of fixed-size records by one key field.
#include "win32/WinDef.h"

#pragma pack(push, 1)
// Names the records to sort or search; the caller fills it. In memory only: the pointer is native.
struct RecordSortDesc {
  BYTE* pData;       // first byte of the record array
  SHORT nRecSize;    // record size in bytes
  SHORT nKeyOffset;  // offset of the key field inside a record
  SHORT nKeyType;    // n > 0 text of at most n bytes; -1..-8 numeric kinds; anything else compares equal
  LONG nFirst;       // first record of the range
  LONG nLast;        // last record of the range, inclusive
};
#pragma pack(pop)
static_assert(sizeof(RecordSortDesc) == sizeof(void*) + 14);

// Key types of the numeric kinds.
enum : SHORT {
  KEY_INT32 = -1, KEY_UINT32 = -2, KEY_INT32_B = -3, KEY_UINT32_B = -4,
  KEY_INT16 = -5, KEY_UINT16 = -6, KEY_FLOAT = -7, KEY_DOUBLE = -8,
};

// -1, 0 or 1 as the first key is below, equal to or above the second.
int CompareRecordKeys(const void* key1, const void* key2, int keyType);

// Index of a record whose key equals the value, or -1.
int SearchFixedRecords(const RecordSortDesc* desc, const void* keyValue, BOOL ascending);

void SortFixedRecords(RecordSortDesc* desc);
void SortFixedRecordsDesc(RecordSortDesc* desc);
// Recursive forms; they leave the descriptor's range fields on the last side sorted.
void SortFixedRecordsRec(RecordSortDesc* desc);
void SortFixedRecordsRecDesc(RecordSortDesc* desc);
