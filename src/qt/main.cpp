#include <QApplication>
#include <cstdio>
#include <span>

#include "qt/environment.h"
#include "qt/main_window.h"

int main(int argc, char* argv[]) {
  if (const auto problem = krokvall::qt::EnvironmentProblem(std::span(argv, argv + argc))) {
    std::fprintf(stderr, "krokvall: %s\n", problem->c_str());
    return krokvall::qt::kExitRefusedEnvironment;
  }
  QApplication app(argc, argv);
  // Names the menu entry, which gives the window its icon where the window system has none.
  QGuiApplication::setDesktopFileName("krokvall");
  krokvall::qt::MainWindow window;
  window.show();
  return QApplication::exec();
}
