// The File Former without the shell: closing it asks its window calls for the
// main window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preview_support.h"

namespace {

TEST_F(FormerTest, ClosingAsksForTheMainWindow) {
  File_Checker& w = Former();
  EXPECT_TRUE(windowCalls_.calls.empty());
  CloseBox(w);
  EXPECT_EQ(windowCalls_.calls, (std::vector<std::string>{"ShowMainWindow"}));
  EXPECT_EQ(fw::OpenInstance<File_Checker>(), nullptr);
}

}  // namespace
