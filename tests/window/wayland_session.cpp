// The game under a Wayland compositor, driven from inside since no tool types into a Wayland
// window from outside: the window opens and is exposed, a game is chosen from the menu, the timer
// moves the crosshair and the window repaints, and "&Avsluta" closes the window and ends the
// program. wayland_test.sh, beside it, starts the compositor and runs this program with
// QT_QPA_PLATFORM=wayland; the exit code tells the outcome. With QT_SCALE_FACTOR, below 1 too, the
// scale is taken as the game takes it, and the window shows the whole board at that factor.

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "board/geometry.h"
#include "qt/environment.h"
#include "qt/look.h"
#include "qt/main_window.h"
#include "window/game_texts.h"

namespace {

// How long to wait for something that takes a moment on an idle machine, in milliseconds: long
// enough for a loaded one, short of the test's own timeout.
constexpr int kPatience = 20'000;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "wayland_session: %s\n", what);
  std::exit(EXIT_FAILURE);
}

// The bull's colour where the board's centre lies at the window's factor: a window drawn at full
// size in a window shrunk by the factor shows the board's top left there instead.
void CheckTheBoardIsWhole(const krokvall::qt::MainWindow& window) {
  const QImage grab = window.ClientArea()->grab().toImage();
  const double factor = window.devicePixelRatioF() * krokvall::qt::LayoutScale();
  const QPoint centre =
      (QPointF(krokvall::board::kCentreX, krokvall::board::kCentreY) * factor).toPoint();
  constexpr QRgb kBull = qRgb(240, 176, 176);
  if (!grab.valid(centre) || grab.pixel(centre) != kBull) {
    Fail("the board's centre does not show the bull at the window's scale factor");
  }
}

void PlayAndQuit(krokvall::qt::MainWindow& window) {
  if (!QTest::qWaitForWindowExposed(&window, kPatience)) {
    Fail("the compositor never showed the window");
  }
  CheckTheBoardIsWhole(window);

  window.MenuAction(window.Game().Form().mnuNytt(krokvall::k301))->trigger();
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

  window.MenuAction(window.Game().Form().mnuAvsluta)->trigger();
  // Closing the only window ends the event loop; if it stays open, nothing will.
  QTimer::singleShot(kPatience, [] { Fail("the window stayed open after \"&Avsluta\""); });
}

}  // namespace

int main(int argc, char* argv[]) {
  krokvall::qt::SetLayoutScale(krokvall::qt::TakeScaleBelowOne());
  QApplication app(argc, argv);
  if (QGuiApplication::platformName() != "wayland") {
    Fail("Qt did not open the wayland platform");
  }
  krokvall::qt::MainWindow window;
  window.show();
  QTimer::singleShot(0, &window, [&window] { PlayAndQuit(window); });
  return QApplication::exec();
}
