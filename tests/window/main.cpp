// One QApplication for all the window tests, on Qt's offscreen platform unless told otherwise.
//
//   window_tests [GTEST OPTIONS]
//   window_tests --grab FILE   the client area as the window opens, saved as PNG
//
// The high-density tests run the program again with --grab at another scale factor.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "grab.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  if (argc == 3 && std::string(argv[1]) == krokvall::qt::window_tests::kGrabOption) {
    return krokvall::qt::window_tests::SaveOpeningGrab(argv[2]) ? EXIT_SUCCESS : EXIT_FAILURE;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
