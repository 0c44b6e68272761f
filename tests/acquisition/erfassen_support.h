#pragma once
// What the acquisition window tests share: a fresh Module1 per test, the log
// as text, and the measurement file a finished run is expected to hold.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "acquisition/ZEM2_Erfassen.h"
#include "platform/testing/harness.h"
#include "shell/ShellWindowCalls.h"
#include "shell/globals/Module1.h"
#include "tests/support/count.h"
#include "tests/support/window_calls.h"

class ErfassenTest : public fw::testing::Harness {
 protected:
  // The control panel and the main window answer the window's calls.
  InstalledWindowCalls<ShellWindowCalls> windowCalls_;

  void SetUp() override {
    Harness::SetUp();
    Module1::InitializeGlobals();
    Module1::InitComArrays();
    Module1::widthSquares_def = 15;
    Module1::Messbuff_def = 100;
  }
  void TearDown() override {
    if (auto* w = fw::OpenInstance<ZEM2_Erfassen>()) w->Close();
    Pump();
    Harness::TearDown();
  }

  std::string Log() const { return ReadFile(PathIn("terminal.log")); }
  bool LogHas(const std::string& text) const { return Log().find(text) != std::string::npos; }
};

// Little-endian float32, the byte order of the measurement file.
inline std::string F32(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return s;
}

// A finished file of one run: data end, header block, values, series table.
inline std::string FinishedFile(const std::string& header, const std::vector<float>& values) {
  std::string s = F32(static_cast<float>(64 + 4 * values.size()));
  s += static_cast<char>(header.size());
  s += header;
  s += std::string(59 - header.size(), '0');
  for (float v : values) s += F32(v);
  s += F32(1.0f) + F32(64.0f);
  return s;
}

// The file right after Start: data end 0.0 and the placeholder header.
inline std::string UnfinishedFile(const std::vector<float>& values = {}) {
  std::string s = F32(0.0f) + static_cast<char>(59) + std::string(59, '0');
  for (float v : values) s += F32(v);
  return s;
}
