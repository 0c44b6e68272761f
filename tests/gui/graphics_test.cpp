// Pixel results of the drawing calls, clipping, and the DrawString record.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/testing/harness.h"

namespace {

using fw::testing::Harness;
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

// The set pixels of a picture as "x,y" strings, for exact comparisons.
std::vector<std::string> Painted(const fw::Picture& p, uint32_t color) {
  std::vector<std::string> out;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x)
      if (p.Pixel(x, y) == color) out.push_back(std::to_string(x) + "," + std::to_string(y));
  return out;
}

int Count(const fw::Picture& p, uint32_t color) { return static_cast<int>(Painted(p, color).size()); }

using GraphicsTest = Harness;

TEST_F(GraphicsTest, NewPictureIsWhiteAndRejectsEmptySizes) {
  auto p = fw::NewPicture(5, 3, 32);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Width(), 5);
  EXPECT_EQ(Count(*p, kWhite), 15);
  EXPECT_EQ(p->Pixel(5, 0), 0u);  // outside
  EXPECT_EQ(fw::NewPicture(0, 3), nullptr);
  EXPECT_EQ(fw::NewPicture(3, -1), nullptr);
}

TEST_F(GraphicsTest, LinesIncludeBothEndPointsAndAreClipped) {
  auto p = fw::NewPicture(10, 10);
  auto& g = p->GetGraphics();
  g.SetForeColor(fw::RGB(255, 0, 0));
  g.DrawLine(1, 1, 4, 1);
  EXPECT_EQ(Painted(*p, kRed), (std::vector<std::string>{"1,1", "2,1", "3,1", "4,1"}));

  p = fw::NewPicture(10, 10);
  auto& g2 = p->GetGraphics();
  EXPECT_EQ(g2.ForeColor(), fw::RGB(0, 0, 0));  // each picture starts black
  g2.SetForeColor(fw::RGB(255, 0, 0));
  g2.DrawLine(0, 0, 3, 1);  // shallow: one step in y halfway
  EXPECT_EQ(Painted(*p, kRed), (std::vector<std::string>{"0,0", "1,0", "2,1", "3,1"}));

  p = fw::NewPicture(10, 10);
  auto& g3 = p->GetGraphics();
  g3.SetForeColor(fw::RGB(255, 0, 0));
  g3.DrawLine(3, 3, 3, 3);  // a point
  g3.DrawLine(5, 12, 5, 7);  // steep, upwards, starting below the picture
  EXPECT_EQ(Painted(*p, kRed), (std::vector<std::string>{"3,3", "5,7", "5,8", "5,9"}));

  // Far outside and huge: clipped without walking the whole line.
  p = fw::NewPicture(10, 10);
  auto& g4 = p->GetGraphics();
  g4.SetForeColor(fw::RGB(255, 0, 0));
  g4.DrawLine(-2000000000, 5, 2000000000, 5);
  g4.DrawLine(-50, -50, -1, 20);
  EXPECT_EQ(Count(*p, kRed), 10);
  g4.DrawLine(-5, -5, 14, 14);  // the diagonal through the picture
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p->Pixel(i, i), kRed) << i;

  // Saturated coordinates (a spike through CInt) on both axes: the pixel
  // arithmetic must not overflow.
  p = fw::NewPicture(10, 10);
  auto& g5 = p->GetGraphics();
  g5.SetForeColor(fw::RGB(255, 0, 0));
  g5.DrawLine(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p->Pixel(i, i), kRed) << i;
  EXPECT_EQ(Count(*p, kRed), 10);
  g5.DrawLine(INT32_MAX, INT32_MIN, INT32_MIN + 9, INT32_MAX);  // the other diagonal, steep
  EXPECT_GT(Count(*p, kRed), 10);
}

TEST_F(GraphicsTest, FillRectAndDrawRectCoverTheSameArea) {
  auto p = fw::NewPicture(8, 8);
  auto& g = p->GetGraphics();
  g.SetForeColor(fw::RGB(255, 0, 0));
  g.FillRect(1, 2, 3, 2);
  EXPECT_EQ(Painted(*p, kRed), (std::vector<std::string>{"1,2", "2,2", "3,2", "1,3", "2,3", "3,3"}));

  p = fw::NewPicture(8, 8);
  auto& g2 = p->GetGraphics();
  g2.SetForeColor(fw::RGB(0, 0, 255));
  g2.DrawRect(1, 1, 4, 3);  // border of x 1..4, y 1..3
  EXPECT_EQ(Painted(*p, kBlue), (std::vector<std::string>{"1,1", "2,1", "3,1", "4,1", "1,2", "4,2", "1,3", "2,3",
                                                          "3,3", "4,3"}));
  // QPainter's drawRect of the same numbers covers one more row and column.
  QImage q(8, 8, QImage::Format_RGB32);
  q.fill(Qt::white);
  {
    QPainter qp(&q);
    qp.setPen(QColor(0, 0, 255));
    qp.drawRect(1, 1, 4, 3);
  }
  EXPECT_EQ(q.pixel(5, 4) & 0xFFFFFF, kBlue);
  EXPECT_EQ(p->Pixel(5, 4), kWhite);

  // Clipped at every edge; empty sizes draw nothing.
  p = fw::NewPicture(4, 4);
  auto& g3 = p->GetGraphics();
  g3.SetForeColor(fw::RGB(255, 0, 0));
  g3.FillRect(-2, -2, 4, 4);
  EXPECT_EQ(Count(*p, kRed), 4);
  g3.FillRect(3, 3, 0, 5);
  g3.DrawRect(2, 2, -1, 3);
  EXPECT_EQ(Count(*p, kRed), 4);
  g3.DrawRect(-1, -1, 6, 6);  // the border lies wholly outside
  EXPECT_EQ(Count(*p, kRed), 4);
  g3.DrawRect(0, 0, 4, 4);
  EXPECT_EQ(Count(*p, kRed), 13);  // 12 border pixels, one of them new... plus (1,1) inside
}

TEST_F(GraphicsTest, DrawPictureCopiesClipped) {
  auto src = fw::NewPicture(3, 2);
  src->GetGraphics().SetForeColor(fw::RGB(255, 0, 0));
  src->GetGraphics().FillRect(0, 0, 3, 2);
  src->GetGraphics().SetForeColor(fw::RGB(0, 0, 255));
  src->GetGraphics().DrawLine(0, 0, 0, 0);
  auto dst = fw::NewPicture(4, 4);
  dst->GetGraphics().DrawPicture(*src, 2, -1);  // top row and right column fall outside
  EXPECT_EQ(Painted(*dst, kRed), (std::vector<std::string>{"2,0", "3,0"}));
  EXPECT_EQ(Count(*dst, kBlue), 0);
  dst->GetGraphics().DrawPicture(*src, -1, 2);
  EXPECT_EQ(Painted(*dst, kRed), (std::vector<std::string>{"2,0", "3,0", "0,2", "1,2", "0,3", "1,3"}));
  dst->GetGraphics().DrawPicture(*src, 10, 10);
  EXPECT_EQ(Count(*dst, kRed), 6);
}

TEST_F(GraphicsTest, ForeColorPersistsAndStringsAreRecorded) {
  auto p = fw::NewPicture(60, 20);
  auto& g = p->GetGraphics();
  g.SetForeColor(fw::RGB(0, 0, 255));
  g.DrawString("µT 1.5", 2, 14);
  g.FillRect(50, 0, 2, 2);  // same colour, no new SetForeColor
  g.DrawString("x", 40, 10);
  ASSERT_EQ(g.DrawnStrings().size(), 2u);
  EXPECT_EQ(g.DrawnStrings()[0].text, "µT 1.5");
  EXPECT_EQ(g.DrawnStrings()[0].x, 2);
  EXPECT_EQ(g.DrawnStrings()[0].y, 14);
  EXPECT_EQ(g.DrawnStrings()[1].color, fw::RGB(0, 0, 255));
  EXPECT_EQ(p->Pixel(50, 0), kBlue);
  // Text is drawn above its baseline, from its left edge on.
  bool inked = false, belowBaseline = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 38; ++x) {
      if (p->Pixel(x, y) == kWhite) continue;
      inked = true;
      if (y > 16) belowBaseline = true;
      EXPECT_GE(x, 2);
    }
  EXPECT_TRUE(inked);
  EXPECT_FALSE(belowBaseline);
  g.ClearDrawnStrings();
  EXPECT_TRUE(g.DrawnStrings().empty());
}

// Whether every aligned square of two by two pixels holds one colour: what a
// picture of one pixel per point enlarged twice looks like.
bool Enlarged(const QImage& img) {
  for (int y = 0; y + 1 < img.height(); y += 2)
    for (int x = 0; x + 1 < img.width(); x += 2) {
      const QRgb c = img.pixel(x, y);
      if (img.pixel(x + 1, y) != c || img.pixel(x, y + 1) != c || img.pixel(x + 1, y + 1) != c) return false;
    }
  return true;
}

std::vector<std::string> PaintedPixels(const QImage& img, uint32_t color) {
  std::vector<std::string> out;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == color) out.push_back(std::to_string(x) + "," + std::to_string(y));
  return out;
}

// At two pixels per point (a screen's pixel ratio): a point is two by two
// pixels, a line one point wide is two pixels wide and takes its steps at the
// pixels, text is drawn in the pixels, and a copy between pictures of one
// ratio keeps every pixel.
TEST_F(GraphicsTest, APictureOfTwoPixelsPerPointDrawsInItsPixels) {
  fw::Picture p(10, 8, 2.0);
  EXPECT_EQ(p.Width(), 10);
  EXPECT_EQ(p.Height(), 8);
  EXPECT_EQ(p.Image().width(), 20);
  EXPECT_EQ(p.Image().height(), 16);
  EXPECT_EQ(p.Image().devicePixelRatio(), 2.0);
  auto& g = p.GetGraphics();
  EXPECT_EQ(g.Width(), 10);
  g.SetForeColor(fw::RGB(255, 0, 0));
  g.FillRect(1, 1, 3, 2);
  EXPECT_EQ(Painted(p, kRed), (std::vector<std::string>{"1,1", "2,1", "3,1", "1,2", "2,2", "3,2"}));
  EXPECT_EQ(PaintedPixels(p.Image(), kRed).size(), 24u);  // pixels 2 .. 7 by 2 .. 5
  EXPECT_TRUE(Enlarged(p.Image()));

  fw::Picture lines(10, 8, 2.0);
  auto& l = lines.GetGraphics();
  l.SetForeColor(fw::RGB(255, 0, 0));
  l.DrawLine(0, 3, 9, 3);
  std::vector<std::string> row;
  for (int y : {6, 7})
    for (int x = 0; x < 20; ++x) row.push_back(std::to_string(x) + "," + std::to_string(y));
  EXPECT_EQ(PaintedPixels(lines.Image(), kRed), row);
  // Shallow: the step in y comes at a pixel, not at a whole point.
  l.SetForeColor(fw::RGB(0, 0, 255));
  l.DrawLine(0, 0, 3, 1);
  EXPECT_EQ((lines.Image().pixel(2, 2) & 0xFFFFFF), kBlue);  // point (1, 1) drawn as one pixel would stay white
  EXPECT_FALSE(Enlarged(lines.Image()));
  // Saturated ends are clipped without overflowing.
  l.DrawLine(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  for (int i : {0, 9, 15}) EXPECT_EQ((lines.Image().pixel(i, i) & 0xFFFFFF), kBlue) << i;

  fw::Picture text(40, 16, 2.0);
  text.GetGraphics().DrawString("Mess", 1, 12);
  EXPECT_FALSE(Enlarged(text.Image()));

  // Copies: one ratio pixel for pixel, another scaled to the same points.
  fw::Picture same(10, 8, 2.0), plain(10, 8, 1.0);
  same.GetGraphics().DrawPicture(p, 0, 0);
  EXPECT_EQ(same.Image(), p.Image());
  plain.GetGraphics().DrawPicture(p, 0, 0);
  EXPECT_EQ(Painted(plain, kRed), Painted(p, kRed));
}

}  // namespace
