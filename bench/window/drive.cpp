/*
 * Feeds synthetic mouse events to a measured window and chains its start-up onto its paints.
 * Steering sends timed moves, PaintHook holds one pending action, and ShowAndStart uses both, so
 * subject, hook and steering must outlive the event loop's pending callbacks.
 */
#include "drive.h"

#include <QApplication>
#include <QMouseEvent>
#include <array>
#include <utility>

namespace krokvall::bench {

namespace {

constexpr int kSteeringPeriodMs = 250;

}  // namespace

void Quit() {
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void SendMouse(QWidget* surface, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(local), QPointF(surface->mapToGlobal(local)), button, buttons,
                    Qt::NoModifier);
  // sendEvent delivers before it returns, so the event can live on the stack.
  QApplication::sendEvent(surface, &event);
}

Steering::Steering(Subject& subject) : subject_(subject) {
  timer_.setInterval(kSteeringPeriodMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    ++next_;
    Nudge();
  });
}

void Steering::Nudge() {
  // Points of the board, in pixels of the client area, visited in turn.
  static constexpr std::array<QPoint, 4> kPoints{
      {QPoint(100, 100), QPoint(200, 120), QPoint(160, 220), QPoint(60, 180)}};
  // next_ changes only on a timeout, so a direct call repeats the last point; index 5 gives 5 % 4
  // = 1.
  SendMouse(subject_.Surface(), QEvent::MouseMove, kPoints[next_ % kPoints.size()], Qt::NoButton,
            Qt::NoButton);
}

PaintHook::PaintHook(Subject& subject) {
  subject.OnPainted([this] {
    // The slot is emptied before the action runs, so the action can set a new one.
    if (auto action = std::exchange(action_, nullptr)) {
      action();
    }
  });
}

void ShowAndStart(Subject& subject, PaintHook& hook, Steering& steering, int intervalMs,
                  int settleMs, std::function<void()> settled) {
  subject.Window()->show();
  hook.AtNextPaint([&subject, &steering, intervalMs, settleMs, settled = std::move(settled)] {
    QTimer::singleShot(0, [&subject, &steering, intervalMs, settleMs, settled] {
      subject.Start(intervalMs);
      steering.Start();
      QTimer::singleShot(settleMs, Qt::PreciseTimer, settled);
    });
  });
}

}  // namespace krokvall::bench
