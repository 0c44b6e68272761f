#pragma once
// The headless harness for window tests. Each test gets a fresh temporary
// VEKPLOT_DIR, a virtual clock, scripted dialogs and pumped timers and threads;
// nothing sleeps.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/fw.h"

namespace fw::testing {

class Harness : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // --- environment
  const std::string& Dir() const { return dir_; }        // the test's VEKPLOT_DIR
  std::string PathIn(const std::string& name) const;     // Dir() + "/" + name
  void SetSerialPorts(const std::vector<std::string>& paths);  // VEKPLOT_SERIAL_PORTS
  void SetNow(const Date& d);                            // the virtual clock
  // --- time: advance the virtual clock, firing due timers in order and running
  // ready threads; Pump runs pending events, thread starts and retirements.
  // Closed windows are destroyed only by Pump and TearDown (not by Advance or
  // the user actions), so a test may still ask a window it just closed.
  void Advance(int ms);
  void Pump();
  // Processes real events (serial data) until cond holds or timeoutMs passes;
  // the bound is generous so a loaded machine never fails a test that waits.
  bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 20000);

  // --- dialogs
  void AnswerNextOpenDialog(std::optional<std::string> path);  // nullopt = cancel
  void AnswerNextSaveDialog(std::optional<std::string> path);
  const std::vector<std::string>& MessageBoxes() const;
  void ClearMessageBoxes();
  // Every box and dialog in the order shown: kind "message" (text in
  // suggestedName), "open" or "save" with the file type and suggested name.
  struct DialogRequest {
    std::string kind, fileType, suggestedName;
  };
  const std::vector<DialogRequest>& DialogRequests() const;
  // The next ShowModal runs this callback inside the modal state, in the order
  // queued (nested modals take the following entries). A window still open
  // when its callback returns fails the test and is closed.
  void WhileModal(std::function<void(Window&)> callback);

  // --- user actions; each fails the test for a control that a user can't
  // reach (disabled, hidden, outside its window's visible area, or in a window
  // behind a modal one).
  void Click(PushButton* button);
  void MouseDown(Canvas* canvas, int x, int y);
  void Choose(PopupMenu* popup, int row);
  void Drag(RangeControl* control, int value);
  void Type(EditField* field, const std::string& text);  // key by key
  void Key(Control* control, const std::string& key);
  void PressEscape(Window& window);
  void Menu(const std::string& itemName);
  void CloseBox(Window& window);
  bool Reachable(const Control* control, std::string* why = nullptr) const;

  // --- what a person sees and reaches
  // The controls that Tab visits in the window, by name, in the order
  // visited: from the control after the focused one round to that one again.
  std::vector<std::string> FocusChain(Window& window);
  // The controls whose caption does not fit their rectangle in the font shown,
  // or is shown below the smallest text size: "name: caption at N px".
  std::vector<std::string> CutCaptions(const Window& window) const;
  // Whether the control's caption would fit its rectangle at that text size.
  bool CaptionFitsAt(const Control& control, int pixels) const;
  // The group boxes whose frame line runs through another control, or whose
  // title covers one (or the tabs of the tab panel it lies in), among the
  // controls on the same tab: "box: control".
  std::vector<std::string> CrossedFrames(const Window& window) const;

  // --- files (a relative path is taken in Dir(), as are dialog answers)
  std::string ReadFile(const std::string& path) const;
  void WriteFile(const std::string& path, const std::string& content) const;

 private:
  std::string dir_;
};

// A meter on a pseudo-terminal pair: its slave path is the port a test gives
// the program; the test writes lines into the master and reads what the
// program sent.
class PtyMeter {
 public:
  PtyMeter();
  ~PtyMeter();
  const std::string& Path() const { return slavePath_; }
  // Waits, while the pseudo-terminal holds no more, for the program to read
  // (2 s at most, then the test fails); on the program's own thread that never
  // comes, so long texts go through SendPumping. Returns early once stop is
  // requested.
  void Send(const std::string& bytes, std::stop_token stop = {});
  // Sends text of any length in pieces the pseudo-terminal takes at once,
  // pumping h until the program has read each; false when it stops reading.
  bool SendPumping(const std::string& text, Harness& h);
  std::string Received();  // what the program wrote so far (non-blocking)
  // Bytes sent that wait on the program's side, unread (none once hung up);
  // 0 means the program has read everything sent.
  int Waiting() const;
  // Throws away what waits unread, as a real port loses what the device sends
  // while the program has it closed.
  void LoseUnread();
  void HangUp();           // closes the master side

 private:
  int master_ = -1;
  int slaveKeeper_ = -1;
  std::string slavePath_;
};

}  // namespace fw::testing
