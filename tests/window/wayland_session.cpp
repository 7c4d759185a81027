// The game under a Wayland compositor, driven from inside since no tool types into a Wayland
// window from outside: the window opens and is exposed, a game is chosen from the menu, the timer
// moves the crosshair and the window repaints, and "&Avsluta" closes the window and ends the
// program. wayland_test.sh, beside it, starts the compositor and runs this program with
// QT_QPA_PLATFORM=wayland; the exit code tells the outcome.

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "qt/main_window.h"

namespace {

// How long to wait for something that takes a moment on an idle machine, in milliseconds: long
// enough for a loaded one, short of the test's own timeout.
constexpr int kPatience = 20'000;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "wayland_session: %s\n", what);
  std::exit(EXIT_FAILURE);
}

void PlayAndQuit(krokvall::qt::MainWindow& window) {
  if (!QTest::qWaitForWindowExposed(&window, kPatience)) {
    Fail("the compositor never showed the window");
  }

  window.MenuAction(window.Form().mnuNytt(krokvall::k301))->trigger();
  if (!window.FrameWidget(krokvall::kPointsLeft)->isVisible() ||
      window.LabelWidget(krokvall::kPointsLeft)->text() != "301") {
    Fail("\"&Kör 301-an\" did not start 301: the read-out \"Kvar\" does not show 301");
  }
  // The crosshair moves and the window is painted again with it.
  const auto paints = window.ClientArea()->Paints();
  if (!QTest::qWaitFor([&] { return window.Ticks() > 0 && window.ClientArea()->Paints() > paints; },
                       kPatience)) {
    Fail("after the game started the crosshair did not move on the screen");
  }

  window.MenuAction(window.Form().mnuAvsluta)->trigger();
  // Closing the only window ends the event loop; if it stays open, nothing will.
  QTimer::singleShot(kPatience, [] { Fail("the window stayed open after \"&Avsluta\""); });
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (QGuiApplication::platformName() != "wayland") {
    Fail("Qt did not open the wayland platform");
  }
  krokvall::qt::MainWindow window;
  window.show();
  QTimer::singleShot(0, &window, [&window] { PlayAndQuit(window); });
  return QApplication::exec();
}
