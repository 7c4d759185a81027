// From a click to its dart on screen. Clicks come at random moments on the board's centre; for
// each click that throws a dart, the time is taken to the end of the first paint that covers the
// dart's marker, and on to the window system having that frame.

#include <QApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QTimer>
#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

#include "drive.h"
#include "measurements.h"
#include "probes.h"
#include "qt/look.h"

namespace krokvall::bench {

namespace {

constexpr int kLeastGapMs = 40;  // between a paint and the next click
constexpr int kMostGapMs = 160;
const QPoint kBoardCentre(150, 150);  // pixels of the client area

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

class ClickProbe : public QObject {
 public:
  ClickProbe(Subject& subject, const Form1& game, int clicks, std::uint32_t seed)
      : subject_(subject), game_(game), wanted_(clicks), random_(seed) {
    subject_.Surface()->installEventFilter(this);
    subject_.OnPainted([this] { Painted(); });
  }

  void Start() { ScheduleClick(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == subject_.Surface() && event->type() == QEvent::Paint) {
      paintRegion_ = static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }

 private:
  void ScheduleClick() {
    std::uniform_int_distribution<int> delay(kLeastGapMs, kMostGapMs);
    QTimer::singleShot(delay(random_), Qt::PreciseTimer, this, [this] { Click(); });
  }

  // The game may paint the dart before the click's event returns, so the paint looks for it.
  void Click() {
    dartsBefore_ = game_.State().dartsOnBoard;
    awaiting_ = true;
    clickNs_ = MonotonicNs();
    SendMouse(subject_.Surface(), QEvent::MouseButtonPress, kBoardCentre, Qt::LeftButton,
              Qt::LeftButton);
    SendMouse(subject_.Surface(), QEvent::MouseButtonRelease, kBoardCentre, Qt::LeftButton,
              Qt::NoButton);
    if (game_.State().dartsOnBoard != dartsBefore_ + 1) {
      awaiting_ = false;
      ScheduleClick();  // the click that collects the darts
    }
  }

  void Painted() {
    const int darts = game_.State().dartsOnBoard;
    if (!awaiting_ || darts != dartsBefore_ + 1) {
      return;
    }
    const QRect marker = qt::ToQRectF(game_.shpPil(darts - 1).place).toAlignedRect();
    if (!paintRegion_.contains(marker)) {
      return;
    }
    awaiting_ = false;
    const std::int64_t paintNs = MonotonicNs();
    QMetaObject::invokeMethod(
        this,
        [this, paintNs] {
          QGuiApplication::sync();
          paintMs_.push_back(Ms(paintNs - clickNs_));
          shownMs_.push_back(Ms(MonotonicNs() - clickNs_));
          if (static_cast<int>(shownMs_.size()) < wanted_) {
            ScheduleClick();
          } else {
            Finish();
          }
        },
        Qt::QueuedConnection);
  }

  void Finish() {
    std::vector<double> shown = shownMs_;
    std::sort(shown.begin(), shown.end());
    PrintResult({
        {"clicks", static_cast<double>(shown.size())},
        {"click_paint_median_ms", Median(paintMs_)},
        {"click_shown_median_ms", Median(shown)},
        {"click_shown_p90_ms", shown[shown.size() * 9 / 10]},
        {"click_shown_max_ms", shown.back()},
    });
    Quit();
  }

  Subject& subject_;
  const Form1& game_;
  int wanted_;
  std::mt19937 random_;
  std::int64_t clickNs_ = 0;
  int dartsBefore_ = 0;
  bool awaiting_ = false;  // a throw whose dart has not been painted yet
  QRegion paintRegion_;
  std::vector<double> paintMs_;
  std::vector<double> shownMs_;
};

}  // namespace

int MeasureClicks(WindowKind kind, int intervalMs, int clicks, std::uint32_t seed) {
  const auto subject = MakeSubject(kind);
  if (subject->Form() == nullptr) {
    throw std::invalid_argument("a window without a game throws no darts");
  }
  PaintHook hook(*subject);
  Steering steering(*subject);
  ClickProbe probe(*subject, *subject->Form(), std::max(clicks, 1), seed);
  ShowAndStart(*subject, hook, steering, intervalMs, kSettleMs, [&] { probe.Start(); });
  return QApplication::exec();
}

}  // namespace krokvall::bench
