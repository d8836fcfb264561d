// The animated picture: GIF frames split by their blocks, still pictures, cut files, and a frame
// thread that Stop always ends before the surface goes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "uikit/AnimatedPicture.h"

namespace desk = platform::desktop;

namespace {

typedef std::vector<unsigned char> Bytes;

// A 2 x 2 GIF head with a two-colour table (red, blue).
Bytes Head() { return {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF}; }

// One graphic control extension (delay in hundredths, disposal) when delay >= -1 ... and a 1 x 1
// image of colour 0 at (x, y): clear, 0, end in 3-bit codes.
void AddFrame(Bytes& b, int delay, int disposal, int x, int y, bool control = true) {
  if (control) {
    Bytes gce = {0x21, 0xF9, 4, (unsigned char)(disposal << 2), (unsigned char)(delay & 0xFF),
                 (unsigned char)((delay >> 8) & 0xFF), 0, 0};
    b.insert(b.end(), gce.begin(), gce.end());
  }
  Bytes image = {0x2C, (unsigned char)x, 0, (unsigned char)y, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};
  b.insert(b.end(), image.begin(), image.end());
}

HGLOBAL Block(const Bytes& b) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, b.size());
  memcpy(GlobalLock(g), b.data(), b.size());
  GlobalUnlock(g);
  return g;
}

struct AnimatedPictureTest : ::testing::Test {
  CWnd parent;
  CAnimatedPicture picture;
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                nullptr));
    ASSERT_TRUE(picture.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 0xFFFF));
  }
  void TearDown() override {
    picture.DestroyWindow();
    parent.DestroyWindow();
    desk::Pump();
  }
  BOOL Load(const Bytes& b) {
    HGLOBAL g = Block(b);
    BOOL ok = picture.Load(g, (DWORD)b.size());
    GlobalFree(g);
    return ok;
  }
};

TEST_F(AnimatedPictureTest, FramesCarryTheirDelaysDisposalsAndPlaces) {
  Bytes gif = Head();
  Bytes app = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
  gif.insert(gif.end(), app.begin(), app.end());
  AddFrame(gif, 10, 2, 0, 0);
  AddFrame(gif, 50, 3, 1, 1);
  AddFrame(gif, 0, 0, 1, 0, false);  // an image without an extension is a frame of its own
  gif.push_back(0x3B);
  ASSERT_TRUE(Load(gif));
  EXPECT_TRUE(picture.IsGIF());
  ASSERT_EQ(picture.GetFrameCount(), 3);
  struct Expect {
    int delay, disposal, left, top;
  } expected[] = {{10, 2, 0, 0}, {50, 3, 1, 1}, {-1, 0, 1, 0}};
  for (int i = 0; i < 3; ++i) {
    const CAnimatedPicture::FrameInfo& f = picture.GetFrame(i);
    EXPECT_EQ(f.delay, expected[i].delay) << i;
    EXPECT_EQ(f.disposal, expected[i].disposal) << i;
    EXPECT_EQ(f.left, expected[i].left) << i;
    EXPECT_EQ(f.top, expected[i].top) << i;
    EXPECT_EQ(f.width, 1);
  }
  CRect r;
  picture.GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 2);  // the control takes the picture's size
  EXPECT_EQ(r.Height(), 2);
}

TEST_F(AnimatedPictureTest, OneFrameIsAStillPictureAndACutFileKeepsItsWholeFrames) {
  Bytes gif = Head();
  AddFrame(gif, 10, 0, 0, 0);
  gif.push_back(0x3B);
  ASSERT_TRUE(Load(gif));
  EXPECT_EQ(picture.GetFrameCount(), 0);
  EXPECT_TRUE(picture.StartAnimation());  // drawn at once, no thread
  EXPECT_FALSE(picture.IsPlaying());

  Bytes cut = Head();
  AddFrame(cut, 10, 0, 0, 0);
  AddFrame(cut, 10, 0, 1, 1);
  cut.resize(cut.size() - 6);  // the second frame's data runs past the end
  ASSERT_TRUE(Load(cut));
  EXPECT_EQ(picture.GetFrameCount(), 0);  // only the first frame is whole: a still picture

  const Bytes broken[] = {
      {'G', 'I', 'F', '8', '9', 'a'},                     // no screen descriptor
      {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 1, 2},  // the colour table is cut
      {'J', 'U', 'N', 'K', 0, 0, 0, 0},
  };
  for (const Bytes& b : broken) {
    EXPECT_FALSE(Load(b));
    EXPECT_FALSE(picture.IsPrepared());
  }
}

TEST_F(AnimatedPictureTest, StopEndsAThreadThatWaitsForeverBeforeTheSurfaceGoes) {
  Bytes gif = Head();
  AddFrame(gif, 0, 0, 0, 0, false);  // no extension: each frame stays until stopped
  AddFrame(gif, 0, 0, 1, 1, false);
  gif.push_back(0x3B);
  ASSERT_TRUE(Load(gif));
  ASSERT_EQ(picture.GetFrameCount(), 2);
  EXPECT_FALSE(picture.StartAnimation());  // the thread draws; nothing is drawn at once
  EXPECT_TRUE(picture.IsPlaying());
  picture.Stop();
  EXPECT_FALSE(picture.IsPlaying());
  picture.Unload();  // the thread is gone: freeing the surface is safe
  EXPECT_FALSE(picture.IsPrepared());
  // Loading and playing again works from empty.
  ASSERT_TRUE(Load(gif));
  picture.StartAnimation();
  picture.DestroyWindow();  // WM_DESTROY stops it too
  EXPECT_FALSE(picture.IsPlaying());
}

}  // namespace
