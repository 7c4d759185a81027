// One QApplication for all the window tests, on Qt's offscreen platform unless told otherwise.
//
//   window_tests [GTEST OPTIONS]
//   window_tests --grab FILE [--panels]   the client area as the window opens, saved as PNG;
//                                         with --panels, the help panel and speed bar shown
//
// The high-density and scaled grab tests run the program again with --grab at another scale
// factor. The scale factor is taken as the game takes it, below 1 too.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "grab.h"
#include "qt/environment.h"
#include "qt/look.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  krokvall::qt::SetLayoutScale(krokvall::qt::TakeScaleBelowOne());
  QApplication app(argc, argv);
  namespace tests = krokvall::qt::window_tests;
  if (argc >= 3 && std::string(argv[1]) == tests::kGrabOption) {
    const bool panels = argc == 4 && std::string(argv[3]) == tests::kPanelsOption;
    return tests::SaveOpeningGrab(argv[2], panels) ? EXIT_SUCCESS : EXIT_FAILURE;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
