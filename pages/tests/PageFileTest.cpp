// Page files: the bytes a page writes, reading them back into the same layout, and files that are
// cut, foreign or nested too deep being refused without losing them.
#include <cstring>

#include "PagesFixture.h"
#include "pages/QvSplitterWnd.h"

namespace {

// Little-endian bytes as the page file holds them.
struct Bytes {
  std::string data;
  Bytes& U8(int v) {
    data.push_back((char)v);
    return *this;
  }
  Bytes& U16(int v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
  Bytes& I32(int v) { return U16(v & 0xFFFF).U16((v >> 16) & 0xFFFF); }
  Bytes& Text(const std::string& s) {
    U8((int)s.size());
    data += s;
    return *this;
  }
  Bytes& Zeros(int n) {
    data.append((size_t)n, '\0');
    return *this;
  }
  // The chart host's part: page kind, split mode, then an empty target record.
  Bytes& HostPart(int splitMode) {
    I32(0).I32(splitMode);
    return I32(0).I32(0).U16(0).Text("").Zeros(32).Zeros(24);
  }
};

std::string SaveBytes(CQvDoc* doc, const std::string& path, const platform::TempFolder& folder,
                      const std::string& name) {
  EXPECT_TRUE(doc->OnSaveDocument(path.c_str()));
  return folder.Read(name);
}

TEST_F(PagesTest, APageWithoutViewsWritesOnlyTheHead) {
  CQvDoc* doc = MakePage(0);
  EXPECT_EQ(SaveBytes(doc, Win("SelfDir\\empty.qte"), m_folder, "SelfDir/empty.qte"), std::string("\0\0\4\0", 4));
}

TEST_F(PagesTest, ALeafViewWritesItsClassFiguresAndNoUnit) {
  CQvDoc* doc = MakePage(1);
  Bytes expected;
  expected.U16(1).U16(4).HostPart(0).Text("CViewCutPage");
  expected.U8(0).I32(-1).U8(0);  // no pane, unit id -1, no table
  expected.U16(0xFFFF);          // in no split container
  EXPECT_EQ(SaveBytes(doc, Win("SelfDir\\leaf.qte"), m_folder, "SelfDir/leaf.qte"), expected.data);
}

TEST_F(PagesTest, ACutPageWritesItsBoxesAndReadsBackTheSameLayout) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* doc = MakePage(2, RUNTIME_CLASS(CViewCutPage), &frame);
  CViewCutPage* first = ViewOf(doc, 0);
  ASSERT_TRUE(first->SplitEvenly(BOX_ROWS, nullptr));
  ASSERT_TRUE(first->GetSecondBox()->SplitEvenly(BOX_COLUMNS, nullptr));
  const std::string saved = SaveBytes(doc, Win("SelfDir\\cut.qte"), m_folder, "SelfDir/cut.qte");

  // The head, then the first view: sizes, unit index, and box markers 1 and 2.
  ASSERT_GT(saved.size(), 40u);
  EXPECT_EQ(saved.substr(0, 4), std::string("\2\0\4\0", 4));
  const size_t afterHost = 4 + Bytes().HostPart(1).data.size();
  EXPECT_EQ(saved.substr(4, afterHost - 4), Bytes().HostPart(1).data);
  EXPECT_EQ(saved.substr(afterHost + 16, 2), std::string("\xFF\xFF", 2));
  EXPECT_EQ(saved[afterHost + 18], 1);

  CTestPageFrame* readFrame = nullptr;
  CQvDoc* reader = MakePage(2, RUNTIME_CLASS(CViewCutPage), &readFrame);
  ASSERT_TRUE(reader->OnOpenDocument(Win("SelfDir\\cut.qte").c_str()));
  CViewCutPage* readFirst = ViewOf(reader, 0);
  EXPECT_EQ(readFirst->GetSplitMode(), BOX_ROWS);
  ASSERT_NE(readFirst->GetSecondBox(), nullptr);
  EXPECT_EQ(readFirst->GetSecondBox()->GetSplitMode(), BOX_COLUMNS);
  EXPECT_EQ(SaveBytes(reader, Win("SelfDir\\again.qte"), m_folder, "SelfDir/again.qte"), saved);
}

TEST_F(PagesTest, AnEmptyFileOpensWithTheDefaultLayout) {
  m_folder.Write("SelfDir/blank.qte", "");
  CQvDoc* doc = MakePage(1);
  EXPECT_TRUE(doc->OnOpenDocument(Win("SelfDir\\blank.qte").c_str()));
  EXPECT_EQ(ViewOf(doc, 0)->GetSplitMode(), BOX_PAGE);
}

TEST_F(PagesTest, AnotherViewCountStopsAfterTheHead) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* writer = MakePage(2);
  ASSERT_TRUE(ViewOf(writer, 0)->SplitEvenly(BOX_COLUMNS, nullptr));
  SaveBytes(writer, Win("SelfDir\\two.qte"), m_folder, "SelfDir/two.qte");
  CQvDoc* reader = MakePage(1, RUNTIME_CLASS(CViewCutPage), &frame);
  EXPECT_FALSE(reader->OnOpenDocument(Win("SelfDir\\two.qte").c_str()));
  EXPECT_EQ(ViewOf(reader, 0)->GetSplitMode(), BOX_PAGE);
  EXPECT_EQ(frame->m_nFrameRecords, 0);
  EXPECT_TRUE(m_folder.Exists("SelfDir/two.qte"));
}

TEST_F(PagesTest, RequestsLeaveOnceAfterTheWholeFileIsRead) {
  CQvDoc* writer = MakePage(3);
  SaveBytes(writer, Win("SelfDir\\three.qte"), m_folder, "SelfDir/three.qte");
  CTestPageFrame* frame = nullptr;
  CQvDoc* reader = MakePage(3, RUNTIME_CLASS(CViewCutPage), &frame);
  frame->m_nRefreshes = 0;
  ASSERT_TRUE(reader->OnOpenDocument(Win("SelfDir\\three.qte").c_str()));
  EXPECT_EQ(frame->m_nRefreshes, 1);
  EXPECT_TRUE(IsPumpAllowed());
}

// A view whose mode says "cut" but that holds no splitter (its boxes were taken away) still writes
// both box markers, so its file reads back.
TEST_F(PagesTest, ACutViewWithoutItsSplitterWritesAReadableFile) {
  CQvDoc* writer = MakePage(1);
  CViewCutPage* view = ViewOf(writer, 0);
  view->SetSplitMode(BOX_COLUMNS);
  ASSERT_EQ(view->GetSplitter(), nullptr);
  const std::string bytes = SaveBytes(writer, Win("SelfDir\\bare.qte"), m_folder, "SelfDir/bare.qte");
  // The last three bytes: the unit index (none) and the two empty box markers.
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\xFF\xFF\0\0", 4));
  CQvDoc* reader = MakePage(1);
  ASSERT_TRUE(reader->OnOpenDocument(Win("SelfDir\\bare.qte").c_str()));
  EXPECT_EQ(ViewOf(reader, 0)->GetSplitMode(), BOX_COLUMNS);
  EXPECT_EQ(m_folder.Read("SelfDir/bare.qte"), bytes);
}

// A damaged page file (cut, cut to its head, nested past any page, with bytes after its last
// record) is refused, logged, and set aside whole under a name of its own.
TEST_F(PagesTest, DamagedFilesAreRefusedLoggedAndKept) {
  CQvDoc* writer = MakePage(1);
  ASSERT_TRUE(ViewOf(writer, 0)->SplitEvenly(BOX_ROWS, nullptr));
  const std::string whole = SaveBytes(writer, Win("SelfDir\\whole.qte"), m_folder, "SelfDir/whole.qte");
  // Nested boxes deeper than any page: a cut box whose first box is cut, and so on.
  Bytes deep;
  deep.U16(1).U16(4);
  for (int i = 0; i < 40; i++) deep.HostPart(1).Zeros(16).U16(0xFFFF).U8(1);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut.qte", whole.substr(0, whole.size() - 7)},
      {"head.qte", whole.substr(0, 3)},
      {"deep.qte", deep.data},
      {"longer.qte", whole + "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_folder.Write(std::string("SelfDir/") + c.name, c.bytes);
    CQvDoc* reader = MakePage(1);
    EXPECT_FALSE(reader->OnOpenDocument(Win(std::string("SelfDir\\") + c.name).c_str()));
    EXPECT_FALSE(m_folder.Exists(std::string("SelfDir/") + c.name));
    EXPECT_EQ(m_folder.Read(std::string("SelfDir/") + c.name + ".damaged"), c.bytes);
    EXPECT_NE(m_folder.Read("Setting/runlog.dat").find(c.name), std::string::npos);
    EXPECT_TRUE(IsPumpAllowed());
  }
}

TEST_F(PagesTest, SavingHonoursTheOverwriteMark) {
  CQvDoc* doc = MakePage(1);
  PageSetting page("locked", "", "", PAGEID_SPLIT);
  page.m_bNotOverwritable = 1;
  const std::string file = "SelfDir/locked.qte";
  EXPECT_EQ(doc->SavePageAs(&page, SAVEPAGE_SAVE), 0);
  EXPECT_FALSE(m_folder.Exists(file));
  EXPECT_EQ(doc->SavePageAs(nullptr, SAVEPAGE_SAVE_NAMED), 0);
  EXPECT_EQ(doc->SavePageAs(&page, 3), 0);
  EXPECT_EQ(doc->SavePageAs(&page, SAVEPAGE_SAVE_NAMED), 1);
  EXPECT_TRUE(m_folder.Exists(file));
  page.m_bNotOverwritable = 0;
  EXPECT_EQ(doc->SavePageAs(&page, SAVEPAGE_SAVE), 1);
}

TEST_F(PagesTest, APageNamedOutsideSelfDirIsNeverSaved) {
  CQvDoc* doc = MakePage(1);
  m_folder.Write("Setting/keep.qte", "keep");
  PageSetting page("..\\Setting\\keep", "", "", PAGEID_SPLIT);
  EXPECT_EQ(doc->SavePageAs(&page, SAVEPAGE_SAVE_NAMED), 0);
  EXPECT_EQ(m_folder.Read("Setting/keep.qte"), "keep");
}

TEST_F(PagesTest, SaveAndCloseKeepsAPageOpenWhenItsSaveFails) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewCutPage), &frame);
  // A folder in the page file's place: the page cannot be written.
  m_folder.MakeFolder("SelfDir/blocked.qte");
  PageSetting page("blocked", "", "", PAGEID_SPLIT);
  EXPECT_EQ(doc->SavePageAs(&page, SAVEPAGE_SAVE_CLOSE), 0);
  EXPECT_TRUE(::IsWindow(frame->m_hWnd));
  EXPECT_FALSE(doc->m_viewList.IsEmpty());
  EXPECT_NE(m_folder.Read("Setting/runlog.dat").find("blocked"), std::string::npos);
}

TEST_F(PagesTest, AFigurePageRecordIsReadWholeSoWhatFollowsStaysInStep) {
  CQvDoc* doc = MakePage(2);
  CViewCutPage* writer = ViewOf(doc, 0);
  CViewCutPage* reader = ViewOf(doc, 1);
  writer->SetUnitIndex(3);
  CMemFile memory;
  {
    CArchive ar(&memory, CArchive::store);
    writer->SaveFigurePage(ar);
    ar << (DWORD)0x12345678;
  }
  memory.SeekToBegin();
  CArchive ar(&memory, CArchive::load);
  reader->SaveFigurePage(ar);
  DWORD tail = 0;
  ar >> tail;
  EXPECT_EQ(tail, 0x12345678u);
  EXPECT_EQ(reader->GetUnitIndex(), 3);
}

TEST(FramePlacementTest, OffScreenEdgesComeBackToTheScreenClass) {
  struct Case {
    int screenWidth;
    RECT in;
    RECT out;
  } cases[] = {
      {1024, {-5, 10, 500, 400}, {0, 10, 984, 400}},
      {800, {-5, 10, 500, 400}, {0, 10, 760, 400}},
      {1280, {10, 900, 500, 1000}, {10, 0, 500, 638}},
      {640, {10, -1, 500, 400}, {10, 0, 500, 470}},
      {1024, {1024, 768, 1100, 800}, {1024, 768, 1100, 800}},
  };
  for (const Case& c : cases) {
    FramePlacementRecord record{44, 0, 1, 0, 0, 0, 0, c.in.left, c.in.top, c.in.right, c.in.bottom};
    ClampFramePlacement(&record, c.screenWidth);
    EXPECT_EQ(CRect(record.left, record.top, record.right, record.bottom), CRect(c.out)) << c.screenWidth;
  }
}

}  // namespace
