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

class Graphics {
 public:
  explicit Graphics(QImage& target);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  Color ForeColor() const { return fore_; }
  void SetForeColor(Color c) { fore_ = c; }
  int Width() const;
  int Height() const;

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
  QImage& target_;
  Color fore_{0, 0, 0};
  std::vector<DrawnString> drawn_;
};

// A 32-bit RGB picture, white when new.
class Picture {
 public:
  Picture(int width, int height);
  ~Picture();
  int Width() const;
  int Height() const;
  Graphics& GetGraphics() { return *graphics_; }
  // 0xRRGGBB of one pixel, for tests; 0 outside the picture.
  uint32_t Pixel(int x, int y) const;
  const QImage& Image() const { return *image_; }
  QImage& Image() { return *image_; }

 private:
  std::unique_ptr<QImage> image_;
  std::unique_ptr<Graphics> graphics_;
};

// NewPicture(w, h, 32): depth is always 32 here; nullptr for a size below 1.
std::shared_ptr<Picture> NewPicture(int width, int height, int depth = 32);

}  // namespace fw
