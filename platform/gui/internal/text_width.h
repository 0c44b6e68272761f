#pragma once
// The room texts take in a font. Fitting captions, placing group box titles
// and telling whether a display text is cut measure the same few texts again
// whenever a caption, a text or a neighbour changes, and each measure shapes
// the whole text (or reads the font's tables); so the answers are kept.
// Layer only.
#include <QFont>
#include <QRect>
#include <QString>

namespace fw::detail {

// The width of the text on one line, as QFontMetrics::horizontalAdvance.
int TextWidth(const QFont& font, const QString& text);
// The rectangle the text takes wrapped at words within width, as
// QFontMetrics::boundingRect with Qt::TextWordWrap.
QRect WrappedTextBounds(const QFont& font, int width, const QString& text);
// QFontMetrics::averageCharWidth.
int AverageCharWidth(const QFont& font);

}  // namespace fw::detail
