// A short scripted run of the real window, for valgrind's memcheck: start, a game of 301 at the
// 1 ms interval with moves, clicks and double clicks, the help panel, every "Nä!" box answered,
// and "&Avsluta". Exits with 0 when the window closed after ticking and throwing; memcheck's own
// exit code reports what it found.

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPoint>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "qt/main_window.h"
#include "window/game_texts.h"

namespace {

// Returns whether darts were thrown.
bool Script(krokvall::qt::MainWindow& window) {
  const krokvall::Form1& game = window.Game().Form();
  const auto choose = [&window](const krokvall::ctl::MenuItem& item) {
    window.MenuAction(item)->trigger();
  };
  QWidget* board = window.ClientArea();
  choose(game.mnuNytt(krokvall::k301));
  choose(game.mnuNivå);
  // The speed bar's right end: the 1 ms interval.
  window.ScrollBarWidget()->setValue(window.ScrollBarWidget()->minimum());
  const QPoint aims[] = {{40, 60}, {150, 150}, {260, 90}, {120, 250}, {200, 200}, {90, 120}};
  bool thrown = false;
  for (int round = 0; round < 3; ++round) {
    for (const QPoint& aim : aims) {
      QTest::mouseMove(board, aim);
      QTest::qWait(40);
      QTest::mouseClick(board, Qt::LeftButton, {}, aim);
      QTest::qWait(20);
    }
    QTest::mouseDClick(board, Qt::LeftButton, {}, aims[round]);
    choose(game.mnuHur);
    QTest::qWait(50);
    choose(game.mnuHur);
    thrown = thrown || game.Label(krokvall::kThrows).caption != "0";
    choose(game.mnuNytt(krokvall::k501));
  }
  choose(game.mnuAvsluta);
  return thrown;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  krokvall::qt::MainWindow window;
  window.show();

  // Answers each box as soon as it is open; a box runs its own event loop, so this timer fires
  // inside it.
  QTimer answer;
  int answered = 0;
  QObject::connect(&answer, &QTimer::timeout, [&answered] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      box->accept();
      ++answered;
    }
  });
  answer.start(10);

  bool thrown = false;
  QTimer::singleShot(0, &window, [&] { thrown = Script(window); });
  const int code = QApplication::exec();
  std::fprintf(stderr, "memcheck_driver: %llu ticks, %d boxes answered\n",
               static_cast<unsigned long long>(window.Ticks()), answered);
  if (code != 0 || !window.Game().Form().IsClosed() || window.Ticks() == 0 || !thrown) {
    std::fprintf(stderr, "memcheck_driver: the run did not go as scripted\n");
    return 1;
  }
  return 0;
}
