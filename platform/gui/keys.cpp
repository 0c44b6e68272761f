// Keys as the handlers see them, and the filter that raises KeyDown.
#include <QKeyEvent>
#include <map>

#include "platform/gui/internal/core.h"
#include "platform/gui/internal/keys.h"

namespace fw::detail {

// Key names as handlers see them: one character, Return as Chr(13), the
// arrows as Chr(28) to Chr(31), Backspace Chr(8), Delete Chr(127).
std::string KeyText(const QKeyEvent* e) {
  // Named keys are matched by code before the text is looked at, since keys such as the arrows
  // carry no text of their own.
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return "\r";
    case Qt::Key_Backspace: return "\b";
    case Qt::Key_Tab: return "\t";
    case Qt::Key_Escape: return "\x1b";
    case Qt::Key_Left: return "\x1c";
    case Qt::Key_Right: return "\x1d";
    case Qt::Key_Up: return "\x1e";
    case Qt::Key_Down: return "\x1f";
    case Qt::Key_Delete: return "\x7f";
    case Qt::Key_Home: return "\x01";
    case Qt::Key_End: return "\x04";
    case Qt::Key_PageUp: return "\x0b";
    case Qt::Key_PageDown: return "\x0c";
    default: return FromQt(e->text());
  }
}

// The reverse of KeyText: a named key comes from the table, anything else travels as the event's
// text, which KeyText hands back through its default case.
std::unique_ptr<QKeyEvent> KeyEventFor(const std::string& key) {
  static const std::map<std::string, Qt::Key> special = {
      {"\r", Qt::Key_Return}, {"\n", Qt::Key_Return}, {"\b", Qt::Key_Backspace}, {"\t", Qt::Key_Tab},
      {"\x1b", Qt::Key_Escape}, {"\x1c", Qt::Key_Left}, {"\x1d", Qt::Key_Right}, {"\x1e", Qt::Key_Up},
      {"\x1f", Qt::Key_Down}, {"\x7f", Qt::Key_Delete}, {"\x01", Qt::Key_Home}, {"\x04", Qt::Key_End},
      {"\x0b", Qt::Key_PageUp}, {"\x0c", Qt::Key_PageDown}};
  auto it = special.find(key);
  if (it != special.end()) {
    // "\n" is accepted for Return too, but the event carries "\r" either way.
    QString text = (it->second == Qt::Key_Return) ? QStringLiteral("\r") : ToQt(key);
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, it->second, Qt::NoModifier, text);
  }
  QString text = ToQt(key);
  int code = Qt::Key_unknown;
  if (text.size() == 1) {
    // Qt's codes for printable ASCII are the upper-case characters: "a" gets code 0x41 (Key_A)
    // while its text stays "a". Longer or non-ASCII texts keep Key_unknown.
    QChar ch = text.at(0).toUpper();
    if (ch.unicode() >= 0x20 && ch.unicode() < 0x7f) code = ch.unicode();
  }
  return std::make_unique<QKeyEvent>(QEvent::KeyPress, code, Qt::NoModifier, text);
}

bool KeyFilter::eventFilter(QObject*, QEvent* e) {
  // The handler is looked up through the pointer at each key press, so one set or cleared later
  // takes effect at once; the pointed-to function must outlive the filter's use.
  if (e->type() != QEvent::KeyPress || !handler_ || !*handler_) return false;
  auto* ke = static_cast<QKeyEvent*>(e);
  if (ke->key() == Qt::Key_Shift || ke->key() == Qt::Key_Control || ke->key() == Qt::Key_Alt ||
      ke->key() == Qt::Key_Meta)
    return false;
  std::string key = KeyText(ke);
  if (key.empty()) return false;
  // If the handler throws and the error report returns, Raise answers false and the widget still
  // gets the key.
  return Raise(*handler_, key);
}

}  // namespace fw::detail
