#pragma once
// Keys as the layer's handlers see them, the filter that raises a control's
// KeyDown, and synthetic key events for the harness. Layer and harness only.
#include <QKeyEvent>
#include <QObject>
#include <functional>
#include <memory>
#include <string>

namespace fw::detail {
std::string KeyText(const QKeyEvent* e);
std::unique_ptr<QKeyEvent> KeyEventFor(const std::string& key);

// Runs a control's KeyDown before the widget sees the key; True swallows it.
class KeyFilter : public QObject {
 public:
  KeyFilter(QObject* parent, std::function<bool(const std::string&)>* handler) : QObject(parent), handler_(handler) {}
  bool eventFilter(QObject*, QEvent* e) override;

 private:
  std::function<bool(const std::string&)>* handler_;
};
}  // namespace fw::detail
