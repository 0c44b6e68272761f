// Cooperative threads: start later, interleave at yields, restart, modal work
// on the main stack, unwinding by Kill and by closing the owner window.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fw.h"
#include "platform/gui/internal/dispatch.h"
#include "platform/gui/thread_internal.h"
#include "platform/testing/harness.h"

namespace {

using fw::testing::Harness;

// These tests drive the scheduler by hand. In the mode they start in, a thread hands over at each
// Yield, so one call of RunPendingThreads moves each due thread forward by one step and the
// expected logs are exact. The last two tests switch that mode off.
class ThreadTest : public Harness {
 protected:
  // The thread mode is set through a free function and not on the fixture, so a test that changed
  // it would pass it on to later tests without this reset.
  void TearDown() override {
    fw::detail::SetDeterministicThreads(std::nullopt);
    Harness::TearDown();
  }
  // Scheduler rounds until no thread is due (bounded).
  int RunRounds(int limit = 1000) {
    // Counts rounds, not thread steps, and gives 0 when nothing was due. The limit keeps a body
    // that yields forever from hanging the test.
    int n = 0;
    while (fw::detail::ThreadsPending() && n < limit) {
      fw::detail::RunPendingThreads();
      ++n;
    }
    return n;
  }
};

// Sets a flag when destroyed: shows that a thread's stack was unwound.
struct Guard {
  // Written without a null check, so it must be set before the guard is destroyed and must outlive
  // it.
  bool* flag;
  ~Guard() { *flag = true; }
};

TEST_F(ThreadTest, RunReturnsAtOnceAndThreadsInterleaveAtYields) {
  // Declared before the threads, because the bodies capture it by reference and locals are
  // destroyed in reverse order.
  std::string log;
  fw::Thread a, b;
  a.Body = [&] {
    for (int i = 0; i < 3; ++i) {
      log += "a" + std::to_string(i) + " ";
      fw::Yield();
    }
  };
  b.Body = [&] {
    for (int i = 0; i < 2; ++i) {
      log += "b" + std::to_string(i) + " ";
      fw::Yield();
    }
  };
  a.Run();
  b.Run();
  EXPECT_EQ(log, "");  // nothing starts inside Run
  EXPECT_TRUE(a.IsRunning());
  EXPECT_TRUE(fw::detail::ThreadsPending());

  EXPECT_TRUE(fw::detail::RunPendingThreads());
  EXPECT_EQ(log, "a0 b0 ");
  RunRounds();
  // Round 2 adds a1 and b1. In round 3 a logs a2 while b leaves its loop and ends, and a needs a
  // fourth round to return from its last Yield.
  EXPECT_EQ(log, "a0 b0 a1 b1 a2 ");
  EXPECT_FALSE(a.IsRunning());
  EXPECT_FALSE(b.IsRunning());
  EXPECT_FALSE(fw::detail::RunPendingThreads());
}

TEST_F(ThreadTest, PumpStartsTheBody) {
  int runs = 0;
  fw::Thread t;
  t.Body = [&] { ++runs; };
  t.Run();
  EXPECT_EQ(runs, 0);
  Pump();
  EXPECT_EQ(runs, 1);
}

TEST_F(ThreadTest, RunOnAPendingStartIsIgnoredAndAFinishedThreadRestarts) {
  int runs = 0, yields = 0;
  fw::Thread t;
  t.Body = [&] {
    ++runs;
    t.Run();  // while running: ignored too
    fw::Yield();
    ++yields;
  };
  t.Run();
  t.Run();  // pending start: ignored, no error
  RunRounds();
  // Had either extra Run been queued, the body would have started again within these rounds and
  // runs would be above 1.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(yields, 1);
  EXPECT_FALSE(t.IsRunning());

  t.Run();  // the same object, started again after it returned
  RunRounds();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(yields, 2);
}

TEST_F(ThreadTest, YieldOnTheMainStackRunsEachThreadOneStepAndNoEvents) {
  int steps = 0;
  fw::Thread t;
  t.Body = [&] {
    for (int i = 0; i < 10; ++i) {
      ++steps;
      fw::Yield();
    }
  };
  t.Run();
  bool eventRan = false;
  // A zero timer fires as soon as events are processed, so the flag staying false shows that
  // neither Yield below entered the event loop.
  QTimer::singleShot(0, QCoreApplication::instance(), [&] { eventRan = true; });
  EXPECT_FALSE(fw::InCooperativeThread());
  fw::Yield();
  EXPECT_EQ(steps, 1);
  fw::Yield();
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(eventRan);
  t.Kill();
  QCoreApplication::processEvents();
  EXPECT_TRUE(eventRan);
}

// Records on which stack each box was shown.
class StackRecordingDialogs : public fw::DialogProvider {
 public:
  explicit StackRecordingDialogs(std::vector<std::string>* log) : log_(log) {}
  void MessageBox(const std::string& text) override {
    log_->push_back(text + (fw::InCooperativeThread() ? " on a thread" : " on the main stack"));
  }
  std::optional<fw::FolderItem> OpenFile(const std::string&) override { return std::nullopt; }
  std::optional<fw::FolderItem> SaveFile(const std::string&, const std::string&) override { return std::nullopt; }

 private:
  // Not owned. The vector must outlive the provider, which is why the test puts the previous
  // provider back before it returns.
  std::vector<std::string>* log_;
};

TEST_F(ThreadTest, MessageBoxFromAThreadRunsOnTheMainStack) {
  std::vector<std::string> boxes;
  auto previous = fw::SetDialogProvider(std::make_unique<StackRecordingDialogs>(&boxes));
  std::string after;
  fw::Thread t;
  t.Body = [&] {
    EXPECT_TRUE(fw::InCooperativeThread());
    fw::MsgBox("100%");
    after = "resumed";
    // An error of the main-stack call comes back to the thread.
    try {
      // The exception is thrown on the main stack but caught here on the thread's own stack, which
      // adds " caught on main" to the text.
      fw::RunOnMainStack([] { throw std::runtime_error("on main"); });
    } catch (const std::runtime_error& e) {
      after += std::string(" caught ") + e.what();
    }
  };
  t.Run();
  RunRounds();
  fw::SetDialogProvider(std::move(previous));
  EXPECT_EQ(boxes, std::vector<std::string>{"100% on the main stack"});
  EXPECT_EQ(after, "resumed caught on main");
  EXPECT_FALSE(t.IsRunning());
}

TEST_F(ThreadTest, KillUnwindsTheStackAndTheThreadCanRunAgain) {
  bool unwound = false;
  int steps = 0;
  fw::Thread t;
  t.Body = [&] {
    // The loop below never returns, so only unwinding can set this flag.
    Guard g{&unwound};
    for (;;) {
      ++steps;
      fw::Yield();
    }
  };
  t.Run();
  fw::detail::RunPendingThreads();
  fw::detail::RunPendingThreads();
  EXPECT_EQ(steps, 2);
  t.Kill();
  EXPECT_TRUE(unwound);
  EXPECT_FALSE(t.IsRunning());
  EXPECT_FALSE(fw::detail::ThreadsPending());

  unwound = false;
  t.Run();
  fw::detail::RunPendingThreads();
  // One more step, from 2 to 3, in a single round: the new run enters the body afresh with a new
  // guard.
  EXPECT_EQ(steps, 3);
  t.Kill();  // also from outside a round
  EXPECT_TRUE(unwound);

  // A pending start that is killed never runs.
  t.Run();
  t.Kill();
  EXPECT_FALSE(t.IsRunning());
  EXPECT_EQ(RunRounds(), 0);
  EXPECT_EQ(steps, 3);
}

TEST_F(ThreadTest, AThreadThatKillsItselfUnwindsAtItsNextYield) {
  bool unwound = false;
  int after = 0;
  fw::Thread t;
  t.Body = [&] {
    Guard g{&unwound};
    t.Kill();
    ++after;  // runs on until the next yield
    fw::Yield();
    ++after;
  };
  t.Run();
  RunRounds();
  EXPECT_TRUE(unwound);
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(t.IsRunning());
}

class ThreadWindow : public fw::Window {
 public:
  fw::Thread worker{this};
  bool* unwound = nullptr;
  int steps = 0;

 protected:
  void Layout() override { SetDesignSize(200, 100); }
  void Event_Open() override {
    worker.Body = [this] {
      // The pointer is read when the body starts, not when the window opens, so a test can set it
      // after creating the window but must do so before Run.
      Guard g{unwound};
      for (;;) {
        ++steps;
        fw::Yield();
      }
    };
  }
};

TEST_F(ThreadTest, ClosingTheWindowEndsItsThreads) {
  bool unwound = false;
  auto& w = fw::ImplicitInstance<ThreadWindow>();
  w.unwound = &unwound;
  w.worker.Run();
  fw::detail::RunPendingThreads();
  fw::detail::RunPendingThreads();
  EXPECT_EQ(w.steps, 2);
  // The body uses members of the window, so its stack has to be gone before the window object is.
  // The flag is therefore checked before Pump.
  w.Close();
  EXPECT_TRUE(unwound);
  EXPECT_FALSE(fw::detail::ThreadsPending());
  Pump();  // the window object is destroyed with its thread
  EXPECT_EQ(fw::OpenInstance<ThreadWindow>(), nullptr);
}

TEST_F(ThreadTest, AWindowClosedFromItsOwnThreadEndsThatThread) {
  bool unwound = false;
  auto& w = fw::ImplicitInstance<ThreadWindow>();
  w.unwound = &unwound;
  // Replaces the body that Event_Open installed.
  w.worker.Body = [&w, &unwound] {
    Guard g{&unwound};
    // Close returns here because a thread cannot unwind the stack it is running on. It ends at the
    // Yield that follows.
    w.Close();
    fw::Yield();
    ADD_FAILURE() << "the thread went on after its window closed";
  };
  w.worker.Run();
  RunRounds();
  EXPECT_TRUE(unwound);
  Pump();
  EXPECT_EQ(fw::OpenInstance<ThreadWindow>(), nullptr);
}

TEST_F(ThreadTest, AnErrorEscapingTheBodyIsReportedOnTheMainStack) {
  std::vector<std::string> reported;
  fw::detail::SetEscapedErrorHandler([&](const std::string& what) {
    reported.push_back(what + (fw::InCooperativeThread() ? " (thread)" : " (main)"));
  });
  bool unwound = false;
  fw::Thread t;
  t.Body = [&] {
    Guard g{&unwound};
    fw::Yield();
    throw std::runtime_error("Index außerhalb");
  };
  t.Run();
  RunRounds();
  // The first handler refers to the local vector, so it must be replaced before the test returns.
  // From here on an escaped error counts as a failure.
  fw::detail::SetEscapedErrorHandler([](const std::string& what) { ADD_FAILURE() << "escaped: " << what; });
  EXPECT_EQ(reported, std::vector<std::string>{"Index außerhalb (main)"});
  EXPECT_TRUE(unwound);
  EXPECT_FALSE(t.IsRunning());
}

TEST_F(ThreadTest, DestroyingAWaitingThreadUnwindsIt) {
  bool unwound = false;
  auto t = std::make_unique<fw::Thread>();
  t->Body = [&] {
    Guard g{&unwound};
    for (;;) fw::Yield();
  };
  t->Run();
  fw::detail::RunPendingThreads();
  t.reset();
  EXPECT_TRUE(unwound);
  EXPECT_FALSE(fw::detail::ThreadsPending());
}

TEST_F(ThreadTest, InProductionAThreadSwitchesOnlyWhenItsSliceIsUsedUp) {
  fw::detail::SetDeterministicThreads(false);
  // The limit below comes to 2000 rounds, an average of more than 100 yields per round. With a
  // switch at each yield the loop would stop at 200000 rounds with done already complete, so only
  // that last check would fail.
  constexpr int kYields = 200000;
  int done = 0;
  fw::Thread t;
  t.Body = [&] {
    for (int i = 0; i < kYields; ++i) {
      ++done;
      fw::Yield();
    }
  };
  t.Run();
  int rounds = 0;
  while (t.IsRunning() && rounds < kYields) {
    fw::detail::RunPendingThreads();
    ++rounds;
  }
  EXPECT_EQ(done, kYields);
  // A slice of a few ms holds thousands of yields; switching at each would
  // take as many rounds as yields.
  EXPECT_LT(rounds, kYields / 100);
}

// A loop that counts its yields itself (YieldsBeforeTurn, YieldTurn) switches
// where a Yield() each would: at every one in the deterministic mode of the
// tests, only when the slice is used up in production.
TEST_F(ThreadTest, YieldsCountedByTheLoopSwitchAtTheTurnsOfAYieldEach) {
  constexpr int kYields = 20000;
  for (const bool deterministic : {true, false}) {
    for (const bool counted : {false, true}) {
      SCOPED_TRACE(std::string(deterministic ? "deterministic" : "production") + (counted ? ", counted" : ", each"));
      fw::detail::SetDeterministicThreads(deterministic);
      int done = 0;
      fw::Thread t;
      t.Body = [&] {
        uint32_t left = fw::YieldsBeforeTurn();
        for (int i = 0; i < kYields; ++i) {
          ++done;
          if (!counted) {
            fw::Yield();
          } else if (--left == 0) {
            fw::YieldTurn();
            left = fw::YieldsBeforeTurn();
          }
        }
      };
      t.Run();
      int rounds = 0;
      while (t.IsRunning() && rounds <= kYields) {
        fw::detail::RunPendingThreads();
        ++rounds;
      }
      EXPECT_EQ(done, kYields);
      if (deterministic)
        EXPECT_EQ(rounds, kYields + 1);  // the start, then one round after each yield
      else
        EXPECT_LT(rounds, kYields / 100);
    }
  }
}

TEST_F(ThreadTest, InProductionTheEventLoopRunsTheThreads) {
  fw::detail::SetDeterministicThreads(false);
  std::string log;
  fw::Thread t;
  t.Body = [&] {
    log += "start ";
    for (int i = 0; i < 3; ++i) fw::Yield();
    log += "end";
  };
  t.Run();
  EXPECT_EQ(log, "");
  // Only Qt's event loop here: the scheduler must have posted its own turns.
  QElapsedTimer clock;
  // The time limit turns a scheduler that never gets a turn into a failed comparison, with "end"
  // missing from the log, instead of a hang.
  clock.start();
  while (t.IsRunning() && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  EXPECT_EQ(log, "start end");
}

}  // namespace
