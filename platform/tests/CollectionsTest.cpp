/*
 * Checks the array, list and map classes for contents, order, growth and refused arguments. Most
 * tests change a container and then flatten it with Items or Keys into a std::vector, so one
 * comparison covers both contents and order. Refused calls go through ThrowsInvalidArg, which
 * turns the thrown exception into a bool. The typed pointer containers are filled with addresses
 * of locals, so they must hold the pointers without owning them.
 */
#include "mfc/Collections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// True only if the call throws a CInvalidArgException. These exceptions are thrown as pointers, so
// the handler has to Delete them, and the class must be asked for before that. A call that throws
// nothing gives false.
template <class F>
bool ThrowsInvalidArg(F&& f) {
  try {
    f();
  } catch (CException* e) {
    bool ok = e->IsKindOf(RUNTIME_CLASS(CInvalidArgException));
    e->Delete();
    return ok;
  }
  return false;
}

std::vector<int> Items(const CArray<int, int>& a) {
  return std::vector<int>(a.GetData(), a.GetData() + a.GetSize());
}

// ---- arrays

TEST(Array, GrowsInsertsAndRemoves) {
  CArray<int, int> a;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Add(i * 10), i);
  a.InsertAt(2, 99, 2);
  EXPECT_EQ(Items(a), (std::vector<int>{0, 10, 99, 99, 20, 30, 40}));
  // The arguments are index and count: 10 and both 99s go.
  a.RemoveAt(1, 3);
  EXPECT_EQ(Items(a), (std::vector<int>{0, 20, 30, 40}));
  // Past the end: the gap is filled with zeroes.
  a.InsertAt(6, 7);
  EXPECT_EQ(Items(a), (std::vector<int>{0, 20, 30, 40, 0, 0, 7}));
  a.SetAtGrow(8, 5);
  EXPECT_EQ(a.GetSize(), 9);
  EXPECT_EQ(a[7], 0);
  a.SetSize(2);
  EXPECT_EQ(Items(a), (std::vector<int>{0, 20}));
  // The slots that held 30 and 40 before the shrink must come back as zeroes, not with their old
  // values.
  a.SetSize(4);
  EXPECT_EQ(Items(a), (std::vector<int>{0, 20, 0, 0}));
  EXPECT_EQ(a.GetUpperBound(), 3);

  CArray<int, int> b;
  b.Add(1);
  // Append returns the index of the first element it added, which is the old size, 1.
  EXPECT_EQ(b.Append(a), 1);
  EXPECT_EQ(Items(b), (std::vector<int>{1, 0, 20, 0, 0}));
  b.Copy(a);
  EXPECT_EQ(Items(b), Items(a));
  // Inserting an array into itself needs its elements read before the tail is shifted: {0, 20, 0,
  // 0} goes in whole between the first 0 and the 20.
  b.InsertAt(1, &b);
  EXPECT_EQ(Items(b), (std::vector<int>{0, 0, 20, 0, 0, 20, 0, 0}));
}

TEST(Array, GrowsInStepsThatKeepTheDataInPlace) {
  // No step given: the first element alone, then blocks of at least 4.
  CArray<int, int> a;
  a.Add(0);
  a.Add(1);
  // Taken after the second Add, when there is room for 1 + 4 = 5 elements, so the three that
  // follow must not move the block.
  const int* block = a.GetData();
  for (int i = 2; i < 5; ++i) a.Add(i);
  EXPECT_EQ(a.GetData(), block);

  // A step of 64 reserves room for 64 elements at the first one.
  CArray<int, int> b;
  // Sets the growth step while the array stays empty.
  b.SetSize(0, 64);
  b.Add(0);
  block = b.GetData();
  for (int i = 1; i < 64; ++i) b.Add(i);
  EXPECT_EQ(b.GetData(), block);
  b.FreeExtra();
  EXPECT_EQ(b.GetSize(), 64);
  EXPECT_EQ(b[63], 63);
}

TEST(Array, BadIndexThrowsInvalidArgument) {
  CArray<int, int> a;
  a.SetSize(3);
  const CArray<int, int>& ca = a;
  // With three elements the valid indexes are 0 to 2. RemoveAt(2, 2) starts inside but would end
  // past the last element, and an insert of no elements is refused as well.
  EXPECT_TRUE(ThrowsInvalidArg([&] { a.GetAt(3); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { ca.GetAt(-1); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { a[3] = 1; }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { a.SetAt(5, 1); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { a.ElementAt(-2); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { a.RemoveAt(2, 2); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { a.RemoveAt(-1); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { a.InsertAt(0, 1, 0); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { a.SetAtGrow(-1, 1); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { a.SetSize(-1); }));
  // Append refuses the array itself, although InsertAt accepts it.
  EXPECT_TRUE(ThrowsInvalidArg([&] { a.Append(a); }));
  EXPECT_EQ(a.GetSize(), 3);
}

TEST(Array, AddingAnOwnElementSurvivesGrowth) {
  CStringArray names;
  names.Add(CString("first"));
  // The argument can refer to an element in the very block that Add replaces when it grows, so its
  // value must be secured before the old block is released. The InsertAt loop below adds the
  // shifting of elements to the same problem.
  for (int i = 0; i < 40; ++i) names.Add(names[0]);
  EXPECT_EQ(names.GetSize(), 41);
  EXPECT_STREQ((LPCSTR)names[40], "first");

  CArray<std::string> words;
  words.Add("w");
  for (int i = 0; i < 40; ++i) words.InsertAt(0, words[words.GetUpperBound()]);
  EXPECT_EQ(words[0], "w");
}

TEST(Array, StringElementsMoveWithoutLoss) {
  CStringArray a;
  for (int i = 0; i < 20; ++i) {
    CString s;
    s.Format("item%d", i);
    a.Add(s);
  }
  a.RemoveAt(0, 5);
  a.InsertAt(3, CString("mid"), 2);
  EXPECT_STREQ((LPCSTR)a[0], "item5");
  EXPECT_STREQ((LPCSTR)a[3], "mid");
  // Index 3 held item8 once the first five were gone, and the two inserted strings push it to 5.
  EXPECT_STREQ((LPCSTR)a[5], "item8");
  EXPECT_STREQ((LPCSTR)a[a.GetUpperBound()], "item19");
}

// A record whose constructor sets one field: the others read 0, as the class library left them.
struct PartlyInitialised {
  // Leaves value and name unset, so their zeroes can only come from the array clearing the memory.
  // That has to happen before the constructor runs, or tag would lose its 5.
  PartlyInitialised() { tag = 5; }
  int tag;
  int value;
  char name[8];
};

TEST(Array, NewElementsStartZeroed) {
  CArray<PartlyInitialised> a;
  a.SetSize(3);
  for (INT_PTR i = 0; i < a.GetSize(); ++i) {
    EXPECT_EQ(a[i].tag, 5);
    EXPECT_EQ(a[i].value, 0);
    EXPECT_EQ(a[i].name[7], 0);
  }
}

class CTestItem : public CObject {
 public:
  explicit CTestItem(int v) : value(v) {}
  int value;
};

TEST(Array, TypedPointerArrayHandsBackItsType) {
  CTypedPtrArray<CObArray, CTestItem*> items;
  CTestItem one(1), two(2);
  items.Add(&one);
  items.InsertAt(0, &two);
  EXPECT_EQ(items[0]->value, 2);
  EXPECT_EQ(items.GetAt(1)->value, 1);
  // ElementAt gives a reference to the stored pointer, so the assignment changes the array itself.
  items.ElementAt(1) = &two;
  EXPECT_EQ(items[1], &two);

  CTypedPtrArray<CPtrArray, int*> ptrs;
  int x = 3;
  // Growing from empty to index 2 leaves null pointers at 0 and 1.
  ptrs.SetAtGrow(2, &x);
  EXPECT_EQ(ptrs[0], nullptr);
  EXPECT_EQ(*ptrs[2], 3);
}

// ---- lists

std::vector<int> Items(const CList<int, int>& list) {
  std::vector<int> out;
  // GetNext returns the element at pos and then moves pos on; it becomes null after the tail,
  // which ends the loop.
  for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetNext(pos));
  return out;
}

TEST(List, AddsFindsAndRemovesByPosition) {
  CList<int, int> list;
  list.AddTail(2);
  list.AddTail(3);
  list.AddHead(1);
  POSITION three = list.Find(3);
  ASSERT_NE(three, nullptr);
  list.InsertBefore(three, 25);
  list.InsertAfter(three, 4);
  // A null position stands for the whole list: before it is the head, after it is the tail.
  list.InsertBefore(nullptr, 0);
  list.InsertAfter(nullptr, 5);
  EXPECT_EQ(Items(list), (std::vector<int>{0, 1, 2, 25, 3, 4, 5}));
  EXPECT_EQ(list.GetAt(list.FindIndex(3)), 25);
  EXPECT_EQ(list.FindIndex(7), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);
  EXPECT_EQ(list.Find(9), nullptr);

  list.RemoveAt(list.Find(25));
  list.RemoveAt(list.GetHeadPosition());
  list.RemoveAt(list.GetTailPosition());
  EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(list.RemoveHead(), 1);
  EXPECT_EQ(list.RemoveTail(), 4);
  EXPECT_EQ(list.GetHead(), 2);
  EXPECT_EQ(list.GetTail(), 3);

  std::vector<int> backwards;
  for (POSITION pos = list.GetTailPosition(); pos;) backwards.push_back(list.GetPrev(pos));
  EXPECT_EQ(backwards, (std::vector<int>{3, 2}));

  // Finding again after a hit walks on from there.
  list.AddTail(2);
  // The list is now 2, 3, 2. A search given a position starts behind it, so the third one finds
  // nothing.
  POSITION first = list.Find(2);
  POSITION second = list.Find(2, first);
  EXPECT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(list.Find(2, second), nullptr);
}

TEST(List, AppendsListsIncludingItself) {
  CList<int, int> list, other;
  list.AddTail(1);
  list.AddTail(2);
  other.AddTail(8);
  other.AddTail(9);
  // The other list goes in as a block in its own order, 8 then 9, not reversed by adding its
  // elements to the head one at a time.
  list.AddHead(&other);
  list.AddTail(&other);
  EXPECT_EQ(Items(list), (std::vector<int>{8, 9, 1, 2, 8, 9}));
  // Only the elements present at the start may be copied; a walk to the moving tail would never
  // end.
  other.AddTail(&other);
  EXPECT_EQ(Items(other), (std::vector<int>{8, 9, 8, 9}));
  other.AddHead(&other);
  EXPECT_EQ(other.GetCount(), 8);
}

TEST(List, EmptyListAndNullPositionThrow) {
  CList<int, int> list;
  EXPECT_TRUE(ThrowsInvalidArg([&] { list.GetHead(); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { list.RemoveTail(); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { list.RemoveAt(nullptr); }));
  POSITION pos = nullptr;
  EXPECT_TRUE(ThrowsInvalidArg([&] { list.GetNext(pos); }));
  // Emptied by removal, the list takes new elements as before.
  list.AddTail(1);
  list.RemoveHead();
  EXPECT_TRUE(list.IsEmpty());
  list.AddTail(2);
  EXPECT_EQ(Items(list), (std::vector<int>{2}));
}

TEST(List, StringAndTypedListsKeepTheirElements) {
  CStringList names;
  names.AddTail(CString("\xD6\xD0\xB9\xFA"));
  names.AddHead(CString("a"));
  // The key is a separate CString, so Find has to compare text and not addresses.
  POSITION pos = names.Find(CString("\xD6\xD0\xB9\xFA"));
  ASSERT_NE(pos, nullptr);
  EXPECT_STREQ((LPCSTR)names.GetAt(pos), "\xD6\xD0\xB9\xFA");

  CTypedPtrList<CObList, CTestItem*> items;
  CTestItem one(1), two(2);
  items.AddTail(&one);
  items.AddHead(&two);
  POSITION p = items.GetHeadPosition();
  EXPECT_EQ(items.GetNext(p)->value, 2);
  EXPECT_EQ(items.GetNext(p)->value, 1);

  // A list of objects is itself an object: adding a list must add its elements.
  CTypedPtrList<CObList, CTestItem*> more;
  more.AddTail(&one);
  items.AddTail(&more);
  items.AddHead(&more);
  EXPECT_EQ(items.GetCount(), 4);
  EXPECT_EQ(items.GetHead(), &one);
  CObList plain;
  plain.AddTail(&items);
  // Four elements, not one: the list was taken apart and not stored as a single object.
  EXPECT_EQ(plain.GetCount(), 4);
  EXPECT_EQ(items.RemoveTail(), &one);
}

// ---- maps

template <class MAP, class K, class V>
std::vector<K> Keys(const MAP& map) {
  // K and V can't be deduced from the map, so callers name them; they must fit the reference
  // parameters of GetNextAssoc.
  std::vector<K> keys;
  K key{};
  V value{};
  for (POSITION pos = map.GetStartPosition(); pos;) {
    map.GetNextAssoc(pos, key, value);
    keys.push_back(key);
  }
  return keys;
}

TEST(Map, IntegerKeysIterateInBucketOrderNewestFirst) {
  // Buckets of 17: 1, 5 and 272 share bucket 0 (272 >> 4 = 17), 20 and 300 share bucket 1.
  CMap<int, int, int, int> map;
  for (int key : {1, 300, 20, 5, 272}) map[key] = key * 2;
  EXPECT_EQ((Keys<decltype(map), int, int>(map)), (std::vector<int>{272, 5, 1, 20, 300}));
  EXPECT_EQ(map.GetHashTableSize(), 17u);

  int value = 0;
  EXPECT_TRUE(map.Lookup(300, value));
  EXPECT_EQ(value, 600);
  EXPECT_FALSE(map.Lookup(301, value));
  // Negative keys hash as their unsigned value.
  map.SetAt(-1, 9);
  // 0xFFFFFFFF >> 4 is 0x0FFFFFFF; a signed shift would keep the upper bits set.
  EXPECT_EQ(HashKey<int>(-1), 0x0FFFFFFFu);
  EXPECT_TRUE(map.RemoveKey(5));
  EXPECT_FALSE(map.RemoveKey(5));
  EXPECT_EQ(map.GetCount(), 5);
}

TEST(Map, StringKeysHashOverSignedBytes) {
  struct Case {
    const char* key;
    UINT hash;
  } cases[] = {
      {"", 0u},
      {"abc", 108966u},
      {"\xD6\xD0", 4294965862u},  // two GBK bytes, each negative as a signed char
  };
  // Each step is hash * 33 + byte: "abc" gives 97, then 97 * 33 + 98 = 3299, then 3299 * 33 + 99 =
  // 108966. The GBK pair is -42 * 33 - 48 = -1434, wrapped to 32 bits. Both key types must agree,
  // or an entry stored under one could not be found with the other.
  for (const Case& c : cases) {
    EXPECT_EQ(HashKey<LPCSTR>(c.key), c.hash) << c.key;
    EXPECT_EQ(HashKey<const CString&>(CString(c.key)), c.hash) << c.key;
  }

  // "a" and "r" fall in bucket 12 of 17, "b" in 13.
  CMapStringToString map;
  map.SetAt("a", "1");
  map.SetAt("b", "2");
  map.SetAt("r", "3");
  EXPECT_EQ((Keys<CMapStringToString, CString, CString>(map)),
            (std::vector<CString>{CString("r"), CString("a"), CString("b")}));
  CString value;
  EXPECT_TRUE(map.Lookup("b", value));
  EXPECT_STREQ((LPCSTR)value, "2");
  LPCSTR stored = nullptr;
  EXPECT_TRUE(map.LookupKey(CString("r"), stored));
  // The CString passed to LookupKey is already destroyed here, so stored has to point at the map's
  // own copy of the key.
  EXPECT_STREQ(stored, "r");
}

TEST(Map, LargerTableKeepsKeysAlreadyInTheMap) {
  CMapWordToPtr map;
  int a = 0, b = 0;
  map.SetAt(1, &a);
  map.SetAt(500, &b);
  map.InitHashTable(1301);
  EXPECT_EQ(map.GetHashTableSize(), 1301u);
  void* value = nullptr;
  EXPECT_TRUE(map.Lookup(500, value));
  EXPECT_EQ(value, &b);
  EXPECT_EQ((Keys<CMapWordToPtr, WORD, void*>(map)), (std::vector<WORD>{1, 500}));
  // A table without buckets has no place for any key.
  EXPECT_TRUE(ThrowsInvalidArg([&] { map.InitHashTable(0); }));
}

// A map grown as it fills keeps every key with its value, and its table stays over half its keys.
TEST(Map, AMapGrownAsItFillsKeepsEveryKeyAndShortChains) {
  CMapStringToPtr map;
  // Sized up front, so the addresses stored in the map stay valid.
  std::vector<int> values(3000);
  for (int i = 0; i < (int)values.size(); ++i) {
    CString key;
    key.Format("%06d", 600000 + 7 * i);
    map.SetAt(key, &values[i]);
    // Called after every insertion, so the bound below holds at each size; 3000 keys need at least
    // 1500 buckets.
    map.GrowAsItFills();
    EXPECT_LE((UINT_PTR)map.GetCount(), 2 * (UINT_PTR)map.GetHashTableSize()) << i;
  }
  EXPECT_EQ(map.GetCount(), 3000);
  for (int i = 0; i < (int)values.size(); ++i) {
    CString key;
    key.Format("%06d", 600000 + 7 * i);
    void* value = nullptr;
    ASSERT_TRUE(map.Lookup(key, value)) << i;
    EXPECT_EQ(value, &values[i]);
  }
  // Trial division up to the square root: the grown table size must be prime.
  for (UINT d = 2; d * d <= map.GetHashTableSize(); ++d) EXPECT_NE(map.GetHashTableSize() % d, 0u) << d;
}

TEST(Map, EmptiedMapKeepsItsTableSize) {
  CMapStringToPtr map;
  map.InitHashTable(101);
  // Indexing creates the entry even though its value is null, so there is a key to remove.
  map["x"] = nullptr;
  map.RemoveKey("x");
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  map["y"] = &map;
  map.RemoveAll();
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.GetHashTableSize(), 101u);
  map["z"] = &map;
  EXPECT_EQ(map.GetCount(), 1);

  POSITION pos = nullptr;
  CString key;
  void* value = nullptr;
  EXPECT_TRUE(ThrowsInvalidArg([&] { map.GetNextAssoc(pos, key, value); }));
}

TEST(Map, PairWalkMatchesAssocWalk) {
  CMap<DWORD, DWORD, CString, LPCSTR> map;
  for (DWORD k : {7u, 70u, 700u, 7000u}) map[k] = "v";
  std::vector<DWORD> walked;
  for (auto* pair = map.PGetFirstAssoc(); pair; pair = map.PGetNextAssoc(pair)) walked.push_back(pair->key);
  // The order itself is not fixed here, only that both walks agree on it.
  EXPECT_EQ(walked, (Keys<decltype(map), DWORD, CString>(map)));
  EXPECT_EQ(map.PLookup(70)->value, CString("v"));
  // Unlike indexing, PLookup adds nothing for an absent key and returns null.
  EXPECT_EQ(map.PLookup(71), nullptr);
}

TEST(Map, TypedPointerMapHandsBackItsTypes) {
  CTypedPtrMap<CMapStringToOb, CString, CTestItem*> byName;
  CTestItem one(1);
  byName.SetAt("one", &one);
  CTestItem* found = nullptr;
  EXPECT_TRUE(byName.Lookup("one", found));
  EXPECT_EQ(found, &one);
  POSITION pos = byName.GetStartPosition();
  CString name;
  byName.GetNextAssoc(pos, name, found);
  EXPECT_STREQ((LPCSTR)name, "one");
  // The only pair has been read, so the walk is already at its end.
  EXPECT_EQ(pos, nullptr);

  CTypedPtrMap<CMapPtrToPtr, CTestItem*, CTestItem*> links;
  links[&one] = &one;
  EXPECT_TRUE(links.RemoveKey(&one));
}

}  // namespace
