#pragma once
// Keys as the layer's handlers see them, and synthetic key events for the
// harness. Layer and harness only.
#include <QKeyEvent>
#include <memory>
#include <string>

namespace fw::detail {
std::string KeyText(const QKeyEvent* e);
std::unique_ptr<QKeyEvent> KeyEventFor(const std::string& key);
}  // namespace fw::detail
