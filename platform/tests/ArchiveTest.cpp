/*
 * Checks the byte format of CArchive and what it does with damaged data. Stored runs a lambda on a
 * storing archive over a MemoryStream and returns the bytes, Load runs one on a loading archive
 * over given bytes, and ArchiveCause wraps Load and turns an exception into a number. Many tests
 * compare stored bytes with a list written by hand and then load them back. The small classes in
 * the middle supply objects to store; an object that a load hands over belongs to the test, which
 * deletes it.
 */
#include "mfc/Archive.h"
#include "mfc/Collections.h"
#include "mfc/File.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The bytes of an archive, kept in memory.
class MemoryStream : public CArchiveStream {
 public:
  explicit MemoryStream(std::string bytes = {}) : data(std::move(bytes)) {}
  UINT Read(void* lpBuf, UINT nCount) override {
    // Gives what is left when less remains than was asked for, and 0 at the end, which is how the
    // archive learns that the data has run out.
    UINT n = (UINT)std::min<size_t>(nCount, data.size() - pos);
    std::memcpy(lpBuf, data.data() + pos, n);
    pos += n;
    return n;
  }
  void Write(const void* lpBuf, UINT nCount) override { data.append(static_cast<const char*>(lpBuf), nCount); }
  // Steps back over bytes already handed out so that the next Read gives them again; `nCount` must
  // not exceed `pos`.
  void Unread(UINT nCount) override { pos -= nCount; }
  CString GetName() const override { return CString("test.dat"); }

  std::string data;
  size_t pos = 0;
};

std::string Stored(const std::function<void(CArchive&)>& write) {
  MemoryStream stream;
  {
    // The archive buffers what it is given, so it has to be destroyed at the end of this block
    // before `stream.data` is complete.
    CArchive ar(&stream, CArchive::store);
    write(ar);
  }
  return stream.data;
}

// Bytes left over after `read` are not reported; a test that cares about them must check for
// itself.
void Load(const std::string& bytes, const std::function<void(CArchive&)>& read) {
  MemoryStream stream(bytes);
  CArchive ar(&stream, CArchive::load);
  read(ar);
}

// The archive exception cause a read raises, or -1 when it raises none.
int ArchiveCause(const std::string& bytes, const std::function<void(CArchive&)>& read) {
  try {
    Load(bytes, read);
  } catch (CException* e) {
    // -2 stands for an exception of another class, so it is confused neither with an archive cause
    // nor with the -1 of a read that succeeds. The cause is taken before Delete frees the
    // exception.
    int cause = e->IsKindOf(RUNTIME_CLASS(CArchiveException)) ? static_cast<CArchiveException*>(e)->m_cause : -2;
    e->Delete();
    return cause;
  }
  return -1;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += (char)v;
  return out;
}

// ---- scalars, counts, strings

TEST(Archive, ScalarsAreLittleEndianAtTheirWindowsWidths) {
  // The casts pick the overload and with it the width: LONG takes four bytes as on Windows, so -2
  // becomes FE FF FF FF.
  std::string bytes = Stored([](CArchive& ar) {
    ar << (BYTE)0x12 << (WORD)0x3456 << (LONG)-2 << (DWORD)0x89ABCDEF << (short)-1 << 'c' << true
       << (LONGLONG)0x0102030405060708LL << 1.5f << 0.25;
  });
  std::string expected = Bytes({0x12, 0x56, 0x34, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 0xFF, 0xFF,
                                'c', 1, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0xC0, 0x3F});
  // 0.25 is 0x3FD0000000000000 as a double, so its two set bytes come last; likewise 1.5f above is
  // 0x3FC00000 and ends in C0 3F.
  expected += Bytes({0, 0, 0, 0, 0, 0, 0xD0, 0x3F});
  EXPECT_EQ(bytes, expected);

  Load(bytes, [](CArchive& ar) {
    BYTE b; WORD w; LONG l; DWORD dw; short s; char c; bool t; LONGLONG ll; float f; double d;
    ar >> b >> w >> l >> dw >> s >> c >> t >> ll >> f >> d;
    EXPECT_EQ(b, 0x12); EXPECT_EQ(w, 0x3456); EXPECT_EQ(l, -2); EXPECT_EQ(dw, 0x89ABCDEFu);
    EXPECT_EQ(s, -1); EXPECT_EQ(c, 'c'); EXPECT_TRUE(t); EXPECT_EQ(ll, 0x0102030405060708LL);
    EXPECT_EQ(f, 1.5f); EXPECT_EQ(d, 0.25);
  });
}

// A count is a WORD, or FFFF and a DWORD from 0xFFFF up. A string length is a byte up to 254, then
// FF and a WORD, then FF FFFF and a DWORD. The string's WORD form stops at 0xFFFD because FFFE
// there announces UTF-16, so length 0xFFFE already needs the DWORD although a count of that size
// does not. 70000 is 0x11170, stored as 70 11 01 00.
TEST(Archive, CountsAndStringLengthsUseTheirEscapes) {
  struct Case {
    DWORD length;
    std::string countBytes;
    std::string lengthBytes;
  } cases[] = {
      {0, Bytes({0, 0}), Bytes({0})},
      {254, Bytes({0xFE, 0}), Bytes({0xFE})},
      {255, Bytes({0xFF, 0}), Bytes({0xFF, 0xFF, 0})},
      {300, Bytes({0x2C, 1}), Bytes({0xFF, 0x2C, 0x01})},
      {0xFFFD, Bytes({0xFD, 0xFF}), Bytes({0xFF, 0xFD, 0xFF})},
      {0xFFFE, Bytes({0xFE, 0xFF}), Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0})},
      {0xFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0}), Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
      {70000, Bytes({0xFF, 0xFF, 0x70, 0x11, 1, 0}), Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 1, 0})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Stored([&](CArchive& ar) { ar.WriteCount(c.length); }), c.countBytes) << c.length;
    Load(c.countBytes, [&](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), c.length); });

    CString text;
    // The letters cycle, so a piece lost or repeated while loading a long string would usually
    // shift what follows and fail the comparison.
    for (DWORD i = 0; i < c.length; ++i) text += (char)('a' + i % 26);
    std::string bytes = Stored([&](CArchive& ar) { ar << text; });
    EXPECT_EQ(bytes.substr(0, c.lengthBytes.size()), c.lengthBytes) << c.length;
    EXPECT_EQ(bytes.substr(c.lengthBytes.size()), std::string((LPCSTR)text, c.length)) << c.length;
    CString back;
    Load(bytes, [&](CArchive& ar) { ar >> back; });
    EXPECT_TRUE(back == text) << c.length;
  }
}

TEST(Archive, StringOfThreeHundredCharactersStartsFF2C01) {
  CString text('x', 300);
  // 300 is 0x012C: the escape FF, then 2C 01, then the text, 303 bytes in all.
  std::string bytes = Stored([&](CArchive& ar) { ar << text; });
  ASSERT_EQ(bytes.size(), 303u);
  EXPECT_EQ(bytes.substr(0, 3), Bytes({0xFF, 0x2C, 0x01}));
  EXPECT_EQ(bytes.substr(3), std::string(300, 'x'));
}

TEST(Archive, LiteralsAndGbkTextGoOutAsStrings) {
  // GBK text is stored byte for byte, and the length counts bytes: two characters give 4. A null
  // pointer is stored like an empty string.
  EXPECT_EQ(Stored([](CArchive& ar) { ar << "\xD6\xD0\xB9\xFA"; }), Bytes({4, 0xD6, 0xD0, 0xB9, 0xFA}));
  EXPECT_EQ(Stored([](CArchive& ar) { ar << (LPCSTR) nullptr; }), Bytes({0}));
}

TEST(Archive, Utf16StringsAreReadAsGbk) {
  // FF FEFF: UTF-16 follows; "中A" as UTF-16LE.
  CString text;
  // The length 2 counts UTF-16 units, not bytes: 2D 4E is U+4E2D and 41 00 is the letter A. The
  // result has three GBK bytes.
  Load(Bytes({0xFF, 0xFE, 0xFF, 2, 0x2D, 0x4E, 'A', 0}), [&](CArchive& ar) { ar >> text; });
  // The literal is split because the hex escape would otherwise take the A as a further digit.
  EXPECT_STREQ((LPCSTR)text, "\xD6\xD0" "A");
}

// Every case promises more than it holds: the string announces 5 characters and has 2, and both
// huge cases announce 0xFFFFFFFE through the longest escape.
TEST(Archive, TruncatedDataRaisesEndOfFile) {
  struct Case {
    const char* what;
    std::string bytes;
    std::function<void(CArchive&)> read;
  } cases[] = {
      {"dword", Bytes({1, 2, 3}), [](CArchive& ar) { DWORD d; ar >> d; }},
      {"string body", Bytes({5, 'a', 'b'}), [](CArchive& ar) { CString s; ar >> s; }},
      // A damaged length near 4 GB must end at the data, not in an allocation.
      {"huge string", Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a'}), [](CArchive& ar) { CString s; ar >> s; }},
      {"huge array", Bytes({0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}),
       [](CArchive& ar) { CDWordArray a; a.Serialize(ar); }},
      {"rect", Bytes({1, 2, 3}), [](CArchive& ar) { RECT r; ar >> r; }},
  };
  for (const Case& c : cases) EXPECT_EQ(ArchiveCause(c.bytes, c.read), CArchiveException::endOfFile) << c.what;
}

// The cause names what the archive is, not what was tried: reading from a storing archive gives
// writeOnly, writing to a loading one gives readOnly.
TEST(Archive, WrongDirectionIsRefused) {
  MemoryStream stream;
  CArchive ar(&stream, CArchive::store);
  try {
    DWORD d;
    ar >> d;
    // Reached only if the read above did not throw.
    FAIL();
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::writeOnly);
    e->Delete();
  }
  EXPECT_EQ(ArchiveCause("", [](CArchive& ar) { ar << (BYTE)1; }), CArchiveException::readOnly);
}

TEST(Archive, RawReadsAcrossTheBufferAndGivesBackUnreadBytes) {
  std::string big(10000, '\0');
  // 7 is odd, so the pattern runs through all 256 byte values before it repeats, and a buffer of
  // 128 bytes lost or doubled would show.
  for (size_t i = 0; i < big.size(); ++i) big[i] = (char)(i * 7);
  MemoryStream stream(big + "tail");
  {
    // The buffer is far smaller than the data, so the read of 9997 bytes below cannot be served
    // from one filling; the 3 bytes read first make it start in the middle of the buffer.
    CArchive ar(&stream, CArchive::load, 128);
    char head[3];
    EXPECT_EQ(ar.Read(head, 3), 3u);
    std::string middle(big.size() - 3, '\0');
    EXPECT_EQ(ar.Read(&middle[0], (UINT)middle.size()), middle.size());
    EXPECT_EQ(std::string(head, 3) + middle, big);
    char t;
    ar >> t;
    EXPECT_EQ(t, 't');
    char rest[10];
    // Read asks for 10 bytes and returns the 3 that remain ("ail") without an exception, unlike
    // the >> operators, which raise endOfFile.
    EXPECT_EQ(ar.Read(rest, sizeof(rest)), 3u);
  }
  // Bytes read ahead but not taken go back to the stream when the archive closes.
  MemoryStream second(std::string("abcdef"));
  {
    CArchive ar(&second, CArchive::load);
    char c;
    ar >> c;
  }
  // If the archive fetched all six bytes to serve `c`, closing it calls Unread(5) and `pos` goes
  // from 6 back to 1.
  EXPECT_EQ(second.pos, 1u);
}

TEST(Archive, LinesEndAtCrLfLfOrCr) {
  // The "\r\n\n" gives one empty line, since CR LF counts as a single ending, and "last" is
  // returned although nothing ends it.
  std::string text = "first\r\nsecond\nthird\rfourth\r\n\nlast";
  std::vector<std::string> lines;
  Load(text, [&](CArchive& ar) {
    CString line;
    while (ar.ReadString(line)) lines.push_back((LPCSTR)line);
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third", "fourth", "", "last"}));

  Load("ab\r\ncdefgh", [](CArchive& ar) {
    char buf[8];
    // A negative limit means the same number of characters but keeps the line end, which arrives
    // as a single "\n" even for CR LF. With a positive limit the end is dropped.
    EXPECT_STREQ(ar.ReadString(buf, (UINT)-7), "ab\n");
    // The limit of 4 stops inside the line; the next call goes on with "gh", and the one after
    // finds no data and returns null. The limit leaves out the terminating zero, so `buf` needs
    // one char more.
    EXPECT_STREQ(ar.ReadString(buf, 4), "cdef");
    EXPECT_STREQ(ar.ReadString(buf, 7), "gh");
    EXPECT_EQ(ar.ReadString(buf, 7), nullptr);
  });
  // WriteString puts out the bare characters, with no length in front and no line end added,
  // unlike << with a string.
  EXPECT_EQ(Stored([](CArchive& ar) { ar.WriteString("a\r\nb"); }), "a\r\nb");
}

// ---- objects

class CTestShape : public CObject {
  DECLARE_SERIAL(CTestShape)
 public:
  // Loading creates the object first and calls Serialize on it afterwards, so a serialisable class
  // needs a default constructor.
  CTestShape() = default;
  explicit CTestShape(LONG v) : m_value(v) {}
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_value;
    } else {
      // Keeps the schema the stream announced, which lets the tests see whether an old version
      // reached the class.
      m_schemaSeen = ar.GetObjectSchema();
      ar >> m_value;
    }
  }
  LONG m_value = 0;
  UINT m_schemaSeen = 0;
};
// The 1 is the schema that is written with the class name and compared on loading.
IMPLEMENT_SERIAL(CTestShape, CObject, 1)

// Holds another object; deletes what it owns.
class CTestGroup : public CObject {
  DECLARE_SERIAL(CTestGroup)
 public:
  ~CTestGroup() override {
    delete m_pFirst;
    // Both pointers may name one shape, as they do when a shared member is loaded; without this
    // check it would be deleted twice.
    if (m_pSecond != m_pFirst) delete m_pSecond;
  }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_pFirst << m_pSecond;
    } else {
      // Must read in the order the storing branch writes. When both members were one object, the
      // second comes as a back-reference and yields the same pointer.
      ar >> m_pFirst >> m_pSecond;
    }
  }
  CTestShape* m_pFirst = nullptr;
  CTestShape* m_pSecond = nullptr;
};
IMPLEMENT_SERIAL(CTestGroup, CObject, 0)

class CVersionedShape : public CTestShape {
  DECLARE_SERIAL(CVersionedShape)
};
// The flag lets a stream with another schema through to Serialize, which is inherited from
// CTestShape and records the number it was given.
IMPLEMENT_SERIAL(CVersionedShape, CTestShape, VERSIONABLE_SCHEMA | 3)

class CPlainObject : public CObject {
  // Has run-time class information but neither creation by name nor a schema, so an archive
  // refuses to store it.
  DECLARE_DYNAMIC(CPlainObject)
};
IMPLEMENT_DYNAMIC(CPlainObject, CObject)

std::string ShapeClassTag() {
  // FFFF announces a new class; then come its schema 1, the name's length 10 and the name without
  // a terminating zero.
  return Bytes({0xFF, 0xFF, 1, 0, 10, 0}) + "CTestShape";
}

TEST(Archive, ClassIsWrittenOnceAndObjectsReferencedAfter) {
  // Classes and objects share one numbering, in order of first appearance: the class is 1, `a` is
  // 2 and `b` is 3. The high bit marks a class, so 01 80 means a new object of class 1, while 02
  // 00 means object 2 itself. Index 0 is the null pointer.
  CTestShape a(5), b(6);
  std::string bytes = Stored([&](CArchive& ar) { ar << &a << &b << &a << (CObject*)nullptr; });
  // New class + a; class index 1 + b; a again as object index 2; null.
  std::string expected = ShapeClassTag() + Bytes({5, 0, 0, 0}) + Bytes({0x01, 0x80}) + Bytes({6, 0, 0, 0}) +
                         Bytes({2, 0}) + Bytes({0, 0});
  EXPECT_EQ(bytes, expected);

  Load(bytes, [](CArchive& ar) {
    CObject *p1, *p2, *p3, *p4;
    ar >> p1 >> p2 >> p3 >> p4;
    ASSERT_TRUE(p1->IsKindOf(RUNTIME_CLASS(CTestShape)));
    EXPECT_EQ(static_cast<CTestShape*>(p1)->m_value, 5);
    EXPECT_EQ(static_cast<CTestShape*>(p2)->m_value, 6);
    EXPECT_EQ(static_cast<CTestShape*>(p1)->m_schemaSeen, 1u);
    EXPECT_EQ(p3, p1);
    EXPECT_EQ(p4, nullptr);
    // `p3` is the same object as `p1`, so only two objects are freed.
    delete p1;
    delete p2;
  });
}

TEST(Archive, ObjectGraphsRoundTripWithSharedMembers) {
  CTestGroup group;
  // `group` owns the shape and frees it once in its destructor, as the loaded copy does with its
  // own.
  group.m_pFirst = group.m_pSecond = new CTestShape(42);
  std::string bytes = Stored([&](CArchive& ar) { ar << &group; });
  Load(bytes, [](CArchive& ar) {
    CTestGroup* loaded = nullptr;
    ar >> loaded;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_pFirst, loaded->m_pSecond);
    EXPECT_EQ(loaded->m_pFirst->m_value, 42);
    delete loaded;
  });
}

TEST(Archive, ManyObjectsSwitchToBigTags) {
  // 32777 objects take the indexes 2 to 0x800A, past 0x7FFE, the last one that fits the short
  // form.
  const int count = 0x7FFF + 10;
  // Sized at once and not grown afterwards: the archive recognises an object by its address, so
  // the shapes must not move while they are stored.
  std::vector<CTestShape> shapes(count);
  for (int i = 0; i < count; ++i) shapes[i].m_value = i;
  std::string bytes = Stored([&](CArchive& ar) {
    for (auto& s : shapes) ar << &s;
    // The last shape has index 0x800A and needs the long form of six bytes; the first has index 2
    // and still takes two. Together they are the 8 bytes checked below.
    ar << &shapes[count - 1] << &shapes[0];
  });
  // The last back-reference: 0x7FFF then the index (class 1, objects from 2).
  EXPECT_EQ(bytes.substr(bytes.size() - 8), Bytes({0xFF, 0x7F, 0x0A, 0x80, 0, 0}) + Bytes({2, 0}));
  Load(bytes, [&](CArchive& ar) {
    std::vector<CObject*> loaded(count);
    for (auto& p : loaded) ar >> p;
    CObject *last, *first;
    ar >> last >> first;
    EXPECT_EQ(last, loaded[count - 1]);
    EXPECT_EQ(first, loaded[0]);
    EXPECT_EQ(static_cast<CTestShape*>(loaded[count - 1])->m_value, count - 1);
    for (auto* p : loaded) delete p;
  });
}

TEST(Archive, SchemasAreCheckedUnlessTheClassIsVersionable) {
  // Schema 0 in the stream against 1 in the class, which is not versionable: the load is refused
  // before the value is read.
  std::string oldShape = Bytes({0xFF, 0xFF, 0, 0, 10, 0}) + "CTestShape" + Bytes({5, 0, 0, 0});
  EXPECT_EQ(ArchiveCause(oldShape, [](CArchive& ar) { CObject* p; ar >> p; }), CArchiveException::badSchema);

  // Schema 2 against 3 in the class. VERSIONABLE_SCHEMA lets it through, and Serialize is told 2,
  // the number from the stream.
  std::string oldVersioned = Bytes({0xFF, 0xFF, 2, 0, 15, 0}) + "CVersionedShape" + Bytes({5, 0, 0, 0});
  Load(oldVersioned, [](CArchive& ar) {
    CTestShape* p = nullptr;
    CObject* read = nullptr;
    ar >> read;
    p = static_cast<CTestShape*>(read);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_schemaSeen, 2u);
    EXPECT_EQ(p->m_value, 5);
    delete p;
  });
}

TEST(Archive, DamagedObjectStreamsFailCleanly) {
  // Announced by hand, creatable, but without a schema: a file must not make one.
  static CRuntimeClass lateClass = {"CFileMadeClass", sizeof(CTestShape), 0xFFFF, &CTestShape::CreateObject,
                                    RUNTIME_CLASS(CObject)};
  // Adds the class to the list in which the archive looks up names. The entry stays there after
  // the test, so the structure has to be static.
  AfxClassInit(&lateClass);
  CTestShape shape(1);
  // A valid prefix for the cases that need known indexes: after it, 1 is the class and 2 the
  // object.
  std::string good = Stored([&](CArchive& ar) { ar << &shape; });
  struct Case {
    const char* what;
    std::string bytes;
    int cause;
  } cases[] = {
      {"unknown class", Bytes({0xFF, 0xFF, 0, 0, 5, 0}) + "CNone", CArchiveException::badClass},
      {"class that is not serialisable", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 14, 0}) + "CFileMadeClass", CArchiveException::badClass},
      {"class name too long", Bytes({0xFF, 0xFF, 0, 0, 200, 0}) + std::string(200, 'C'), CArchiveException::badClass},
      {"class index unknown", Bytes({0x05, 0x80}), CArchiveException::badIndex},
      {"object index unknown", Bytes({0x07, 0x00}), CArchiveException::badIndex},
      // Index 2 is the object: naming it as a class must not treat the object as a class.
      {"object named as class", good + Bytes({0x02, 0x80}), CArchiveException::badIndex},
      {"class named as object", good + Bytes({0x01, 0x00}), CArchiveException::badIndex},
      {"object cut short", ShapeClassTag() + Bytes({1, 0}), CArchiveException::endOfFile},
  };
  for (const Case& c : cases) {
    // Two reads serve both kinds of case: damage in the first tag throws at once, while the cases
    // that begin with `good` load one object and fail on the second.
    int cause = ArchiveCause(c.bytes, [](CArchive& ar) {
      CObject* first = nullptr;
      ar >> first;
      // Frees the first object when the second read throws.
      std::unique_ptr<CObject> owned(first);
      CObject* second = nullptr;
      ar >> second;
    });
    EXPECT_EQ(cause, c.cause) << c.what;
  }
}

TEST(Archive, CollectionDamagedAtALaterElementFreesTheElementsItRead) {
  // The third element is cut short: the two before it were made by the load and must go with the
  // collection (the leak checker fails the run otherwise); the object read before it stays.
  CTestShape kept(7), a(1), b(2), c(3);
  CObArray array;
  array.Add(&kept);  // a back-reference to the object read first
  array.Add(&a);
  array.Add(&b);
  array.Add(&c);
  CObList list;
  for (CObject* p : {(CObject*)&kept, (CObject*)&a, (CObject*)&b, (CObject*)&c}) list.AddTail(p);
  CMapStringToOb map;
  map.SetAt("k", &kept);
  map.SetAt("a", &a);
  map.SetAt("b", &b);
  map.SetAt("c", &c);
  for (CObject* collection : {(CObject*)&array, (CObject*)&list, (CObject*)&map}) {
    // `kept` goes out before the collection, so inside it there is only a back-reference to it,
    // while the other shapes are stored in full there.
    std::string bytes = Stored([&](CArchive& ar) { ar << &kept << collection; });
    // In the array and the list this leaves two of the four value bytes of `c`, the last shape
    // stored.
    bytes.resize(bytes.size() - 2);
    // Declared outside the lambda so that the pointer survives the exception and can be checked
    // afterwards.
    CObject* first = nullptr;
    int cause = ArchiveCause(bytes, [&](CArchive& ar) {
      ar >> first;
      CObject* read = nullptr;
      ar >> read;
    });
    EXPECT_EQ(cause, CArchiveException::endOfFile) << collection->GetRuntimeClass()->m_lpszClassName;
    ASSERT_NE(first, nullptr);
    // Reading the value shows that the clean-up after the failure left alone the object that had
    // been handed out before the collection.
    EXPECT_EQ(static_cast<CTestShape*>(first)->m_value, 7);
    delete first;
  }
}

TEST(Archive, NestedCollectionsDamagedLaterFreeWhatTheirInnerCollectionsRead) {
  // An array of two arrays; the inner arrays do not own their shapes, so when the second inner
  // array is cut short the shapes the first one read must go with it (the leak checker fails the
  // run otherwise). Lists and maps of objects are the same inside an array.
  CTestShape a(1), b(2), c(3);
  CObArray first, second, outer;
  first.Add(&a);
  first.Add(&b);
  second.Add(&c);
  outer.Add(&first);
  // `second` is added last to each outer array, so its shape `c` ends the stream, and the cut
  // falls there after the first inner collection has been read whole.
  outer.Add(&second);
  CObList list;
  list.AddTail(&a);
  list.AddTail(&b);
  CObArray outerOfList;
  outerOfList.Add(&list);
  outerOfList.Add(&second);
  CMapWordToOb wordMap;
  wordMap.SetAt(1, &first);  // a map holding an array holding shapes
  CObArray outerOfWordMap;
  outerOfWordMap.Add(&wordMap);
  outerOfWordMap.Add(&second);
  CMapStringToOb stringMap;
  stringMap.SetAt("a", &a);
  stringMap.SetAt("b", &b);
  CObArray outerOfStringMap;
  outerOfStringMap.Add(&stringMap);
  outerOfStringMap.Add(&second);
  for (CObject* collection :
       {(CObject*)&outer, (CObject*)&outerOfList, (CObject*)&outerOfWordMap, (CObject*)&outerOfStringMap}) {
    std::string bytes = Stored([&](CArchive& ar) { ar << collection; });
    // Takes away half of the four value bytes of `c`.
    bytes.resize(bytes.size() - 2);
    int cause = ArchiveCause(bytes, [](CArchive& ar) {
      CObject* read = nullptr;
      ar >> read;
    });
    EXPECT_EQ(cause, CArchiveException::endOfFile);
  }
}

TEST(Archive, CollectionHoldingOneObjectTwiceFreesItOnceWhenDamaged) {
  // A list whose first two elements are one array (the second a back-reference), then an index
  // that names nothing: the array goes once, not once per place.
  const std::string bytes = Bytes({0xFF, 0xFF, 0, 0, 7, 0}) + "CObList" + Bytes({3, 0, 0xFF, 0xFF, 0, 0, 8, 0}) +
                            "CObArray" + Bytes({0, 0, 4, 0, 0x40, 0});
  // The indexes run: class CObList 1, the list 2, class CObArray 3, the array 4. The list
  // announces three elements: the new array, 04 00 for the same array again, and 40 00, index 64,
  // which nothing has.
  int cause = ArchiveCause(bytes, [](CArchive& ar) {
    CObject* read = nullptr;
    ar >> read;
  });
  EXPECT_EQ(cause, CArchiveException::badIndex);
}

TEST(Archive, MapOfObjectsWithAKeyTwiceIsDamaged) {
  // Two arrays stored under key 1: the second would orphan the first, so the load is refused and
  // both go (the leak checker fails the run otherwise).
  const std::string bytes = Bytes({0xFF, 0xFF, 0, 0, 12, 0}) + "CMapWordToOb" +
                            Bytes({2, 0, 1, 0, 0xFF, 0xFF, 0, 0, 8, 0}) + "CObArray" +
                            Bytes({0, 0, 1, 0, 0x03, 0x80, 0, 0});
  // The map announces two entries. Key 1 brings a new CObArray, class index 3, with no elements;
  // key 1 again brings 03 80, another object of that class, also empty.
  int cause = ArchiveCause(bytes, [](CArchive& ar) {
    CObject* read = nullptr;
    ar >> read;
  });
  // The bytes are complete and their indexes valid, so the cause is neither endOfFile nor
  // badIndex.
  EXPECT_EQ(cause, CArchiveException::generic);
}

TEST(Archive, ObjectOfTheWrongClassIsRefused) {
  CTestShape shape(3);
  std::string bytes = Stored([&](CArchive& ar) { ar << &shape; });
  // The type of `p` tells the archive which class to expect; the stored CTestShape is not derived
  // from CTestGroup.
  EXPECT_EQ(ArchiveCause(bytes, [](CArchive& ar) { CTestGroup* p; ar >> p; }), CArchiveException::badClass);
}

TEST(Archive, ObjectsWithoutSerialClassCannotBeWritten) {
  CPlainObject plain;
  MemoryStream stream;
  CArchive ar(&stream, CArchive::store);
  try {
    ar << &plain;
    FAIL();
  } catch (CException* e) {
    // This is not an archive exception, so the handler catches the common base class and checks
    // the kind.
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CNotSupportedException)));
    e->Delete();
  }
}

// ---- collections

TEST(Archive, NamedCollectionsArchiveCountThenElements) {
  CDWordArray dwords;
  dwords.Add(1);
  dwords.Add(0x01020304);
  // Serialize is called directly, so no class tag comes first: a WORD count of 2, then four bytes
  // for each number.
  EXPECT_EQ(Stored([&](CArchive& ar) { dwords.Serialize(ar); }), Bytes({2, 0, 1, 0, 0, 0, 4, 3, 2, 1}));

  CStringArray strings;
  strings.Add(CString("ab"));
  strings.Add(CString(""));
  std::string stringBytes = Stored([&](CArchive& ar) { strings.Serialize(ar); });
  // The empty string still takes its length byte of 0.
  EXPECT_EQ(stringBytes, Bytes({2, 0, 2, 'a', 'b', 0}));

  CMapStringToString map;
  map.SetAt("k", "v");
  map.SetAt("key", "value");
  CObArray objects;
  CTestShape s1(1), s2(2);
  objects.Add(&s1);
  objects.Add(&s2);
  // `s1` a second time is stored as a back-reference, so the loaded array holds one object in two
  // places.
  objects.Add(&s1);
  CWordArray words;
  words.Add(7);
  CStringList list;
  list.AddTail(CString("x"));
  list.AddTail(CString("yy"));

  std::string bytes = Stored([&](CArchive& ar) {
    dwords.Serialize(ar);
    strings.Serialize(ar);
    map.Serialize(ar);
    objects.Serialize(ar);
    words.Serialize(ar);
    list.Serialize(ar);
  });
  // Nothing in the stream tells where one collection ends and the next begins, so they must be
  // loaded in exactly the order they were stored.
  Load(bytes, [&](CArchive& ar) {
    CDWordArray d;
    CStringArray s;
    CMapStringToString m;
    CObArray o;
    CWordArray w;
    CStringList l;
    d.Serialize(ar);
    s.Serialize(ar);
    m.Serialize(ar);
    o.Serialize(ar);
    w.Serialize(ar);
    l.Serialize(ar);
    ASSERT_EQ(d.GetSize(), 2);
    EXPECT_EQ(d[1], 0x01020304u);
    ASSERT_EQ(s.GetSize(), 2);
    EXPECT_STREQ((LPCSTR)s[0], "ab");
    CString value;
    EXPECT_TRUE(m.Lookup("key", value));
    EXPECT_STREQ((LPCSTR)value, "value");
    ASSERT_EQ(o.GetSize(), 3);
    EXPECT_EQ(o[0], o[2]);
    EXPECT_EQ(static_cast<CTestShape*>(o[1])->m_value, 2);
    EXPECT_EQ(w[0], 7);
    EXPECT_STREQ((LPCSTR)l.GetTail(), "yy");
    // The array does not own its objects. Element 2 is element 0 again, so two deletes free
    // everything.
    delete o[0];
    delete o[1];
  });
}

TEST(Archive, TemplateCollectionsArchiveTheirElements) {
  CArray<POINT, const POINT&> points;
  points.Add(POINT{1, -1});
  CMap<int, int, CString, LPCSTR> names;
  names[3] = "three";
  names[40] = "forty";
  CList<double, double> values;
  values.AddTail(2.5);
  std::string bytes = Stored([&](CArchive& ar) {
    points.Serialize(ar);
    names.Serialize(ar);
    values.Serialize(ar);
  });
  // A count of 1, then the point's two four-byte fields, 1 and -1. The map behind it is checked by
  // lookup only, which does not depend on the order of its entries.
  EXPECT_EQ(bytes.substr(0, 10), Bytes({1, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  Load(bytes, [](CArchive& ar) {
    CArray<POINT, const POINT&> p;
    CMap<int, int, CString, LPCSTR> n;
    CList<double, double> v;
    p.Serialize(ar);
    n.Serialize(ar);
    v.Serialize(ar);
    EXPECT_EQ(p[0].y, -1);
    CString name;
    EXPECT_TRUE(n.Lookup(40, name));
    EXPECT_STREQ((LPCSTR)name, "forty");
    EXPECT_EQ(v.GetHead(), 2.5);
  });
}

// ---- over a CFile

TEST(Archive, RoundTripsThroughAMemoryFileAndLeavesItAfterWhatWasRead) {
  CMemFile file;
  {
    // The block ends the archive before the file is written to directly; otherwise buffered bytes
    // could land after `tail`.
    CArchive ar(&file, CArchive::store);
    ar << CString("\xC9\xCF\xBA\xA3") << (DWORD)7;
    EXPECT_EQ(ar.GetFile(), &file);
  }
  DWORD tail = 0x11223344;
  file.Write(&tail, sizeof(tail));
  // 1 length byte, 4 bytes of text and 4 for the DWORD make 9; the 4 of `tail` make 13.
  EXPECT_EQ(file.GetLength(), 13u);

  // The archive loads from the file's current position, which is at the end after the writing.
  file.SeekToBegin();
  {
    CArchive ar(&file, CArchive::load);
    CString name;
    DWORD value = 0;
    ar >> name >> value;
    EXPECT_STREQ((LPCSTR)name, "\xC9\xCF\xBA\xA3");
    EXPECT_EQ(value, 7u);
  }
  // The archive read ahead into its buffer; closing it gave the unused bytes back.
  EXPECT_EQ(file.GetPosition(), 9u);
  DWORD back = 0;
  // Reads `tail` straight from the file, which works only if the closed archive left the position
  // at byte 9.
  EXPECT_EQ(file.Read(&back, sizeof(back)), 4u);
  EXPECT_EQ(back, tail);
}

}  // namespace
