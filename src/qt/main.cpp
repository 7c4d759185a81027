#include <QApplication>

#include "qt/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  krokvall::qt::MainWindow window;
  window.show();
  return QApplication::exec();
}
