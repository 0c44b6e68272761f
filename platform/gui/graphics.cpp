// Pictures and drawing surfaces. Lines, rectangles and picture copies work on
// the image bits directly (a chart refresh draws thousands of lines); text
// goes through QPainter in the system's one font.
#include "platform/gui/graphics.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gui/internal/core.h"

namespace fw {

namespace {
bool recordStrings = false;

inline uint32_t Argb(Color c) { return 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }

// The first pixel of point n on either axis, at ratio pixels per point.
int64_t PixelsOf(int64_t n, double ratio) { return static_cast<int64_t>(std::floor(static_cast<double>(n) * ratio + 0.5)); }

// Spans of one row, clipped; the caller has clipped y.
inline void FillSpan(QImage& img, int y, int x0, int x1, uint32_t px) {
  auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
  std::fill(row + x0, row + x1, px);
}
}  // namespace

Graphics::Graphics(QImage& target, int width, int height, double ratio)
    : target_(target),
      width_(width),
      height_(height),
      ratio_(ratio),
      brush_(std::max(1, static_cast<int>(std::lround(ratio)))) {}
Graphics::~Graphics() = default;

void Graphics::SetRecordStrings(bool on) { recordStrings = on; }

int64_t Graphics::PixelOf(int64_t v) const { return ratio_ == 1.0 ? v : PixelsOf(v, ratio_); }

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
  if (ratio_ == 1.0)
    PlotLine<true>(x1, y1, x2, y2, 1);
  else
    PlotLine<false>(PixelOf(x1), PixelOf(y1), PixelOf(x2), PixelOf(y2), brush_);
}

// kOnePixel: a pixel per point, the chart's every line, without the squares.
template <bool kOnePixel>
void Graphics::PlotLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int brush) {
  const int w = target_.width(), h = target_.height();
  if (w <= 0 || h <= 0) return;
  // A square from `low` on still reaches the first pixel.
  const int64_t low = kOnePixel ? 0 : 1 - brush;
  // Entirely to one side of the surface: nothing to draw.
  if ((x1 < low && x2 < low) || (y1 < low && y2 < low) || (x1 >= w && x2 >= w) || (y1 >= h && y2 >= h)) return;
  const uint32_t px = Argb(fore_);
  uchar* bits = target_.bits();
  const qsizetype stride = target_.bytesPerLine();
  auto plot = [&](int64_t x, int64_t y) {
    if constexpr (kOnePixel) {
      if (x >= 0 && y >= 0 && x < w && y < h) reinterpret_cast<uint32_t*>(bits + y * stride)[x] = px;
    } else {
      for (int64_t v = std::max<int64_t>(y, 0); v < std::min<int64_t>(y + brush, h); ++v)
        for (int64_t u = std::max<int64_t>(x, 0); u < std::min<int64_t>(x + brush, w); ++u)
          reinterpret_cast<uint32_t*>(bits + v * stride)[u] = px;
    }
  };
  const int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
  const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  if (dx == 0 && dy == 0) {
    plot(x1, y1);
    return;
  }
  // Step along the major axis; the minor coordinate is the nearest pixel to
  // the ideal line (the same pixels as Bresenham's). Only the steps whose
  // major coordinate lies on the surface are visited, so long lines far off
  // the surface cost nothing.
  const bool xMajor = dx >= dy;
  const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const int64_t m0 = xMajor ? x1 : y1, n0 = xMajor ? y1 : x1;
  const int smaj = xMajor ? sx : sy, smin = xMajor ? sy : sx;
  const int64_t limMaj = xMajor ? w : h, limMin = xMajor ? h : w;
  // Steps i in [lo, hi] keep the major coordinate inside low..limMaj-1.
  int64_t lo, hi;
  if (smaj > 0) {
    lo = std::max<int64_t>(0, low - m0);
    hi = std::min<int64_t>(major, limMaj - 1 - m0);
  } else {
    lo = std::max<int64_t>(0, m0 - (limMaj - 1));
    hi = std::min<int64_t>(major, m0 - low);
  }
  if (minor > 0) {
    // And the minor coordinate inside low..limMin-1 (with a margin of one
    // step; plot checks exactly).
    double a = double(low - n0) * smin, b = double(limMin - 1 - n0) * smin;
    if (a > b) std::swap(a, b);
    double ilo = (a - 1) * double(major) / double(minor), ihi = (b + 1) * double(major) / double(minor);
    lo = std::max<int64_t>(lo, int64_t(std::floor(ilo)) - 1);
    hi = std::min<int64_t>(hi, int64_t(std::ceil(ihi)) + 1);
  }
  // Up to 2^30 steps 2 * i * minor fits in 64 bits; lines between saturated
  // coordinates (about 2^32 steps, more at a pixel ratio above 1) need 128.
  const bool wide = major > (int64_t(1) << 30);
  for (int64_t i = lo; i <= hi; ++i) {
    const int64_t m = m0 + smaj * i;
    const int64_t step = wide ? int64_t((2 * __int128(i) * minor + major) / (2 * __int128(major)))
                              : (2 * i * minor + major) / (2 * major);
    const int64_t n = n0 + smin * step;
    if (xMajor)
      plot(m, n);
    else
      plot(n, m);
  }
}

void Graphics::FillRect(int left, int top, int width, int height) {
  if (width <= 0 || height <= 0) return;
  int64_t x0 = std::max<int64_t>(0, PixelOf(left)), y0 = std::max<int64_t>(0, PixelOf(top));
  int64_t x1 = std::min<int64_t>(target_.width(), PixelOf(int64_t(left) + width));
  int64_t y1 = std::min<int64_t>(target_.height(), PixelOf(int64_t(top) + height));
  if (x0 >= x1 || y0 >= y1) return;
  const uint32_t px = Argb(fore_);
  for (int64_t y = y0; y < y1; ++y) FillSpan(target_, int(y), int(x0), int(x1), px);
}

void Graphics::DrawRect(int left, int top, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const int64_t right = int64_t(left) + width - 1, bottom = int64_t(top) + height - 1;
  auto fill = [&](int64_t l, int64_t t, int64_t r, int64_t b) {  // inclusive, clipped by FillRect
    l = std::max<int64_t>(l, -1);
    t = std::max<int64_t>(t, -1);
    r = std::min<int64_t>(r, width_);
    b = std::min<int64_t>(b, height_);
    if (l <= r && t <= b) FillRect(int(l), int(t), int(r - l + 1), int(b - t + 1));
  };
  fill(left, top, right, top);
  if (height > 1) fill(left, bottom, right, bottom);
  if (height > 2) {
    fill(left, int64_t(top) + 1, left, bottom - 1);
    if (width > 1) fill(right, int64_t(top) + 1, right, bottom - 1);
  }
}

void Graphics::DrawString(const std::string& text, int x, int y) {
  if (recordStrings) drawn_.push_back(DrawnString{text, x, y, fore_});
  if (text.empty() || target_.isNull()) return;
  QPainter p(&target_);
  p.setFont(detail::SystemFont());
  p.setPen(QColor(fore_.r, fore_.g, fore_.b));
  p.drawText(x, y, detail::ToQt(text));
}

void Graphics::DrawPicture(const Picture& picture, int x, int y) {
  const QImage& src = picture.Image();
  if (&src == &target_) return;  // onto itself: nothing changes
  if (picture.Ratio() != ratio_) {
    // Pixels of another size: the same points, scaled.
    QPainter p(&target_);
    p.drawImage(QPoint(x, y), src);
    return;
  }
  const int64_t px = PixelOf(x), py = PixelOf(y);
  int64_t sx0 = std::max<int64_t>(0, -px), sy0 = std::max<int64_t>(0, -py);
  int64_t sx1 = std::min<int64_t>(src.width(), int64_t(target_.width()) - px);
  int64_t sy1 = std::min<int64_t>(src.height(), int64_t(target_.height()) - py);
  if (sx0 >= sx1 || sy0 >= sy1) return;
  const size_t bytes = size_t(sx1 - sx0) * 4;
  for (int64_t sy = sy0; sy < sy1; ++sy) {
    const auto* from = reinterpret_cast<const uint32_t*>(src.constScanLine(int(sy))) + sx0;
    auto* to = reinterpret_cast<uint32_t*>(target_.scanLine(int(sy + py))) + (sx0 + px);
    std::memcpy(to, from, bytes);
  }
}

namespace {

double UsableRatio(double ratio) { return ratio > 1.0 ? ratio : 1.0; }  // NaN too gives 1

}  // namespace

Picture::Picture(int width, int height, double ratio)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      ratio_(UsableRatio(ratio)),
      image_(std::make_unique<QImage>(static_cast<int>(PixelsOf(width_, ratio_)),
                                      static_cast<int>(PixelsOf(height_, ratio_)), QImage::Format_RGB32)) {
  image_->setDevicePixelRatio(ratio_);
  image_->fill(0xFFFFFFFFu);
  graphics_ = std::make_unique<Graphics>(*image_, width_, height_, ratio_);
}

Picture::~Picture() = default;

uint32_t Picture::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const int64_t px = std::min<int64_t>(PixelsOf(x, ratio_), image_->width() - 1);
  const int64_t py = std::min<int64_t>(PixelsOf(y, ratio_), image_->height() - 1);
  return reinterpret_cast<const uint32_t*>(image_->constScanLine(static_cast<int>(py)))[px] & 0xFFFFFFu;
}

double ScreenPixelRatio() {
  const auto* app = qobject_cast<const QGuiApplication*>(QCoreApplication::instance());
  return app ? app->devicePixelRatio() : 1.0;
}

std::shared_ptr<Picture> NewPicture(int width, int height, int /*depth*/) {
  if (width < 1 || height < 1) return nullptr;
  const double ratio = UsableRatio(ScreenPixelRatio());
  // Refuse sizes whose pixels would not fit (a corrupt or absurd size).
  if (PixelsOf(width, ratio) * PixelsOf(height, ratio) > (int64_t(1) << 28)) return nullptr;
  auto p = std::make_shared<Picture>(width, height, ratio);
  if (p->Image().isNull()) return nullptr;
  return p;
}

}  // namespace fw
