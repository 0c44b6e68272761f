#pragma once
// Off-screen pictures and drawing surfaces. A surface's fore colour is state of
// the surface and persists between calls. Coordinates are pixels; everything
// is clipped to the surface.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace fw {

struct Color {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Color&, const Color&) = default;
};
inline Color RGB(int r, int g, int b) {
  return Color{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

class Picture;

// One DrawString call as tests see it.
struct DrawnString {
  std::string text;
  int x = 0, y = 0;
  Color color;
};

// Coordinates are points; a surface may hold several pixels per point (the
// screen's pixel ratio), and draws in all of them: a line one point wide is
// as many pixels wide, its course and text follow the pixels.
class Graphics {
 public:
  // target: the surface's pixels, ratio of them per point on each axis, for
  // width x height points.
  Graphics(QImage& target, int width, int height, double ratio);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  Color ForeColor() const { return fore_; }
  void SetForeColor(Color c) { fore_ = c; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Both end points are drawn.
  void DrawLine(int x1, int y1, int x2, int y2);
  // Exactly width x height pixels from (left, top).
  void FillRect(int left, int top, int width, int height);
  // The border pixels of the same area that FillRect would fill.
  void DrawRect(int left, int top, int width, int height);
  // x is the left edge, y the baseline; the one fixed font of the system.
  void DrawString(const std::string& text, int x, int y);
  // Copies the picture unscaled with its top left at (x, y).
  void DrawPicture(const Picture& picture, int x, int y);

  // Every DrawString since the last clear, when recording is switched on
  // (tests switch it on through the harness).
  const std::vector<DrawnString>& DrawnStrings() const { return drawn_; }
  void ClearDrawnStrings() { drawn_.clear(); }
  static void SetRecordStrings(bool on);

 private:
  // The first pixel of point v on either axis.
  int64_t PixelOf(int64_t v) const;
  // The pixels of a line between two pixels, each a square of `brush` pixels
  // from its top left; clipped.
  template <bool kOnePixel>
  void PlotLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int brush);

  QImage& target_;
  int width_, height_;
  double ratio_;
  int brush_;  // the pixels of a point's side, as lines draw it
  Color fore_{0, 0, 0};
  std::vector<DrawnString> drawn_;
};

// A 32-bit RGB picture, white when new.
class Picture {
 public:
  // width x height points of ratio pixels each way (below 1: 1).
  Picture(int width, int height, double ratio = 1.0);
  ~Picture();
  int Width() const { return width_; }
  int Height() const { return height_; }
  double Ratio() const { return ratio_; }
  Graphics& GetGraphics() { return *graphics_; }
  // 0xRRGGBB of one point (its first pixel), for tests; 0 outside the picture.
  uint32_t Pixel(int x, int y) const;
  // The pixels, with the ratio as their device pixel ratio.
  const QImage& Image() const { return *image_; }
  QImage& Image() { return *image_; }

 private:
  int width_, height_;
  double ratio_;
  std::unique_ptr<QImage> image_;
  std::unique_ptr<Graphics> graphics_;
};

// The pixels per point of the sharpest screen, which pictures for the screen
// are drawn at (1 without a screen).
double ScreenPixelRatio();

// NewPicture(w, h, 32): depth is always 32 here; drawn at the screen's pixel
// ratio; nullptr for a size below 1.
std::shared_ptr<Picture> NewPicture(int width, int height, int depth = 32);

}  // namespace fw
