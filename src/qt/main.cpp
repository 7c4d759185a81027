#include <QApplication>
#include <cstdio>
#include <span>

#include "qt/environment.h"
#include "qt/look.h"
#include "qt/main_window.h"

int main(int argc, char* argv[]) {
  const std::span arguments(argv, argv + argc);
  if (const auto problem = krokvall::qt::EnvironmentProblem(arguments)) {
    std::fprintf(stderr, "krokvall: %s\n", problem->c_str());
    return krokvall::qt::kExitRefusedEnvironment;
  }
  krokvall::qt::SetLayoutScale(krokvall::qt::TakeScaleBelowOne());
  krokvall::qt::PlatformOpening opening(arguments);
  QApplication app(argc, argv);
  if (const auto problem = opening.Opened()) {
    std::fprintf(stderr, "krokvall: %s\n", problem->c_str());
    return krokvall::qt::kExitRefusedEnvironment;
  }
  if (const auto problem = krokvall::qt::ScreenProblem(krokvall::qt::LayoutScale())) {
    std::fprintf(stderr, "krokvall: %s\n", problem->c_str());
    return krokvall::qt::kExitRefusedEnvironment;
  }
  const krokvall::qt::XDisplayWatch xDisplayWatch(arguments);
  const krokvall::qt::WaylandDisplayWatch waylandDisplayWatch;
  // The window is laid out left to right and its texts are Swedish, whatever the language:
  // -reverse, which would mirror the menu bar and turn its quotation marks and ellipses to the
  // wrong end, changes nothing.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  // Names the menu entry, which gives the window its icon where the window system has none.
  QGuiApplication::setDesktopFileName("krokvall");
  krokvall::qt::MainWindow window;
  window.show();
  return QApplication::exec();
}
