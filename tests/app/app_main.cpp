// The window's tests run real widgets on Qt's offscreen platform, in the application object the
// program itself uses (its name and font).
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/application.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  kestrel::app::Application application(argc, argv);
  return RUN_ALL_TESTS();
}
