// Text measures, each taken once per font, text and wrap width.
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

size_t qHash(const Measure& m, size_t seed = 0) { return qHashMulti(seed, m.font, m.text, m.wrapWidth); }

// Texts set by code are many (values, times, messages); the store starts
// afresh when it has grown this large.
constexpr qsizetype kKeptMeasures = 2048;

QRect Measured(const QFont& font, int wrapWidth, const QString& text) {
  static QHash<Measure, QRect> kept;
  Measure key{font, text, wrapWidth};
  if (auto it = kept.constFind(key); it != kept.constEnd()) return *it;
  const QFontMetrics fm(font);
  const QRect r = wrapWidth < 0 ? QRect(0, 0, fm.horizontalAdvance(text), 0)
                                : fm.boundingRect(QRect(0, 0, wrapWidth, 1 << 20), Qt::TextWordWrap, text);
  if (kept.size() >= kKeptMeasures) kept.clear();
  kept.insert(std::move(key), r);
  return r;
}

}  // namespace

int TextWidth(const QFont& font, const QString& text) { return Measured(font, -1, text).width(); }

QRect WrappedTextBounds(const QFont& font, int width, const QString& text) { return Measured(font, width, text); }

}  // namespace fw::detail
