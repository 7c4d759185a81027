#include <QApplication>

#include "qt/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Names the menu entry, which gives the window its icon where the window system has none.
  QGuiApplication::setDesktopFileName("krokvall");
  krokvall::qt::MainWindow window;
  window.show();
  return QApplication::exec();
}
