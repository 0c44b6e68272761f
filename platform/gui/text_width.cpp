// Text measures, each taken once per font (and text and wrap width).
#include "platform/gui/internal/text_width.h"

#include <QFontMetrics>
#include <QHash>

namespace fw::detail {
namespace {

struct Measure {
  QFont font;
  QString text;
  int wrapWidth;  // -1: on one line
  bool operator==(const Measure& o) const = default;
};

// Qt's own hash of a font reads every field of it; these few tell the sizes
// and styles of the one font apart (equal fonts agree in them).
size_t FontHash(const QFont& f, size_t seed) {
  return qHashMulti(seed, f.pixelSize(), f.weight(), f.italic(), f.family());
}

size_t qHash(const Measure& m, size_t seed = 0) { return qHashMulti(FontHash(m.font, seed), m.text, m.wrapWidth); }

struct FontKey {
  QFont font;
  bool operator==(const FontKey& o) const = default;
};
size_t qHash(const FontKey& k, size_t seed = 0) { return FontHash(k.font, seed); }

// Texts set by code are many (values, times, messages); the store starts
// afresh when it has grown this large.
constexpr qsizetype kKeptMeasures = 2048;

QRect Measured(const QFont& font, int wrapWidth, const QString& text) {
  static auto* kept = new QHash<Measure, QRect>;  // kept to the end, as the fonts in it
  Measure key{font, text, wrapWidth};
  if (auto it = kept->constFind(key); it != kept->constEnd()) return *it;
  const QFontMetrics fm(font);
  const QRect r = wrapWidth < 0 ? QRect(0, 0, fm.horizontalAdvance(text), 0)
                                : fm.boundingRect(QRect(0, 0, wrapWidth, 1 << 20), Qt::TextWordWrap, text);
  if (kept->size() >= kKeptMeasures) kept->clear();
  kept->insert(std::move(key), r);
  return r;
}

}  // namespace

int TextWidth(const QFont& font, const QString& text) { return Measured(font, -1, text).width(); }

int AverageCharWidth(const QFont& font) {
  static auto* kept = new QHash<FontKey, int>;  // a few sizes and styles of the one font
  if (auto it = kept->constFind(FontKey{font}); it != kept->constEnd()) return *it;
  if (kept->size() >= kKeptMeasures) kept->clear();
  return *kept->insert(FontKey{font}, QFontMetrics(font).averageCharWidth());
}

QRect WrappedTextBounds(const QFont& font, int width, const QString& text) { return Measured(font, width, text); }

}  // namespace fw::detail
