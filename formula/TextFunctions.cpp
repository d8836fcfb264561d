// Texts and icon marks travel in the extensions of the output values, where the chart reads them
// when it draws the line; POW raises a value or every bar of a series to an integer power.
#include <cmath>

#include "formula/DataBuiltins.h"
#include "foundation/PackedDate.h"
#include "foundation/ProgramPaths.h"

namespace {

// Refuses FORMULA_INVALID alone: zero and FORMULA_LOWMARK pass, unlike in ValuePair::IsValidFor.
inline bool ValidArgument(double v) { return v != FORMULA_INVALID; }

// A fresh extension for an element; the old one is given back first.
FormulaValueExt* NewExtension(FormulaValue& element) { return element.SetExt(nullptr, 1); }

// The first flag says that the element carries an icon, the second which one. Without an extension
// the element just stays unmarked.
void MarkIcon(FormulaValue& element, BYTE icon, const CString* picture) {
  FormulaValueExt* ext = NewExtension(element);
  if (ext == nullptr) return;
  ext->flags[0] = 1;
  ext->flags[1] = icon;
  if (picture) ext->SetText(*picture);
}

}  // namespace

// Gives one element per argument, not per bar, and evaluates nothing: with a literal, a number and
// a literal as arguments, elements 0 and 2 carry text and element 1 stays bare, so a text's index
// is its argument's position.
FormulaValue FnStrOut(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  const int n = ArgumentCount(args);
  if (formula == nullptr || slot == nullptr || n == 0) {
    *status = 0;
    return FORMULA_INVALID;
  }
  slot->SetSize(n, FORMULA_INVALID);
  if (slot->data == nullptr) return FORMULA_SERIES;
  for (int i = 0; i < n; ++i) {
    const CString* text = LiteralText(ArgumentNode(args, i));
    if (text == nullptr || text->IsEmpty()) continue;
    if (FormulaValueExt* ext = NewExtension(slot->data[i])) ext->SetText(*text);
  }
  return FORMULA_SERIES;
}

// Writes each bar's date as the number and its formatted text into the extension. The format must
// be a non-empty literal, since one format serves all bars.
FormulaValue FnDateToStr(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  if (formula == nullptr || slot == nullptr || ArgumentCount(args) == 0) {
    *status = 0;
    return FORMULA_INVALID;
  }
  ExpNode* dateNode = ArgumentNode(args, 0);
  ExpNode* formatNode = ArgumentNode(args, 1);
  if (GetDataSource(formula, args, slot, status) == nullptr || dateNode == nullptr || formatNode == nullptr)
    return FORMULA_INVALID;
  CalcSeries dates(slot);
  formula->Evaluate(dateNode, &dates);
  const CString* format = LiteralText(formatNode);
  if (format == nullptr || format->IsEmpty()) return FORMULA_INVALID;
  if (dates.data == nullptr) return FORMULA_INVALID;  // a single date has no bars to stand on
  const int n = dates.count;
  slot->SetSize(n, FORMULA_INVALID);
  if (slot->data == nullptr) return FORMULA_SERIES;
  const int first = FirstValidIndex(dates.data, n);
  // With no valid date the loop starts at n and does nothing; with the first valid one at bar 3,
  // bars 0 to 2 keep the invalid fill.
  for (int i = first < 0 ? n : first; i < n; ++i) {
    FormulaValueExt* ext = NewExtension(slot->data[i]);
    const double date = dates.data[i].value;
    // The number is stored before the checks, so a bar whose date yields no text still has its
    // value.
    slot->data[i].value = date;
    if (ext == nullptr || !ValidArgument(date)) continue;
    const CTime when = PackedDateToTime((UINT)TruncateToInt(date));
    if (when.GetTime() > 0) ext->SetText(when.Format(*format));
  }
  return FORMULA_SERIES;
}

// The price gives each bar its number and the condition picks the bars that get the icon. Either
// may be a series or a single number, but one of them must be a series to supply the bars.
FormulaValue FnDrawIcon(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  if (ArgumentCount(args) < 2) {
    *status = 0;
    return 0.0;
  }
  ExpNode* conditionNode = ArgumentNode(args, 0);
  ExpNode* priceNode = ArgumentNode(args, 1);
  ExpNode* iconNode = ArgumentNode(args, 2);
  if (conditionNode == nullptr || priceNode == nullptr || iconNode == nullptr) return 0.0;
  if (formula == nullptr || slot == nullptr || GetDataSource(formula, args, slot, status) == nullptr)
    return FORMULA_INVALID;
  CalcSeries conditions(slot), prices(slot), icons(slot);
  const double condition = formula->Evaluate(conditionNode, &conditions);
  const double price = formula->Evaluate(priceNode, &prices);
  // One icon number serves all bars, and the cast keeps its low byte: 258 becomes 2.
  const BYTE icon = (BYTE)TruncateToInt(formula->Evaluate(iconNode, &icons));
  if (conditions.data == nullptr && prices.data == nullptr) return FORMULA_INVALID;

  CString picture;
  const CString* pictureText = nullptr;
  // A literal names a picture only if it is a plain file name, because it is joined to a folder
  // path; otherwise the marks carry just the icon number.
  if (const CString* name = LiteralText(iconNode); name && IsPlainFileName(*name)) {
    picture = GetSpecialPath(SF_EXTERNDLL) + *name + ".bmp";
    pictureText = &picture;
  }
  // The longer series sets the size. With 100 conditions and 80 prices there are 100 elements, and
  // the last 20 stay invalid for want of a price.
  const int n = conditions.count > prices.count ? conditions.count : prices.count;
  slot->SetSize(n, FORMULA_INVALID);
  slot->SetFlag(CALC_DRAWING);
  if (slot->data == nullptr) return FORMULA_SERIES;
  auto holds = [](double v) { return ValidArgument(v) && v != 0.0; };
  for (int i = 0; i < n; ++i) {
    FormulaValue& out = slot->data[i];
    if (prices.data) {
      if (i >= prices.count) continue;
      // The price is copied on unmarked bars too, so the line runs on between icons; with a single
      // price, below, unmarked bars stay invalid.
      out.value = prices.data[i].value;
      const bool marked = conditions.data ? (i < conditions.count && holds(conditions.data[i].value))
                                          : (holds(condition) && ValidArgument(out.value));
      if (marked) MarkIcon(out, icon, pictureText);
    } else if (i < conditions.count && holds(conditions.data[i].value)) {
      out.value = price;
      MarkIcon(out, icon, pictureText);
    }
  }
  return FORMULA_SERIES;
}

// A single base gives a single number through PowInt; a series is raised bar by bar into the slot.
// The exponent is cut to a whole number first.
FormulaValue FnPow(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  if (ArgumentCount(args) == 0) {
    *status = 0;
    return FORMULA_INVALID;
  }
  ExpNode* baseNode = ArgumentNode(args, 0);
  if (baseNode == nullptr || formula == nullptr) return FORMULA_INVALID;
  // The exponent is meant to be one number; a series there has no single power to take.
  CalcSeries exponents(slot);
  const double exponentValue = formula->Evaluate(ArgumentNode(args, 1), &exponents);
  if (exponents.data != nullptr || !ValidArgument(exponentValue)) return FORMULA_INVALID;
  const int exponent = TruncateToInt(exponentValue);
  CQvDataSource* source = GetDataSource(formula, args, slot, status);
  // Even a power of two plain numbers needs a data source with at least one bar.
  if (source == nullptr || source->GetCount() == 0) return FORMULA_INVALID;
  CalcSeries bases(slot);
  const double base = formula->Evaluate(baseNode, &bases);
  if (bases.data == nullptr) return ValidArgument(base) ? PowInt(base, exponent) : FORMULA_INVALID;
  // Checked only here because a single-number result is returned without writing to the slot.
  if (slot == nullptr) return FORMULA_INVALID;
  slot->SetSize(bases.count, FORMULA_INVALID);
  // Invalid bars are skipped and keep the fill; raised to a power, the marker would turn into an
  // ordinary-looking number.
  if (slot->data)
    for (int i = 0; i < bases.count; ++i)
      if (ValidArgument(bases.data[i].value)) slot->data[i].value = std::pow(bases.data[i].value, exponent);
  return FORMULA_SERIES;
}
