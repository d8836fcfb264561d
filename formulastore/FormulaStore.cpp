/*
 * Supplies the standard formulas and lays the user's pack file over them in one name map. Loading
 * adds the built-ins first, reads the pack into a separate map and then moves its values across by
 * key, so a refused pack leaves the built-ins in place. Reading and writing both go through
 * CExpression::CompileFile, whose first argument selects the direction. Listing does not follow
 * the map's own order but sorts the formulas into a fixed one for display.
 */
#include "formulastore/FormulaStore.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "formula/Expression.h"
#include "formula/FunctionHelp.h"
#include "foundation/RunLog.h"
#include "mfc/File.h"

namespace ruzizev {

namespace {

// The kind goes into the map key together with the name, so changing the kind of a table row also
// changes the key it is stored under.
constexpr BYTE TECH = FORMULA_KIND_TECH;
constexpr BYTE PICK = FORMULA_KIND_EXPLORER;

// A pack of thousands of formulas stays far below this; a larger file is not a pack.
constexpr ULONGLONG kMaxPackBytes = 8u << 20;

// Longest parameter list the editor shows; the built-ins stay within it.
constexpr size_t kMaxParams = 8;

// Returns a new object that the caller hands on to AddParameter. A row such as {"SHORT", 12, 2,
// 200, 1} starts at 12 and may run from 2 to 200 in steps of 1.
CNumericValue* MakeParam(const BuiltinParam& p) {
  auto* value = new CNumericValue;
  value->SetValue(p.value);
  value->SetMinimum(p.minimum);
  value->SetMaximum(p.maximum);
  value->SetStep(p.step);
  return value;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid. In the sources ':' names an output line and ':=' a working line; the PICK rows use
// ':=' for their helpers so that XG stays the sole output. Row order matters, because ListFormulas
// ranks by it.
const std::vector<BuiltinFormula>& BuiltinFormulas() {
  static const std::vector<BuiltinFormula> formulas = {
      {"MA", TECH, "均线", "MA1:MA(CLOSE,M1);MA2:MA(CLOSE,M2);MA3:MA(CLOSE,M3);MA4:MA(CLOSE,M4);",
       {{"M1", 5, 1, 250, 1}, {"M2", 10, 1, 250, 1}, {"M3", 20, 1, 250, 1}, {"M4", 60, 1, 250, 1}}},
      {"VOL", TECH, "成交量", "VOLUME:VOL,VOLSTICK;MAVOL1:MA(VOLUME,M1);MAVOL2:MA(VOLUME,M2);",
       {{"M1", 5, 1, 250, 1}, {"M2", 10, 1, 250, 1}}},
      {"MACD", TECH, "平滑异同平均",
       "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIF,MID);MACD:(DIF-DEA)*2,COLORSTICK;",
       {{"SHORT", 12, 2, 200, 1}, {"LONG", 26, 2, 200, 1}, {"MID", 9, 2, 200, 1}}},
      {"KDJ", TECH, "随机指标",
       "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;K:SMA(RSV,M1,1);D:SMA(K,M2,1);J:3*K-2*D;",
       {{"N", 9, 1, 100, 1}, {"M1", 3, 2, 40, 1}, {"M2", 3, 2, 40, 1}}},
      {"RSI", TECH, "相对强弱指标",
       "LC:=REF(CLOSE,1);RSI1:SMA(MAX(CLOSE-LC,0),N1,1)/SMA(ABS(CLOSE-LC),N1,1)*100;"
       "RSI2:SMA(MAX(CLOSE-LC,0),N2,1)/SMA(ABS(CLOSE-LC),N2,1)*100;"
       "RSI3:SMA(MAX(CLOSE-LC,0),N3,1)/SMA(ABS(CLOSE-LC),N3,1)*100;",
       {{"N1", 6, 2, 120, 1}, {"N2", 12, 2, 250, 1}, {"N3", 24, 2, 500, 1}}},
      {"BOLL", TECH, "布林线", "BOLL:MA(CLOSE,N);UB:BOLL+P*STD(CLOSE,N);LB:BOLL-P*STD(CLOSE,N);",
       {{"N", 20, 5, 300, 1}, {"P", 2, 1, 10, 1}}},
      {"DMI", TECH, "趋向指标",
       "MTR:=SUM(MAX(MAX(HIGH-LOW,ABS(HIGH-REF(CLOSE,1))),ABS(REF(CLOSE,1)-LOW)),N);"
       "HD:=HIGH-REF(HIGH,1);LD:=REF(LOW,1)-LOW;"
       "DMP:=SUM(IF(HD>0 AND HD>LD,HD,0),N);DMM:=SUM(IF(LD>0 AND LD>HD,LD,0),N);"
       "PDI:DMP*100/MTR;MDI:DMM*100/MTR;ADX:MA(ABS(MDI-PDI)/(MDI+PDI)*100,MM);ADXR:(ADX+REF(ADX,MM))/2;",
       {{"N", 14, 2, 90, 1}, {"MM", 6, 1, 60, 1}}},
      {"WR", TECH, "威廉指标",
       "WR1:100*(HHV(HIGH,N)-CLOSE)/(HHV(HIGH,N)-LLV(LOW,N));"
       "WR2:100*(HHV(HIGH,N1)-CLOSE)/(HHV(HIGH,N1)-LLV(LOW,N1));",
       {{"N", 10, 2, 100, 1}, {"N1", 6, 2, 100, 1}}},
      {"BIAS", TECH, "乖离率",
       "BIAS1:(CLOSE-MA(CLOSE,L1))/MA(CLOSE,L1)*100;BIAS2:(CLOSE-MA(CLOSE,L2))/MA(CLOSE,L2)*100;"
       "BIAS3:(CLOSE-MA(CLOSE,L3))/MA(CLOSE,L3)*100;",
       {{"L1", 6, 1, 300, 1}, {"L2", 12, 1, 300, 1}, {"L3", 24, 1, 300, 1}}},
      {"CCI", TECH, "商品路径指标", "TYP:=(HIGH+LOW+CLOSE)/3;CCI:(TYP-MA(TYP,N))/(0.015*AVEDEV(TYP,N));",
       {{"N", 14, 2, 100, 1}}},
      {"ATR", TECH, "真实波幅",
       "MTR:MAX(MAX(HIGH-LOW,ABS(REF(CLOSE,1)-HIGH)),ABS(REF(CLOSE,1)-LOW));ATR:MA(MTR,N);",
       {{"N", 14, 2, 100, 1}}},
      {"TRIX", TECH, "三重指数平滑平均线",
       "MTR:=EMA(EMA(EMA(CLOSE,N),N),N);TRIX:(MTR-REF(MTR,1))/REF(MTR,1)*100;MATRIX:MA(TRIX,M);",
       {{"N", 12, 3, 100, 1}, {"M", 9, 3, 100, 1}}},
      {"OBV", TECH, "累积能量线",
       "VA:=IF(CLOSE>REF(CLOSE,1),VOL,-VOL);OBV:SUM(IF(CLOSE=REF(CLOSE,1),0,VA),0);MAOBV:MA(OBV,M);",
       {{"M", 30, 2, 100, 1}}},
      {"PSY", TECH, "心理线", "PSY:COUNT(CLOSE>REF(CLOSE,1),N)/N*100;PSYMA:MA(PSY,M);",
       {{"N", 12, 2, 100, 1}, {"M", 6, 2, 100, 1}}},
      {"BRAR", TECH, "情绪指标",
       "BR:SUM(MAX(0,HIGH-REF(CLOSE,1)),N)/SUM(MAX(0,REF(CLOSE,1)-LOW),N)*100;"
       "AR:SUM(HIGH-OPEN,N)/SUM(OPEN-LOW,N)*100;",
       {{"N", 26, 2, 120, 1}}},
      {"DMA", TECH, "平均差", "DIF:MA(CLOSE,N1)-MA(CLOSE,N2);DIFMA:MA(DIF,M);",
       {{"N1", 10, 2, 60, 1}, {"N2", 50, 2, 250, 1}, {"M", 10, 2, 100, 1}}},
      {"ROC", TECH, "变动率指标", "ROC:100*(CLOSE-REF(CLOSE,N))/REF(CLOSE,N);MAROC:MA(ROC,M);",
       {{"N", 12, 2, 120, 1}, {"M", 6, 2, 60, 1}}},
      {"MTM", TECH, "动量线", "MTM:CLOSE-REF(CLOSE,N);MTMMA:MA(MTM,M);",
       {{"N", 12, 2, 120, 1}, {"M", 6, 2, 60, 1}}},
      {"EMV", TECH, "简易波动指标",
       "VOLUME:=MA(VOL,N)/VOL;MID:=100*(HIGH+LOW-REF(HIGH+LOW,1))/(HIGH+LOW);"
       "EMV:MA(MID*VOLUME*(HIGH-LOW)/MA(HIGH-LOW,N),N);MAEMV:MA(EMV,M);",
       {{"N", 14, 2, 90, 1}, {"M", 9, 2, 60, 1}}},
      {"EXPMA", TECH, "指数平均线", "EXP1:EMA(CLOSE,M1);EXP2:EMA(CLOSE,M2);",
       {{"M1", 12, 1, 250, 1}, {"M2", 50, 1, 250, 1}}},
      {"VR", TECH, "成交量变异率",
       "TH:=SUM(IF(CLOSE>REF(CLOSE,1),VOL,0),N);TL:=SUM(IF(CLOSE<REF(CLOSE,1),VOL,0),N);"
       "TQ:=SUM(IF(CLOSE=REF(CLOSE,1),VOL,0),N);VR:100*(TH*2+TQ)/(TL*2+TQ);MAVR:MA(VR,M);",
       {{"N", 26, 5, 300, 1}, {"M", 6, 1, 100, 1}}},
      // Selection conditions: one output line, 1 on the bars that meet the condition.
      {"JXJC", PICK, "均线金叉", "XG:CROSS(MA(CLOSE,N1),MA(CLOSE,N2));",
       {{"N1", 5, 1, 120, 1}, {"N2", 10, 1, 250, 1}}},
      {"MACDJC", PICK, "MACD金叉",
       "DIF:=EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:=EMA(DIF,MID);XG:CROSS(DIF,DEA);",
       {{"SHORT", 12, 2, 200, 1}, {"LONG", 26, 2, 200, 1}, {"MID", 9, 2, 200, 1}}},
      {"KDJJC", PICK, "KDJ金叉",
       "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;K:=SMA(RSV,M1,1);D:=SMA(K,M2,1);XG:CROSS(K,D);",
       {{"N", 9, 1, 100, 1}, {"M1", 3, 2, 40, 1}, {"M2", 3, 2, 40, 1}}},
      {"RSICM", PICK, "RSI超卖",
       "LC:=REF(CLOSE,1);RSI:=SMA(MAX(CLOSE-LC,0),N,1)/SMA(ABS(CLOSE-LC),N,1)*100;XG:RSI<LL;",
       {{"N", 6, 2, 100, 1}, {"LL", 20, 1, 50, 1}}},
      {"FLSZ", PICK, "放量上涨", "XG:CLOSE>REF(CLOSE,1) AND VOL>M*MA(VOL,N);",
       {{"N", 5, 2, 60, 1}, {"M", 2, 1, 10, 1}}},
      {"CXG", PICK, "创新高", "XG:HIGH>=HHV(HIGH,N);", {{"N", 20, 2, 250, 1}}},
  };
  return formulas;
}

// The caller receives the value with the formula held inside it. Parameters after the eighth would
// be left out without a message, so a longer row needs a larger kMaxParams.
CExpValue* MakeBuiltinValue(const BuiltinFormula& builtin) {
  auto* formula = new CExpression;
  formula->SetName(builtin.name);
  formula->SetKind(builtin.kind);
  // The text is stored without calling Compile, so a mistake in a table row shows up when the
  // formula is first compiled, not here.
  formula->SetSource(CString(builtin.source));
  formula->SetTexts(builtin.description, "", "");
  for (size_t i = 0; i < builtin.params.size() && i < kMaxParams; ++i)
    formula->AddParameter(builtin.params[i].name, MakeParam(builtin.params[i]));
  auto* value = new CExpValue;
  value->SetHeldObject(formula);
  return value;
}

// A formula already in the map wins over the built-in with its key. A second call on the same map
// therefore adds nothing and returns 0.
int AddBuiltinFormulas(CFormulaNameMap* map) {
  if (map == nullptr) return 0;
  int added = 0;
  for (const BuiltinFormula& builtin : BuiltinFormulas()) {
    const CString key = MakeFormulaKey(builtin.name, builtin.kind);
    // Looked up before the value is made, so nothing is allocated for a key that is taken.
    if (map->LookupValue(key)) continue;
    map->SetAt(key, MakeBuiltinValue(builtin));
    ++added;
  }
  return added;
}

// The tests run from left to right and stop at the first failure: no map, no file, a file over
// 8388608 bytes, then the read itself. They all end in the same log line, with the fallback text
// telling the user what is used instead.
BOOL ReadFormulaPack(LPCSTR path, CFormulaNameMap* into, LPCSTR fallback) {
  CFileStatus status;
  if (into && CFile::GetStatus(path, status) && status.m_size <= kMaxPackBytes &&
      CExpression::CompileFile(0, into, nullptr, nullptr, nullptr, path, nullptr, nullptr))
    return TRUE;
  WriteRunLog(CString("公式文件") + path + "已损坏,未读入," + fallback);
  return FALSE;
}

BOOL LoadFormulaStore(CFormulaNameMap* map, LPCSTR packPath) {
  if (map == nullptr) return FALSE;
  // The built-ins go in before the file is touched, so the map is usable on both early returns
  // below.
  AddBuiltinFormulas(map);
  // A null path and an empty one both mean the default pack.
  const CString path = (packPath && *packPath) ? CString(packPath) : GetFormulaPackPath();
  CFileStatus status;
  // A missing file is the normal first start, not an error. The map is written out as it stands,
  // including whatever the caller had put in before, and TRUE says that the map is ready, whatever
  // became of the write.
  if (!CFile::GetStatus(path, status)) {
    SaveFormulaStore(map, path);
    return TRUE;
  }
  // Read into a map of its own first: a damaged pack must not replace half of the formulas.
  CFormulaNameMap pack;
  if (!ReadFormulaPack(path, &pack, "使用系统公式")) {
    // Entries read before the damage are discarded with the temporary map.
    DestroyNameMap(&pack, FALSE);
    return FALSE;
  }
  // The values move to the store's map, in the pack's order.
  std::vector<std::pair<CString, CValue*>> entries;
  // The entries are collected first because RemoveKey changes the map whose order list is being
  // walked.
  CPtrList* order = pack.GetOrderList();
  for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos;) {
    auto* value = static_cast<CValue*>(order->GetNext(pos));
    const CString key = pack.FindKeyOf(value);
    if (!key.IsEmpty()) entries.emplace_back(key, value);
  }
  for (auto& [key, value] : entries) {
    // Each value leaves the pack's map before it enters the other one. Otherwise the final
    // DestroyNameMap would also reach values that the store now holds.
    pack.RemoveKey(key);
    // A pack entry with a built-in's key takes its place: a saved MA replaces the built-in MA,
    // while built-ins that the pack lacks remain.
    map->SetAt(key, value);
  }
  DestroyNameMap(&pack, FALSE);
  return TRUE;
}

// The whole map is written each time, built-ins included, even when a single formula changed.
BOOL SaveFormulaStore(CFormulaNameMap* map, LPCSTR packPath) {
  if (map == nullptr) return FALSE;
  const CString path = (packPath && *packPath) ? CString(packPath) : GetFormulaPackPath();
  return CExpression::CompileFile(1, map, nullptr, nullptr, nullptr, path, nullptr, nullptr) ? TRUE : FALSE;
}

// The pointers lead into objects held by the map's values. Callers must not delete them, and must
// not use them once the map has dropped the value.
std::vector<CExpression*> ListFormulas(const CFormulaNameMap* map, int kind) {
  std::vector<CExpression*> out;
  // The pack keeps the map's hash order: listed, the built-ins come in their own order, then the
  // user's formulas by name.
  static const std::map<CString, size_t> rank = [] {
    std::map<CString, size_t> r;
    // The size is taken before the insertion, so ranks count up from 0: MA gets 0, VOL 1.
    for (const BuiltinFormula& b : BuiltinFormulas()) r.emplace(MakeFormulaKey(b.name, b.kind), r.size());
    return r;
  }();
  auto rankOf = [](const CExpression* f) {
    auto it = rank.find(MakeFormulaKey(f->GetName(), f->GetKind()));
    // A formula that is not built in gets the size of the table, one more than the highest rank,
    // and so sorts after the built-ins.
    return it == rank.end() ? rank.size() : it->second;
  };
  // A null map gives an empty list.
  CPtrList* order = map ? map->GetOrderList() : nullptr;
  for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos;) {
    auto* value = static_cast<CValue*>(order->GetNext(pos));
    CExpression* formula = value ? value->GetExpression() : nullptr;
    // Values that hold no expression, or one without a name, are passed over.
    if (formula == nullptr || formula->GetName().IsEmpty()) continue;
    if (kind == 0 || formula->GetKind() == kind) out.push_back(formula);
  }
  std::stable_sort(out.begin(), out.end(), [&](const CExpression* a, const CExpression* b) {
    const size_t ra = rankOf(a), rb = rankOf(b);
    if (ra != rb) return ra < rb;
    // Formulas of equal rank compare byte by byte, which puts names in Chinese characters after
    // those in ASCII letters. Equal names of different kinds keep the map's order, because the
    // sort is stable.
    return strcmp(a->GetName(), b->GetName()) < 0;
  });
  return out;
}

}  // namespace ruzizev
