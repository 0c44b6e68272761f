// Menu dispatch, the open-window list, implicit instances, open/close and
// modal windows.
#include <QCoreApplication>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/gui/internal/core.h"
#include "platform/testing/harness.h"

namespace {

using fw::testing::Harness;

struct Log {
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> l;
    return l;
  }
};

class MenuWindow : public fw::Window {
 public:
  bool answer = false;
  fw::PushButton* ok = nullptr;
  fw::PushButton* cancel = nullptr;
  fw::EditField* field = nullptr;
  int closes = 0;

 protected:
  void Layout() override {
    SetDesignSize(200, 100);
    SetTitle("Menüfenster");
  }
  void CreateControls() override {
    ok = Add<fw::PushButton>("ok", fw::Rect{10, 10, 80, 22}, "OK");
    cancel = Add<fw::PushButton>("cancel", fw::Rect{100, 10, 80, 22}, "Abbrechen");
    cancel->SetCancel(true);
    cancel->Action = [this] { Log::Lines().push_back("cancel"); Close(); };
    field = Add<fw::EditField>("field", fw::Rect{10, 40, 100, 22});
    field->Close = [this] { Log::Lines().push_back("field closed"); };
  }
  void AddMenuHandlers() override {
    AddMenuHandler("HelpInfo", [this] {
      Log::Lines().push_back("window HelpInfo");
      return answer;
    });
    AddMenuHandler("FileQuit", [] { return true; });
  }
  void Event_Open() override { Log::Lines().push_back("open " + Title()); }
  void Event_Close() override {
    ++closes;
    Log::Lines().push_back("close");
  }
};

class SelfClosing : public fw::Window {
 protected:
  void Event_Open() override { Close(); }
};

class Counter : public fw::Window {
 public:
  static int& Created() {
    static int n = 0;
    return n;
  }
  fw::StaticText* label = nullptr;

 protected:
  void CreateControls() override { label = Add<fw::StaticText>("label", fw::Rect{0, 0, 50, 20}, "x"); }
  void Event_Open() override { ++Created(); }
};

class MenuTest : public Harness {
 protected:
  void SetUp() override {
    Harness::SetUp();
    Log::Lines().clear();
  }
};

TEST_F(MenuTest, DispatchAsksTheFrontWindowFirstAndTrueStops) {
  auto& app = fw::Application::Instance();
  app.AddMenuHandler("HelpInfo", [] {
    Log::Lines().push_back("app HelpInfo");
    return false;
  });
  auto& w = fw::ImplicitInstance<MenuWindow>();
  ASSERT_EQ(fw::FrontWindow(), &w);

  Log::Lines().clear();
  EXPECT_FALSE(app.DoMenuCommand("HelpInfo"));  // window False, then the application's
  EXPECT_EQ(Log::Lines(), (std::vector<std::string>{"window HelpInfo", "app HelpInfo"}));

  Log::Lines().clear();
  w.answer = true;
  EXPECT_TRUE(app.DoMenuCommand("HelpInfo"));
  EXPECT_EQ(Log::Lines(), (std::vector<std::string>{"window HelpInfo"}));

  // Unknown items are nobody's; nothing happens.
  EXPECT_FALSE(app.DoMenuCommand("Untitled"));
  EXPECT_FALSE(app.QuitRequested());
}

TEST_F(MenuTest, FileQuitQuitsOnlyWhenNobodyTakesIt) {
  auto& app = fw::Application::Instance();
  app.SetMenuBar({{.menu = "Ablage", .command = "FileQuit", .text = "Beenden", .quits = true}});
  app.AddMenuHandler("FileQuit", [] { return false; });
  auto& w = fw::ImplicitInstance<MenuWindow>();
  Menu("FileQuit");  // the window swallows it
  EXPECT_FALSE(app.QuitRequested());
  w.Close();
  auto& other = fw::ImplicitInstance<Counter>();
  (void)other;
  Menu("FileQuit");  // the application answers False: the default handling quits
  EXPECT_TRUE(app.QuitRequested());
}

TEST_F(MenuTest, OpenWindowListIsFrontToBackAndHiddenWindowsCount) {
  auto& a = fw::ImplicitInstance<MenuWindow>();
  auto& b = fw::ImplicitInstance<Counter>();
  ASSERT_EQ(fw::WindowCount(), 2);
  EXPECT_EQ(fw::WindowAt(0), &b);
  EXPECT_EQ(fw::WindowAt(1), &a);
  EXPECT_EQ(fw::WindowAt(2), nullptr);
  EXPECT_EQ(fw::WindowAt(-1), nullptr);
  EXPECT_EQ(fw::WindowAt(1)->Title(), "Menüfenster");
  a.Show();
  EXPECT_EQ(fw::FrontWindow(), &a);
  a.Hide();
  EXPECT_EQ(fw::WindowCount(), 2);
  EXPECT_FALSE(a.IsVisible());
  EXPECT_TRUE(a.IsOpen());
  b.Close();
  EXPECT_EQ(fw::WindowCount(), 1);
  EXPECT_FALSE(fw::Application::Instance().QuitRequested());  // the hidden one is still open
  a.Close();
  EXPECT_EQ(fw::WindowCount(), 0);
  EXPECT_TRUE(fw::Application::Instance().QuitRequested());  // the last open window closed
}

TEST_F(MenuTest, AccessorCreatesOpensAndForgetsTheClosedWindow) {
  Counter::Created() = 0;
  EXPECT_EQ(fw::OpenInstance<Counter>(), nullptr);
  auto& w = fw::ImplicitInstance<Counter>();
  EXPECT_EQ(Counter::Created(), 1);
  EXPECT_TRUE(w.IsOpen());
  EXPECT_EQ(&fw::ImplicitInstance<Counter>(), &w);  // the open one
  EXPECT_EQ(Counter::Created(), 1);
  w.Close();
  w.Close();  // idempotent
  EXPECT_EQ(fw::OpenInstance<Counter>(), nullptr);
  Pump();  // the closed window is destroyed now
  // Reading a control of the closed window creates and opens a new one.
  EXPECT_EQ(fw::ImplicitInstance<Counter>().label->Text(), "x");
  EXPECT_EQ(Counter::Created(), 2);
  EXPECT_NE(fw::OpenInstance<Counter>(), nullptr);
}

TEST_F(MenuTest, WindowClosingInItsOpenEventIsAnsweredOnceAndShowModalReturns) {
  auto& w = fw::ImplicitInstance<SelfClosing>();
  EXPECT_FALSE(w.IsOpen());
  w.ShowModal();  // returns at once; no WhileModal callback is asked for
  EXPECT_FALSE(w.IsModal());
  EXPECT_EQ(fw::OpenInstance<SelfClosing>(), nullptr);
  EXPECT_EQ(fw::WindowCount(), 0);
  Pump();
}

TEST_F(MenuTest, CloseBoxRunsCloseEventsAndEscapePressesTheCancelButton) {
  auto& w = fw::ImplicitInstance<MenuWindow>();
  CloseBox(w);
  EXPECT_EQ(Log::Lines(), (std::vector<std::string>{"open Menüfenster", "close", "field closed"}));
  EXPECT_FALSE(w.IsOpen());
  Log::Lines().clear();

  auto& again = fw::ImplicitInstance<MenuWindow>();
  EXPECT_NE(fw::OpenInstance<MenuWindow>(), nullptr);
  PressEscape(again);
  EXPECT_EQ(Log::Lines(), (std::vector<std::string>{"open Menüfenster", "cancel", "close", "field closed"}));
  EXPECT_EQ(fw::OpenInstance<MenuWindow>(), nullptr);
}

// A modal window blocks its caller until it closes; nested modal windows take
// the next callbacks; windows behind the modal one cannot be reached.
class Outer : public fw::Window {
 public:
  fw::PushButton* open = nullptr;
  std::vector<std::string> trace;

 protected:
  void CreateControls() override {
    open = Add<fw::PushButton>("open", fw::Rect{0, 0, 50, 20}, "Öffnen");
    open->Action = [this] {
      trace.push_back("before");
      fw::ImplicitInstance<MenuWindow>().ShowModal();
      trace.push_back("after");
    };
  }
};

TEST_F(MenuTest, ShowModalBlocksWithNestedModals) {
  auto& outer = fw::ImplicitInstance<Outer>();
  bool innerRan = false;
  WhileModal([&](fw::Window& w) {
    auto& mw = static_cast<MenuWindow&>(w);
    EXPECT_TRUE(mw.IsModal());
    EXPECT_EQ(outer.trace, (std::vector<std::string>{"before"}));  // the caller is still blocked
    EXPECT_FALSE(Reachable(outer.open));
    EXPECT_EQ(fw::FrontWindow(), &w);
    // A nested modal window from inside the first.
    WhileModal([&](fw::Window& inner) {
      innerRan = true;
      EXPECT_FALSE(Reachable(mw.ok));  // behind the inner modal window
      inner.Close();
    });
    auto& nested = fw::ImplicitInstance<Counter>();
    nested.ShowModal();
    EXPECT_TRUE(innerRan);
    EXPECT_TRUE(Reachable(mw.ok));
    Click(mw.cancel);
  });
  Click(outer.open);
  EXPECT_EQ(outer.trace, (std::vector<std::string>{"before", "after"}));
  EXPECT_TRUE(Reachable(outer.open));
}

TEST_F(MenuTest, ModalWindowLeftOpenByItsCallbackFailsTheTest) {
  auto& w = fw::ImplicitInstance<MenuWindow>();
  WhileModal([](fw::Window&) {});
  EXPECT_NONFATAL_FAILURE(w.ShowModal(), "still open after its WhileModal callback");
  EXPECT_FALSE(w.IsOpen());
  auto& again = fw::ImplicitInstance<MenuWindow>();
  EXPECT_NONFATAL_FAILURE(again.ShowModal(), "no WhileModal callback queued");
  EXPECT_FALSE(again.IsOpen());
}

// A window that closes itself from its own button and timer is destroyed only
// after the handler returned.
class Closer : public fw::Window {
 public:
  fw::PushButton* quit = nullptr;
  fw::Timer timer{*this, 2, 100};
  static int& Destroyed() {
    static int n = 0;
    return n;
  }
  ~Closer() override { ++Destroyed(); }

 protected:
  void CreateControls() override {
    quit = Add<fw::PushButton>("quit", fw::Rect{0, 0, 50, 20}, "Ende");
    quit->Action = [this] {
      Close();
      quit->SetCaption("still alive");  // the object must still be there
      EXPECT_EQ(Destroyed(), 0);
    };
    timer.Action = [this] {
      int before = Destroyed();
      Close();
      timer.SetMode(0);
      EXPECT_EQ(Destroyed(), before);
    };
  }
};

TEST_F(MenuTest, DeferredDestructionWhenAWindowClosesItself) {
  Closer::Destroyed() = 0;
  auto& first = fw::ImplicitInstance<Closer>();
  Click(first.quit);
  EXPECT_FALSE(first.IsOpen());  // still there to be asked
  EXPECT_EQ(Closer::Destroyed(), 0);
  Pump();
  EXPECT_EQ(Closer::Destroyed(), 1);
  fw::ImplicitInstance<Closer>();
  Advance(100);
  EXPECT_EQ(fw::OpenInstance<Closer>(), nullptr);
  Pump();
  EXPECT_EQ(Closer::Destroyed(), 2);
}

// As the program runs (no modal hook, so closed windows are collected by the
// event loop): a handler that closes its window and then runs events itself
// still has its window; the event loop destroys it after the handler.
TEST_F(MenuTest, InTheProgramAClosedWindowIsCollectedOnlyAfterItsHandler) {
  fw::detail::SetModalHook(nullptr);
  Closer::Destroyed() = 0;
  auto& w = fw::ImplicitInstance<Closer>();
  int seen = -1;
  w.quit->Action = [&w, &seen] {
    w.Close();
    QCoreApplication::processEvents();  // the collection is due, but a handler runs
    seen = Closer::Destroyed();
  };
  w.quit->Press(1, 1);
  EXPECT_EQ(seen, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(Closer::Destroyed(), 1);
  EXPECT_EQ(fw::OpenInstance<Closer>(), nullptr);
}

}  // namespace
