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
  opening.Opened();
  if (const auto problem = krokvall::qt::ScreenProblem(krokvall::qt::LayoutScale())) {
    std::fprintf(stderr, "krokvall: %s\n", problem->c_str());
    return krokvall::qt::kExitRefusedEnvironment;
  }
  const krokvall::qt::XDisplayWatch displayWatch(arguments);
  // Names the menu entry, which gives the window its icon where the window system has none.
  QGuiApplication::setDesktopFileName("krokvall");
  krokvall::qt::MainWindow window;
  window.show();
  return QApplication::exec();
}
