/*
 * Exercises the class library's file objects against real files, memory blocks and a saved
 * document. The disk tests work in a TempFolder of their own: a file is prepared or inspected
 * through the folder's own calls, while the class under test reaches it by the Windows path that P
 * builds. Comparing the two sides shows what really landed on disk, so a written file is closed,
 * or its scope left, before its bytes are read back. Catch turns a thrown CFileException into a
 * value whose cause can be checked. Within a test the steps share one file position and often one
 * file, so their order matters.
 */
#include "mfc/Archive.h"
#include "mfc/Document.h"
#include "mfc/File.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using platform::TempFolder;

namespace {

// Runs f and hands back the CFileException it threw (deleted by the caller's unique_ptr).
template <class F>
std::unique_ptr<CFileException, void (*)(CFileException*)> Catch(F f) {
  // Class library exceptions are released by their own Delete, so the unique_ptr needs this
  // deleter in place of plain delete.
  auto del = [](CFileException* e) {
    if (e)
      e->Delete();
  };
  // Only CFileException pointers are caught; an exception of another type leaves Catch and fails
  // the test that called it.
  try {
    f();
  } catch (CFileException* e) {
    return {e, del};
  }
  // A null result means that f ran to its end, which is why callers assert on the pointer before
  // reading the cause.
  return {nullptr, del};
}

// A Windows path inside the test folder, as the class library's calls take it.
CString P(const TempFolder& tmp, const char* relative) { return CString(tmp.Windows(relative).c_str()); }

}  // namespace

TEST(CFile, TerminalOpenFlagsCreateShareAndKeepContent) {
  TempFolder tmp;
  struct Case {
    UINT flags;
    const char* before;  // null: no file
    bool opens;
    const char* after;
  } cases[] = {
      {0x8042, "old", true, "old"},      // binary, deny none, read/write
      {0x8042, nullptr, false, nullptr},
      {0x9042, "old", true, ""},         // + create: truncates
      {0xB042, "old", true, "old"},      // + no truncate: keeps
      {0xB042, nullptr, true, ""},
      {0x1011, "old", true, ""},         // create, exclusive, write
  };
  for (const Case& c : cases) {
    // Clears what the previous row left behind, so a row whose `before` is null really starts
    // without a file.
    remove(tmp.Linux("page.qte").c_str());
    if (c.before)
      tmp.Write("page.qte", c.before);
    CFile f;
    CFileException e;
    // This form of Open reports failure by its return value and fills in e, where the constructor
    // used in later tests throws.
    EXPECT_EQ(f.Open(P(tmp, "page.qte"), c.flags, &e), c.opens) << std::hex << c.flags;
    if (!c.opens) {
      EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
      EXPECT_EQ(e.m_lOsError, ERROR_FILE_NOT_FOUND);
      EXPECT_EQ(f.m_hFile, CFile::hFileNull);
      continue;
    }
    f.Close();
    EXPECT_EQ(tmp.Read("page.qte"), c.after) << std::hex << c.flags;
  }
}

TEST(CFile, ReadWriteSeekLengthAndNames) {
  TempFolder tmp;
  // The path is folded before it is stored: "data\\.." cancels out although no data folder was
  // made here, leaving Rec.dat.
  CFile f(P(tmp, "data\\..\\Rec.dat"), CFile::modeCreate | CFile::modeReadWrite);
  EXPECT_EQ(f.GetFilePath(), P(tmp, "Rec.dat"));
  EXPECT_EQ(f.GetFileName(), CString("Rec.dat"));
  EXPECT_EQ(f.GetFileTitle(), CString("Rec"));
  f.Write("abcdef", 6);
  EXPECT_EQ(f.GetPosition(), 6u);
  // Six bytes are written, so two back from position 6 is 4, and the read that follows gets only
  // the "ef" that is left of the 8 bytes asked for.
  EXPECT_EQ(f.Seek(-2, CFile::current), 4u);
  char buf[8] = {};
  EXPECT_EQ(f.Read(buf, sizeof buf), 2u);
  EXPECT_EQ(std::string(buf, 2), "ef");
  // Cuts the file to "abc". The position was at 6, past the new end, so the test seeks to the
  // start before it reads again.
  f.SetLength(3);
  EXPECT_EQ(f.GetLength(), 3u);
  f.SeekToBegin();
  EXPECT_EQ(f.Read(buf, sizeof buf), 3u);
  EXPECT_EQ(f.SeekToEnd(), 3u);
  auto e = Catch([&] { f.Seek(-10, CFile::begin); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->m_cause, CFileException::badSeek);
  f.Close();
  EXPECT_EQ(f.m_hFile, CFile::hFileNull);
  EXPECT_EQ(tmp.Read("Rec.dat"), "abc");
}

TEST(CFile, FailuresThrowWithCauseOsErrorAndName) {
  TempFolder tmp;
  tmp.Write("in.dat", "x");
  CString missing = P(tmp, "missing.dat");
  auto e = Catch([&] { CFile f(missing, CFile::modeRead); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
  EXPECT_EQ(e->m_lOsError, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(e->m_strFileName, missing);

  // This reader stays open through the next three failures. Its own write fails on the access
  // mode, while the second writer and the removal fail on the sharing mode.
  CFile reader(P(tmp, "in.dat"), CFile::modeRead | CFile::shareDenyWrite);
  e = Catch([&] { reader.Write("y", 1); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->m_cause, CFileException::accessDenied);
  e = Catch([&] { CFile writer(P(tmp, "in.dat"), CFile::modeWrite); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->m_cause, CFileException::sharingViolation);
  e = Catch([&] { CFile::Remove(P(tmp, "in.dat")); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->m_cause, CFileException::sharingViolation);
  // The rename and removal of in.dat below need this handle gone, since an open reader has just
  // been shown to block removal.
  reader.Close();

  e = Catch([&] { CFile::Rename(P(tmp, "none"), P(tmp, "other")); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
  // The file was written as in.dat and is renamed as IN.DAT, then removed as Moved.dat: names
  // match whatever their case.
  CFile::Rename(P(tmp, "IN.DAT"), P(tmp, "moved.dat"));
  CFile::Remove(P(tmp, "Moved.dat"));
  EXPECT_FALSE(tmp.Exists("moved.dat"));
}

TEST(CFile, StatusReadsAndSetsTimesAndAttributes) {
  TempFolder tmp;
  tmp.Write("s.blk", "12345");
  CFileStatus st;
  ASSERT_TRUE(CFile::GetStatus(P(tmp, "S.BLK"), st));
  EXPECT_EQ(st.m_size, 5u);
  // The full name keeps the spelling of the request, S.BLK, not that of the file on disk.
  EXPECT_STREQ(st.m_szFullName, P(tmp, "S.BLK"));
  EXPECT_FALSE(CFile::GetStatus(P(tmp, "none"), st));

  CFileStatus set = st;
  set.m_mtime = CTime(2024, 3, 15, 9, 30, 0);
  set.m_attribute = CFile::readOnly;
  CFile::SetStatus(P(tmp, "s.blk"), set);
  ASSERT_TRUE(CFile::GetStatus(P(tmp, "s.blk"), st));
  EXPECT_EQ(st.m_mtime.GetTime(), set.m_mtime.GetTime());
  EXPECT_TRUE(st.m_attribute & CFile::readOnly);
  // A read-only file still takes new times, and can be made writable again.
  set.m_mtime = CTime(2025, 1, 2, 3, 4, 5);
  set.m_attribute = CFile::normal;
  CFile::SetStatus(P(tmp, "s.blk"), set);
  ASSERT_TRUE(CFile::GetStatus(P(tmp, "s.blk"), st));
  EXPECT_EQ(st.m_mtime.GetTime(), set.m_mtime.GetTime());
  EXPECT_FALSE(st.m_attribute & CFile::readOnly);

  // A creation time copied from another file is what the next status reads, as the sector
  // definitions rely on to see that nothing changed since the last start.
  tmp.Write("block.def", "");
  CFileStatus source, copy;
  ASSERT_TRUE(CFile::GetStatus(P(tmp, "block.def"), source));
  ASSERT_TRUE(CFile::GetStatus(P(tmp, "s.blk"), copy));
  // CTime counts whole seconds, and both files may have been created within the same one. Moving
  // the creation time to 2020 first makes the later copy from block.def a change that can be seen.
  copy.m_ctime = CTime(2020, 6, 1, 8, 0, 0);
  CFile::SetStatus(P(tmp, "s.blk"), copy);
  ASSERT_TRUE(CFile::GetStatus(P(tmp, "s.blk"), st));
  EXPECT_EQ(st.m_ctime.GetTime(), copy.m_ctime.GetTime());
  EXPECT_EQ(st.m_mtime.GetTime(), copy.m_mtime.GetTime());
  copy.m_ctime = source.m_ctime;
  CFile::SetStatus(P(tmp, "s.blk"), copy);
  ASSERT_TRUE(CFile::GetStatus(P(tmp, "s.blk"), st));
  EXPECT_EQ(st.m_ctime.GetTime(), source.m_ctime.GetTime());

  CFile f(P(tmp, "s.blk"), CFile::modeRead);
  CFileStatus mine;
  ASSERT_TRUE(f.GetStatus(mine));
  EXPECT_EQ(mine.m_size, 5u);
  // The modification time set in 2025 has survived both changes of creation time, because copy
  // carried it along each time.
  EXPECT_EQ(mine.m_mtime.GetTime(), set.m_mtime.GetTime());
}

TEST(CFile, DuplicateSharesThePosition) {
  TempFolder tmp;
  tmp.Write("d.dat", "0123456789");
  CFile f(P(tmp, "d.dat"), CFile::modeRead);
  // The caller owns the duplicate. Seeking f to 4 moves the copy as well, so it reads '4' and
  // then, at 5, '5'.
  std::unique_ptr<CFile> copy(f.Duplicate());
  f.Seek(4, CFile::begin);
  char c;
  copy->Read(&c, 1);
  EXPECT_EQ(c, '4');
  f.Close();
  copy->Read(&c, 1);  // still open through its own handle
  EXPECT_EQ(c, '5');
}

TEST(CStdioFile, LinesGoToDiskAsCrLfAndComeBackWithoutIt) {
  TempFolder tmp;
  {
    // The inner scope closes the file, so the text is on disk before the check reads it.
    CStdioFile f(P(tmp, "list.txt"), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    f.WriteString("a\n");
    f.WriteString("\xD6\xD0\xCE\xC4\n");  // GBK text passes as it is
    f.WriteString("\n");
    f.WriteString("last");
  }
  EXPECT_EQ(tmp.Read("list.txt"), "a\r\n\xD6\xD0\xCE\xC4\r\n\r\nlast");
  tmp.Write("a.txt", "a\n");
  {
    // Without typeText the line end is still translated, so text is the default mode of this
    // class.
    CStdioFile f(P(tmp, "a.txt"), CFile::modeCreate | CFile::modeWrite);
    f.WriteString("a\n");
  }
  EXPECT_EQ(tmp.Read("a.txt"), "\x61\x0D\x0A");

  CStdioFile f(P(tmp, "LIST.TXT"), CFile::modeRead | CFile::typeText);
  struct Line {
    BOOL more;
    // A last line without a newline still returns TRUE. Only the call after it returns FALSE, and
    // it must also empty the string that held "stale".
    const char* text;
  } lines[] = {{TRUE, "a"}, {TRUE, "\xD6\xD0\xCE\xC4"}, {TRUE, ""}, {TRUE, "last"}, {FALSE, ""}};
  for (const Line& l : lines) {
    CString s("stale");
    EXPECT_EQ(f.ReadString(s), l.more) << l.text;
    EXPECT_EQ(s, CString(l.text));
  }
  f.SeekToBegin();
  char buf[8];
  ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "a\n");  // the buffer form keeps the newline
}

TEST(CStdioFile, PositionsWalkToTheLengthOnDisk) {
  TempFolder tmp;
  tmp.Write("walk.txt", "one\r\ntwo\r\nthree\r\n");
  CStdioFile f(P(tmp, "walk.txt"), CFile::modeRead);
  std::vector<std::string> lines;
  CString s;
  // The loop the terminal's readers use ends exactly at the end of the file.
  while (f.GetPosition() < f.GetLength() && lines.size() < 10) {
    f.ReadString(s);
    lines.push_back((LPCSTR)s);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
  // Positions count the bytes on disk, CR included: "one\r\n" takes 0 to 4, so "two" begins at 5.
  // The loop above depends on this to reach the length of 17, and its limit of 10 lines keeps a
  // wrong position from hanging the test.
  f.Seek(5, CFile::begin);
  ASSERT_TRUE(f.ReadString(s));
  EXPECT_EQ(s, CString("two"));
}

TEST(CStdioFile, LongLinesAndBinaryMode) {
  TempFolder tmp;
  std::string longLine(1000, 'x');
  tmp.Write("long.txt", longLine + "\r\nend");
  CStdioFile f(P(tmp, "long.txt"), CFile::modeRead);
  CString s;
  ASSERT_TRUE(f.ReadString(s));
  EXPECT_EQ(s.GetLength(), 1000);
  ASSERT_TRUE(f.ReadString(s));
  EXPECT_EQ(s, CString("end"));
  f.Close();

  // In binary mode the CR stays, as the class library leaves it.
  CStdioFile b(P(tmp, "long.txt"), CFile::modeRead | CFile::typeBinary);
  ASSERT_TRUE(b.ReadString(s));
  EXPECT_EQ(s.GetLength(), 1001);
  EXPECT_EQ(s[1000], '\r');
}

TEST(CStdioFile, CreateWithoutTruncateAppends) {
  TempFolder tmp;
  tmp.Write("log.txt", "one\r\n");
  {
    CStdioFile f(P(tmp, "log.txt"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
    // No seek comes first. Both lines take 5 bytes on disk, so a write at the start would have
    // left "two" alone.
    f.WriteString("two\n");
  }
  EXPECT_EQ(tmp.Read("log.txt"), "one\r\ntwo\r\n");
}

TEST(CMemFile, GrowsByItsStepAndReadsBack) {
  CMemFile m(16);
  m.Write("hello", 5);
  m.Seek(10, CFile::begin);
  m.Write("!", 1);  // past the end: the gap reads as zeros
  EXPECT_EQ(m.GetLength(), 11u);
  m.SeekToBegin();
  char buf[16];
  EXPECT_EQ(m.Read(buf, sizeof buf), 11u);
  EXPECT_EQ(std::string(buf, 11), std::string("hello\0\0\0\0\0!", 11));
  std::string big(100, 'z');
  // The read left the position at 11, so these 100 bytes end at 111. After SetLength(120), 9 bytes
  // remain to be read and the last of them is zero.
  m.Write(big.data(), (UINT)big.size());
  EXPECT_EQ(m.GetLength(), 111u);
  m.SetLength(120);
  m.Seek(111, CFile::begin);
  EXPECT_EQ(m.Read(buf, sizeof buf), 9u);
  EXPECT_EQ(buf[8], 0);
  auto e = Catch([&] { m.Seek(-1, CFile::begin); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->m_cause, CFileException::badSeek);
  // Detach passes the memory to the caller, who must free it, and leaves the file empty.
  BYTE* owned = m.Detach();
  EXPECT_EQ(m.GetLength(), 0u);
  EXPECT_EQ(std::string((char*)owned, 5), "hello");
  free(owned);
}

TEST(CMemFile, AttachedBuffersKeepTheirLimitOrMoveOut) {
  BYTE fixed[4] = {'a', 'b', 'c', 'd'};
  CMemFile m(fixed, sizeof fixed);  // no growth: the buffer is the whole file
  EXPECT_EQ(m.GetLength(), 4u);
  m.Seek(0, CFile::end);
  bool threw = false;
  // Catch handles only CFileException, and running out of room here throws a CMemoryException, so
  // the test catches it itself.
  try {
    m.Write("e", 1);
  } catch (CMemoryException* e) {
    threw = true;
    e->Delete();
  }
  EXPECT_TRUE(threw);
  EXPECT_EQ(m.Detach(), fixed);

  BYTE small[2];
  // With a growth step the caller's buffer counts as empty room, so the length starts at 0, not 2.
  // After growth Detach returns a heap block that has to be freed, unlike the fixed array above.
  CMemFile g(small, sizeof small, 8);
  EXPECT_EQ(g.GetLength(), 0u);
  g.Write("0123456789", 10);  // outgrows the caller's buffer without reallocating it
  EXPECT_EQ(g.GetLength(), 10u);
  BYTE* grown = g.Detach();
  EXPECT_NE(grown, small);
  EXPECT_EQ(std::string((char*)grown, 10), "0123456789");
  free(grown);
}

TEST(CFileFind, WalksAFolderWithFullPathsAndDots) {
  TempFolder tmp;
  tmp.MakeFolder("Block");
  tmp.Write("Block/b.blk", "12");
  tmp.Write("Block/A.BLK", "1");
  tmp.MakeFolder("Block/sub");
  CFileFind finder;
  std::vector<std::string> seen;
  BOOL more = finder.FindFile(P(tmp, "block\\*.*"));
  ASSERT_TRUE(more);
  while (more) {
    // FindNextFile loads the next entry and tells whether another follows. The accessors are valid
    // only after it, and the last entry is still handled when it returns FALSE.
    more = finder.FindNextFile();
    std::string entry = (LPCSTR)finder.GetFileName();
    if (finder.IsDots()) {
      entry += "(dots)";
    } else if (finder.IsDirectory()) {
      entry += "(dir)";
    } else {
      entry += ":" + std::to_string(finder.GetLength());
      EXPECT_EQ(finder.GetFilePath(), P(tmp, "block\\") + finder.GetFileName());
    }
    seen.push_back(entry);
  }
  // The expected order puts the dots first, then names sorted without regard to case, with folders
  // among the files.
  EXPECT_EQ(seen, (std::vector<std::string>{".(dots)", "..(dots)", "A.BLK:1", "b.blk:2", "sub(dir)"}));

  ASSERT_TRUE(finder.FindFile(P(tmp, "Block\\b.*")));
  // FALSE here means that b.blk is the only match; its details can still be read.
  EXPECT_FALSE(finder.FindNextFile());
  EXPECT_EQ(finder.GetFileTitle(), CString("b"));
  CTime written;
  EXPECT_TRUE(finder.GetLastWriteTime(written));
  EXPECT_GT(written.GetTime(), 0);
  EXPECT_FALSE(finder.FindFile(P(tmp, "Block\\*.int")));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST(CSharedFile, DetachesAGlobalBlockHoldingWhatWasWritten) {
  CSharedFile f(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT);
  // The literal is split so that the digits are not taken into the \x00 escape. The length is
  // passed because the data holds a zero byte.
  f.Write("\x01\x00" "600000", 8);
  HGLOBAL h = f.Detach();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 4096u);  // the block grows by whole steps
  // Trims the block from its 4096 bytes of room to the 8 written; the handle must stay the same.
  ASSERT_EQ(GlobalReAlloc(h, 8, GMEM_MOVEABLE), h);
  EXPECT_EQ(GlobalSize(h), 8u);
  auto* p = (const char*)GlobalLock(h);
  EXPECT_EQ(std::string(p, 8), std::string("\x01\x00" "600000", 8));
  GlobalUnlock(h);
  GlobalFree(h);
  EXPECT_EQ(f.GetLength(), 0u);

  // A block handed in is read in place.
  HGLOBAL in = GlobalAlloc(GMEM_MOVEABLE, 3);
  memcpy(GlobalLock(in), "xyz", 3);
  GlobalUnlock(in);
  CSharedFile g;
  g.SetHandle(in, FALSE);
  char buf[4] = {};
  EXPECT_EQ(g.Read(buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, "xyz");
  // The same handle comes back, and freeing it is again up to the caller.
  EXPECT_EQ(g.Detach(), in);
  GlobalFree(in);
}

namespace {

class BytesDocument : public CDocument {
public:
  std::string bytes;
  void Serialize(CArchive& ar) override {
    // Writes the raw bytes with no length in front, so the saved file equals `bytes` exactly.
    // Loading does nothing.
    if (ar.IsStoring()) ar.Write(bytes.data(), (UINT)bytes.size());
  }
};

}  // namespace

TEST(CDocument, ASaveIsWrittenWholeAndOneThatCannotFinishKeepsTheOldFile) {
  TempFolder tmp;
  BytesDocument doc;
  // The document lives on the stack, so it must not delete itself when it is closed.
  doc.m_bAutoDelete = FALSE;
  doc.bytes = "first";
  const std::string path = tmp.Windows("page.doc");
  ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
  EXPECT_EQ(tmp.Read("page.doc"), "first");
  // A folder where the temporary file goes: nothing can be written, the old file stays.
  tmp.MakeFolder("page.doc.~" + std::to_string(getpid()));
  doc.bytes = "second, longer";
  // The failed save is reported by the return value, and the text differs from "first" in content
  // and length, so even a partial overwrite would show.
  EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
  EXPECT_EQ(tmp.Read("page.doc"), "first");
}
