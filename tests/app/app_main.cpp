// SPDX-License-Identifier: GPL-3.0-or-later
// The window's tests run real widgets on Qt's offscreen platform, in the application object the
// program itself uses (its name and font).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "app/application.h"

int main(int argc, char** argv) {
  // Offscreen, with whatever options a test's environment gives it (a screen of another size).
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || std::string_view(platform).rfind("offscreen", 0) != 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  testing::InitGoogleTest(&argc, argv);
  kestrel::app::Application application(argc, argv);
  return RUN_ALL_TESTS();
}
