// Grabs the Qt window's client area after the menu items named on the command line, for the web
// tests to compare the page's canvas with. Runs under Qt's offscreen platform.
//
//   qt_grab OUT.png ["&Menu title|Item caption" ...]

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cstdio>

#include "qt/main_window.h"

namespace {

bool Choose(const krokvall::qt::MainWindow& window, const QString& choice) {
  const QStringList parts = choice.split('|');
  if (parts.size() != 2) {
    return false;
  }
  for (QAction* title : window.menuBar()->actions()) {
    if (title->text() == parts[0] && title->menu() != nullptr) {
      for (QAction* action : title->menu()->actions()) {
        if (action->text() == parts[1]) {
          action->trigger();
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qt_grab OUT.png [\"&Menu|Item\" ...]\n");
    return 2;
  }
  krokvall::qt::MainWindow window;
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    std::fprintf(stderr, "the window was not shown\n");
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    if (!Choose(window, QString::fromUtf8(argv[i]))) {
      std::fprintf(stderr, "no menu item %s\n", argv[i]);
      return 1;
    }
  }
  // Grabbed at once: the timer, if a menu item started it, has not ticked yet.
  const QImage image = window.ClientArea()->grab().toImage();
  return image.save(QString::fromUtf8(argv[1])) ? 0 : 1;
}
