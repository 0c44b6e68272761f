/*
 * Passes window calls on to the shell's windows; the last two act only on a window that is already
 * open.
 */
#include "shell/ShellWindowCalls.h"

#include "shell/ContPan.h"
#include "shell/Hauptfenster.h"

void ShellWindowCalls::ShowControlPanelModal() { ContPan::Get().ShowModal(); }

// Gives the row now selected, which OK may not have stored yet.
std::optional<int32_t> ShellWindowCalls::OpenPanelPortRow() {
  if (ContPan* panel = fw::OpenInstance<ContPan>()) return panel->pop_serialport->ListIndex();
  return std::nullopt;
}

void ShellWindowCalls::ShowMainWindow() {
  if (Hauptfenster* main = fw::OpenInstance<Hauptfenster>()) main->Show();
}
