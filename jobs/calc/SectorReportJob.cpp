/*
 * Computes a sector's report row by calling one library function per column over the members'
 * quotes. The input travels as a plain pointer in the task's columnPair field, set and read by the
 * two accessors. ComputeSectorRow gathers the quotes, passes them to each function through a name
 * node, and lets the returned status decide whether the result is a number or a member's position.
 */
#include "jobs/calc/SectorReportJob.h"

#include <cstring>

#include "formula/DataBuiltins.h"
#include "formula/Expression.h"
#include "formula/Values.h"
#include "market/StockFind.h"

namespace {

constexpr int kStatusSum = -10000;
constexpr int kStatusCount = -20000;

// A task's column pair holds the input pointer itself, not an array of two.
static_assert(sizeof(void**) == sizeof(const SectorReportInput*));

CString MemberName(const SectorMemberQuote& member) {
  if (CStockInfo* stock = FindStockByCode(&member.code, FALSE)) return stock->GetName();
  // The length is bounded by the array, so a code that fills it without a closing zero is still
  // read correctly.
  return CString(member.code.szCode, (int)strnlen(member.code.szCode, sizeof member.code.szCode));
}

}  // namespace

void SetSectorReportInput(CalcTask& task, const SectorReportInput* input) {
  task.columnPair = reinterpret_cast<void**>(const_cast<SectorReportInput*>(input));
}

const SectorReportInput* GetSectorReportInput(const CalcTask& task) {
  return reinterpret_cast<const SectorReportInput*>(task.columnPair);
}

void ComputeSectorRow(const SectorReportInput& input, const SectorReportSector& sector, CExpression& formula,
                      CalcOutput& row, bool (*running)()) {
  row.values.RemoveAll();
  row.texts.RemoveAll();
  std::vector<const SectorMemberQuote*> members;
  // Codes without a quote are left out, so a position returned later counts within members, not
  // sector.members.
  for (const CString& code : sector.members) {
    if (running && !running()) break;
    void* quote = nullptr;
    if (input.quotes && input.quotes->Lookup(code, quote) && quote)
      members.push_back(static_cast<const SectorMemberQuote*>(quote));
  }
  SectorMemberList list{reinterpret_cast<const void* const*>(members.data()), (int)members.size()};
  CFormulaNameMap* functions = GetGlobalFunctionMap();
  for (const SectorReportColumn& column : input.columns) {
    auto* entry = functions ? dynamic_cast<CFunExpresion*>(functions->LookupValue(column.function)) : nullptr;
    if (entry == nullptr) continue;
    ExpNode* node = NewTextNode(OP_NAME, sector.key, NODE_LITERAL);
    node->object = &list;
    PtrArrayHolder args;
    args.Add(node);
    CalcSeries slot(0u);
    double result = FORMULA_INVALID;
    const int status = entry->Calc(&formula, &args, &slot, &result);
    // list is on the stack, so the node lets go of it before the tree is freed.
    node->object = nullptr;
    FreeTree(node);
    // result == result is false only for NaN.
    const bool valid = result != FORMULA_INVALID && result == result;
    if (status == kStatusSum || status == kStatusCount) {
      if (valid) row.values.SetAt(column.id, result);
    } else if (status < 0 && valid && result >= 0 && result < (double)members.size()) {
      // With 5 members found, result 2 names the third; a position outside 0 to 4 gives no cell.
      row.texts.SetAt(column.id, MemberName(*members[(size_t)result]));
    }
  }
}
