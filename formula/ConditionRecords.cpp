/*
 * Copies, frees and archives a tree of condition records in which each list owns its elements.
 * Every level handles its own fields and hands the call down to the elements below it. The order
 * of the fields in each Serialize is the archive layout, so its writing and reading halves must
 * change together. Lists are stored as a count followed by the elements, and both copying and
 * loading empty the target list first.
 */
#include "formula/ConditionRecords.h"

#include "mfc/Archive.h"

void ByteTwoTexts::CopyFrom(const ByteTwoTexts* other) {
  if (other == nullptr) return;
  mark = other->mark;
  first = other->first;
  second = other->second;
}

void ByteTwoTexts::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << mark << first << second;
  else
    ar >> mark >> first >> second;
}

void FormulaItemInfo::CopyFrom(const FormulaItemInfo* other) {
  if (other == nullptr) return;
  name = other->name;
  value = other->value;
  width = other->width;
  text = other->text;
  marks.CopyFrom(&other->marks);
}

void FormulaItemInfo::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << name << value << width << text;
  else
    ar >> name >> value >> width >> text;
  marks.Serialize(ar);
}

ConditionItem::~ConditionItem() {
  // The array holds untyped pointers, so the entries are deleted through their real type before
  // the array itself goes.
  RemoveItems();
  delete items;
}

void ConditionItem::RemoveItems() {
  for (INT_PTR i = 0; i < items->GetSize(); ++i) delete static_cast<FormulaItemInfo*>(items->GetAt(i));
  items->RemoveAll();
}

void ConditionItem::CopyFrom(const ConditionItem* other) {
  // Copying onto itself must stop here: RemoveItems below would free the very entries to be read.
  if (other == nullptr || other == this) return;
  text = other->text;
  a = other->a, b = other->b, c = other->c, d = other->d, e = other->e;
  RemoveItems();
  for (INT_PTR i = 0; i < other->items->GetSize(); ++i) {
    auto* info = new FormulaItemInfo;
    info->CopyFrom(static_cast<FormulaItemInfo*>(other->items->GetAt(i)));
    items->Add(info);
  }
}

void ConditionItem::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The count is cast to int because INT_PTR changes width between 32-bit and 64-bit builds, and
    // the reading side takes an int.
    ar << text << a << b << c << d << e << (int)items->GetSize();
    for (INT_PTR i = 0; i < items->GetSize(); ++i) static_cast<FormulaItemInfo*>(items->GetAt(i))->Serialize(ar);
    return;
  }
  int count = 0;
  ar >> text >> a >> b >> c >> d >> e >> count;
  RemoveItems();
  for (int i = 0; i < count; ++i) {
    auto* info = new FormulaItemInfo;
    // The entry joins the list before it is read, so if reading throws, the destructor still frees
    // it.
    items->Add(info);
    info->Serialize(ar);
  }
}

ConditionGroup::~ConditionGroup() {
  RemoveAll();
  delete items;
}

void ConditionGroup::RemoveAll() {
  for (INT_PTR i = 0; i < items->GetSize(); ++i) delete static_cast<ConditionItem*>(items->GetAt(i));
  items->RemoveAll();
}

void ConditionGroup::CopyFrom(const ConditionGroup* other) {
  if (other == nullptr || other == this) return;
  name = other->name;
  RemoveAll();
  for (INT_PTR i = 0; i < other->items->GetSize(); ++i) {
    auto* item = new ConditionItem;
    item->CopyFrom(static_cast<ConditionItem*>(other->items->GetAt(i)));
    items->Add(item);
  }
}

void ConditionGroup::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << name << (int)items->GetSize();
    for (INT_PTR i = 0; i < items->GetSize(); ++i) static_cast<ConditionItem*>(items->GetAt(i))->Serialize(ar);
    return;
  }
  int count = 0;
  ar >> name >> count;
  RemoveAll();
  for (int i = 0; i < count; ++i) {
    auto* item = new ConditionItem;
    // Added before it is read, for the same ownership reason as the entries of an item.
    items->Add(item);
    item->Serialize(ar);
  }
}

void ConditionFileHeader::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << count << version << signature;
  else
    ar >> count >> version >> signature;
}
