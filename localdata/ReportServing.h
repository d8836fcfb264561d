#pragma once
// The report pages and rankings the local store answers from the market intraday files: the work
// record of a selected code, its rank value by column, the index sorts and the field packer.
#include "localdata/Records.h"

#include <vector>

#pragma pack(push, 1)
// A selected code with its reference value and its market's quote part (Q[0..27]).
struct LocalQuoteRecord {
  BYTE reserved[16];
  CodeInfo code;
  int nRef;          // the sort column's reference: previous close, average volume or Common[1]
  int nReserved;
  int Q[28];
};
#pragma pack(pop)
static_assert(sizeof(LocalQuoteRecord) == 144);
static_assert(offsetof(LocalQuoteRecord, Q) == 32);

// Markers of values that cannot be ranked: they sort to the end either way.
constexpr int RANK_INVALID_DESCENDING = (int)0x80000000;
constexpr int RANK_INVALID_ASCENDING = 0x7FFFFFFF;

// The request's count at 16 fits minBytes (count x 8, or |count| when negative); the type matches
// unless it is 0.
bool RequestSizeOk(const RequestHead* request, int minBytes, WORD type);
// The code, its market part and the reference of the sort column (none: no reference).
void FillLocalQuote(const SHORT* sortColumn, LocalQuoteRecord* out, const CodeInfo* code,
                    const CodeIndexRecord* record);
// One value per record of [start, start + count) into values[start..]; false when the column
// cannot be ranked.
bool ComputeRankValues(int column, int start, int count, int selector, const LocalQuoteRecord* records,
                       int* values, const CodeInfo* codes, int invalid);
// Sort the inclusive range of index and values together; equal values keep their order.
void SortIndexDescending(int first, int last, SHORT* index, int* values);
void SortIndexAscending(int first, int last, SHORT* index, int* values);
// The fields the masks select, 4 bytes each in bit order (reserved slots left as they are); their
// byte size. 0 for empty masks or a quote of market 0x4000.
int PackMaskedFields(int* out, const LocalQuoteRecord* quote, const int* common, int mask1, int mask2);
// The comprehensive ranking of a market as the quote server answers a 0x0205 request: the lists
// the request's mask names (bit order: rise, fall, quick rise, quick fall, bid ratio top and
// bottom, range, volume ratio, amount), each of the rows it asks for, ranked from the market's
// quotes. False when the request or the market gives nothing.
constexpr int RANKING_LIST_COUNT = 9;
bool BuildRankingAnswer(const RequestHead* request, int length, std::vector<BYTE>& answer);
// Bytes PackMaskedFields takes for the masks.
int MaskedFieldsSize(int mask1, int mask2);
