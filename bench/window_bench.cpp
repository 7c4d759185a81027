// The real game window under load: how exactly its timer keeps time, how often it paints, what
// that costs, how soon it shows its first frame and how soon a click shows its dart. Each figure
// is set against a baseline window that repaints the whole window on every tick of a plain
// precise QTimer, the design the game's window replaces.
//
// window_bench suite [--platform P] [--seconds S] [--intervals 1,5,25,50] [--repeats R]
//                    [--starts N] [--clicks N] [--click-intervals 1,25] [--seed N]
//   runs every measurement below, each in a process of its own, and prints a table of the
//   figures and, as its last line, one JSON object of them with keys prefixed by P.
// window_bench run --interval MS --seconds S [--baseline]
// window_bench start --t0 NS [--baseline]
// window_bench click --interval MS --clicks N [--seed N] [--baseline]
//   one measurement; its last line is "result key=value ...".
//
// The platform is Qt's own choice: set QT_QPA_PLATFORM (xcb, offscreen), as the suite does for
// the processes it starts.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qt/look.h"
#include "qt/main_window.h"

extern char** environ;

namespace krokvall::bench {
namespace {

using Figures = std::map<std::string, double>;

// CLOCK_MONOTONIC, which every process on the machine shares, so a parent's reading before it
// starts a process can be compared with the child's readings.
std::int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

double Ms(std::int64_t ns) {
  return static_cast<double>(ns) / 1e6;
}

// User plus system time of every thread of this process.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

// The resident memory now, by kind, from /proc/self/status: "RssAnon" (heap and stacks),
// "RssFile" (the pages of the program, its libraries and fonts) and "RssShmem" (shared memory,
// such as the window's image shared with the X server). In MiB.
double ResidentMb(const std::string& kind) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) {
    return 0;
  }
  std::array<char, 256> line{};
  double kib = 0;
  const std::string prefix = kind + ":";
  while (std::fgets(line.data(), static_cast<int>(line.size()), status) != nullptr) {
    if (std::strncmp(line.data(), prefix.c_str(), prefix.size()) == 0) {
      kib = std::strtod(line.data() + prefix.size(), nullptr);
    }
  }
  std::fclose(status);
  return kib / 1024.0;
}

double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void PrintResult(const Figures& figures) {
  std::string line = "result";
  for (const auto& [key, value] : figures) {
    line += " " + key + "=" + std::to_string(value);
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// --- The windows measured ---

// What a measurement needs of a window: the game in it, the widget that takes the pointer and
// paints the board, and its counters.
class Subject {
 public:
  virtual ~Subject() = default;
  virtual QWidget* Window() = 0;
  virtual QWidget* Surface() = 0;
  virtual const Form1& Game() const = 0;
  virtual std::uint64_t Ticks() const = 0;
  virtual std::uint64_t Paints() const = 0;
  virtual std::uint64_t PaintedPixels() const = 0;
  // Called at the end of every paint of the surface.
  virtual void OnPainted(std::function<void()> callback) = 0;
  // Starts round the clock at the given timer interval, as a player would.
  virtual void StartGame(int intervalMs) = 0;
  // Where a point of the client area lies on the surface.
  virtual QPoint SurfaceOffset() const { return {}; }
};

// The game's own window.
class GameWindow : public Subject {
 public:
  GameWindow() = default;
  QWidget* Window() override { return &window_; }
  QWidget* Surface() override { return window_.ClientArea(); }
  const Form1& Game() const override { return window_.Game(); }
  std::uint64_t Ticks() const override { return window_.Ticks(); }
  std::uint64_t Paints() const override { return window_.ClientArea()->Paints(); }
  std::uint64_t PaintedPixels() const override { return window_.ClientArea()->PaintedPixels(); }
  void OnPainted(std::function<void()> callback) override {
    QObject::connect(window_.ClientArea(), &qt::Canvas::Painted, window_.ClientArea(),
                     std::move(callback));
  }

  // Through the menu item and the speed bar, like the player. The bar changes its value on
  // release only (no tracking); setValue sends the change as a release does.
  void StartGame(int intervalMs) override {
    const QString roundTheClock = qt::ToQString(Game().mnuNytt(0).caption);
    for (QAction* action : window_.findChildren<QAction*>()) {
      if (action->text() == roundTheClock) {
        action->trigger();
        break;
      }
    }
    window_.ScrollBarWidget()->setValue(intervalMs);
    if (!Game().Timer1.enabled || Game().Timer1.interval != intervalMs) {
      std::fprintf(stderr, "window_bench: the game's timer runs at %d ms, not %d ms\n",
                   Game().Timer1.interval, intervalMs);
      std::exit(2);
    }
  }

 private:
  qt::MainWindow window_;
};

// The height of a menu bar like the game's, measured on a child that never shows: a menu bar
// of its own would be a window of its own.
int MenuBarHeight(QWidget* parent) {
  QMenuBar bar(parent);
  bar.addMenu("&Meny");
  return bar.sizeHint().height();
}

// The baseline: a plain widget the size of the game's window, holding the same game, whose
// precise QTimer runs one tick per timeout and repaints the whole widget after each. The board
// is cached in a pixmap as in the game's window, so the two differ in when and how much they
// paint, not in what a paint draws.
class BaselineWidget : public QWidget {
 public:
  BaselineWidget() : top_(MenuBarHeight(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFixedSize(kClientWidth, kClientHeight + top_);
    setWindowTitle(qt::ToQString(form_.caption));
    form_.FormLoad();
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      form_.Timer1Tick();
      ++ticks_;
      update();
    });
  }

  const Form1& Game() const { return form_; }
  std::uint64_t Ticks() const { return ticks_; }
  std::uint64_t Paints() const { return paints_; }
  std::uint64_t PaintedPixels() const { return pixels_; }
  QPoint Offset() const { return {0, top_}; }
  std::vector<std::function<void()>> painted;  // called at the end of every paint

  void Start(int intervalMs) {
    form_.MnuNyttClick(0);
    form_.ScrollBarMoved(intervalMs);
    timer_.start(form_.Timer1.interval);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    const std::vector<Drawn> order = form_.DrawingOrder();
    const std::size_t boardEnd = qt::BoardEnd(order);
    if (board_.isNull() || boardEnd != boardEnd_) {
      board_ = QPixmap(kClientWidth, kClientHeight);
      board_.fill(qt::ToQColor(form_.backColor, palette()));
      QPainter boardPainter(&board_);
      for (std::size_t i = 0; i < boardEnd; ++i) {
        qt::PaintDrawn(boardPainter, order[i], palette());
      }
      boardEnd_ = boardEnd;
    }
    QPainter painter(this);
    painter.fillRect(0, 0, width(), top_, palette().color(QPalette::Button));
    painter.drawPixmap(0, top_, board_);
    painter.translate(0, top_);
    for (std::size_t i = boardEnd; i < order.size(); ++i) {
      qt::PaintDrawn(painter, order[i], palette());
    }
    ++paints_;
    for (const QRect& rect : event->region()) {
      pixels_ +=
          static_cast<std::uint64_t>(rect.width()) * static_cast<std::uint64_t>(rect.height());
    }
    for (const auto& callback : painted) {
      callback();
    }
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    const QPointF p = event->position() - Offset();
    form_.PointerMove(static_cast<float>(p.x()), static_cast<float>(p.y()));
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      const QPointF p = event->position() - Offset();
      form_.PointerClick(static_cast<float>(p.x()), static_cast<float>(p.y()));
      update();
    }
  }

 private:
  Form1 form_;
  int top_;
  QTimer timer_;
  QPixmap board_;
  std::size_t boardEnd_ = 0;
  std::uint64_t ticks_ = 0;
  std::uint64_t paints_ = 0;
  std::uint64_t pixels_ = 0;
};

class BaselineWindow : public Subject {
 public:
  QWidget* Window() override { return &widget_; }
  QWidget* Surface() override { return &widget_; }
  const Form1& Game() const override { return widget_.Game(); }
  std::uint64_t Ticks() const override { return widget_.Ticks(); }
  std::uint64_t Paints() const override { return widget_.Paints(); }
  std::uint64_t PaintedPixels() const override { return widget_.PaintedPixels(); }
  void OnPainted(std::function<void()> callback) override {
    widget_.painted.push_back(std::move(callback));
  }
  void StartGame(int intervalMs) override { widget_.Start(intervalMs); }
  QPoint SurfaceOffset() const override { return widget_.Offset(); }

 private:
  BaselineWidget widget_;
};

std::unique_ptr<Subject> MakeSubject(bool baseline) {
  if (baseline) {
    return std::make_unique<BaselineWindow>();
  }
  return std::make_unique<GameWindow>();
}

// --- Driving a window ---

// Quits once the event at hand is done: Qt closes every window when it is asked to quit, and
// a window closed inside its own paint could not flush that paint.
void Quit() {
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void SendMouse(QWidget* surface, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(local), QPointF(surface->mapToGlobal(local)), button, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(surface, &event);
}

// Moves the pointer over the board now and then, so that the crosshair does not only run up and
// down its diagonal.
class Steering {
 public:
  explicit Steering(Subject& subject) : subject_(subject) {
    timer_.setInterval(250);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      ++next_;
      Nudge();
    });
  }
  void Start() { timer_.start(); }

  // The pointer moves again to where it is. The game's window runs the ticks that are due before
  // any input, so afterwards its tick count is up to date to the moment.
  void Nudge() {
    static constexpr std::array<QPoint, 4> kPoints{
        {QPoint(100, 100), QPoint(200, 120), QPoint(160, 220), QPoint(60, 180)}};
    const QPoint p = kPoints[next_ % kPoints.size()] + subject_.SurfaceOffset();
    SendMouse(subject_.Surface(), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
  }

 private:
  Subject& subject_;
  QTimer timer_;
  std::size_t next_ = 0;
};

// The counters at one moment.
struct Sample {
  std::int64_t ns = 0;
  double cpu = 0;
  std::uint64_t ticks = 0;
  std::uint64_t paints = 0;
  std::uint64_t pixels = 0;
};

Sample TakeSample(const Subject& subject) {
  return {MonotonicNs(), CpuSeconds(), subject.Ticks(), subject.Paints(), subject.PaintedPixels()};
}

// Runs `action` once, at the end of the next paint.
class PaintHook {
 public:
  explicit PaintHook(Subject& subject) {
    subject.OnPainted([this] {
      ++paints_;
      if (auto action = std::exchange(action_, nullptr)) {
        action();
      }
    });
  }
  void AtNextPaint(std::function<void()> action) { action_ = std::move(action); }
  std::uint64_t Paints() const { return paints_; }

 private:
  std::function<void()> action_;
  std::uint64_t paints_ = 0;
};

int RunMode(int intervalMs, double seconds, bool baseline) {
  auto subject = MakeSubject(baseline);
  PaintHook hook(*subject);
  Steering steering(*subject);
  Sample first;
  const auto sample = [&] {
    steering.Nudge();
    return TakeSample(*subject);
  };
  subject->Window()->show();

  // The game starts after the first paint, not inside it. The run starts about half a second
  // later, and both its ends lie halfway between two ticks, so that neither end catches a tick
  // whose paint is still to come.
  hook.AtNextPaint([&] {
    QTimer::singleShot(0, [&] {
      subject->StartGame(intervalMs);
      steering.Start();
      QTimer::singleShot(500 + intervalMs / 2, Qt::PreciseTimer, [&] {
        first = sample();
        const int runMs = std::max(1, static_cast<int>(seconds * 1000 / intervalMs)) * intervalMs;
        QTimer::singleShot(runMs, Qt::PreciseTimer, [&] {
          const Sample last = sample();
          const double elapsed = static_cast<double>(last.ns - first.ns) / 1e9;
          const double requested = 1000.0 / intervalMs;
          const double ticks = static_cast<double>(last.ticks - first.ticks) / elapsed;
          const QScreen* screen = subject->Window()->screen();
          PrintResult({
              {"seconds", elapsed},
              {"timer_interval_ms", subject->Game().Timer1.interval},
              {"ticks_requested_per_s", requested},
              {"ticks_per_s", ticks},
              {"ticks_ratio", ticks / requested},
              {"paints_per_s", static_cast<double>(last.paints - first.paints) / elapsed},
              {"pixels_per_s", static_cast<double>(last.pixels - first.pixels) / elapsed},
              {"cpu_percent", 100 * (last.cpu - first.cpu) / elapsed},
              {"peak_rss_mb", PeakRssMb()},
              {"rss_anon_mb", ResidentMb("RssAnon")},
              {"rss_file_mb", ResidentMb("RssFile")},
              {"rss_shmem_mb", ResidentMb("RssShmem")},
              {"frame_rate_hz", screen != nullptr ? screen->refreshRate() : 0},
          });
          Quit();
        });
      });
    });
  });
  return QApplication::exec();
}

// From the parent's reading just before it started this process to the end of the first paint,
// and to when the window system has that frame: the window's backing store is flushed when the
// paint returns, and a round trip to the X server (QGuiApplication::sync) makes sure the server
// has taken it.
int StartMode(std::int64_t t0, std::int64_t mainNs, bool baseline) {
  const std::int64_t appNs = MonotonicNs();
  auto subject = MakeSubject(baseline);
  const std::int64_t windowNs = MonotonicNs();
  PaintHook hook(*subject);
  subject->Window()->show();
  hook.AtNextPaint([&] {
    const std::int64_t paintNs = MonotonicNs();
    QMetaObject::invokeMethod(
        subject->Window(),
        [&, paintNs] {
          QGuiApplication::sync();
          const std::int64_t shownNs = MonotonicNs();
          PrintResult({
              {"main_ms", Ms(mainNs - t0)},
              {"app_ms", Ms(appNs - t0)},
              {"window_ms", Ms(windowNs - t0)},
              {"first_paint_ms", Ms(paintNs - t0)},
              {"first_frame_ms", Ms(shownNs - t0)},
              {"peak_rss_mb", PeakRssMb()},
          });
          Quit();
        },
        Qt::QueuedConnection);
  });
  return QApplication::exec();
}

// Clicks at random moments on the board's centre and times, for each click that throws a dart,
// the way to the end of the first paint that covers the dart's marker, and on to the window
// system having that frame.
class ClickProbe : public QObject {
 public:
  ClickProbe(Subject& subject, int clicks, std::uint32_t seed)
      : subject_(subject), wanted_(clicks), random_(seed) {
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
    std::uniform_int_distribution<int> delay(40, 160);
    QTimer::singleShot(delay(random_), Qt::PreciseTimer, this, [this] { Click(); });
  }

  // The game may paint the dart before the click's event returns, so the paint looks for it.
  void Click() {
    dartsBefore_ = subject_.Game().state.dartsOnBoard;
    awaiting_ = true;
    const QPoint at = QPoint(150, 150) + subject_.SurfaceOffset();
    clickNs_ = MonotonicNs();
    SendMouse(subject_.Surface(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(subject_.Surface(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    if (subject_.Game().state.dartsOnBoard != dartsBefore_ + 1) {
      awaiting_ = false;
      ScheduleClick();  // the click that collects the darts
    }
  }

  void Painted() {
    const int darts = subject_.Game().state.dartsOnBoard;
    if (!awaiting_ || darts != dartsBefore_ + 1) {
      return;
    }
    const ctl::Rect& place = subject_.Game().shpPil(darts - 1).place;
    const QRect marker = qt::ToQRectF(place).toAlignedRect().translated(subject_.SurfaceOffset());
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
  int wanted_;
  std::mt19937 random_;
  std::int64_t clickNs_ = 0;
  int dartsBefore_ = 0;
  bool awaiting_ = false;  // a throw whose dart has not been painted yet
  QRegion paintRegion_;
  std::vector<double> paintMs_;
  std::vector<double> shownMs_;
};

int ClickMode(int intervalMs, int clicks, std::uint32_t seed, bool baseline) {
  auto subject = MakeSubject(baseline);
  PaintHook hook(*subject);
  Steering steering(*subject);
  ClickProbe probe(*subject, std::max(clicks, 1), seed);
  subject->Window()->show();
  hook.AtNextPaint([&] {
    QTimer::singleShot(0, [&] {
      subject->StartGame(intervalMs);
      steering.Start();
      QTimer::singleShot(500, Qt::PreciseTimer, [&] { probe.Start(); });
    });
  });
  return QApplication::exec();
}

// --- The suite: every measurement, each in a fresh process ---

struct Options {
  std::string mode;
  std::string platform;
  double seconds = 3;
  std::vector<int> intervals{1, 5, 25, 50};
  std::vector<int> clickIntervals{1, 25};
  int repeats = 3;
  int starts = 7;
  int clicks = 30;
  std::uint32_t seed = 5;
  int interval = 25;
  std::int64_t t0 = 0;
  bool baseline = false;
};

std::vector<int> ParseList(const std::string& text) {
  std::vector<int> values;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) {
    values.push_back(std::stoi(item));
  }
  return values;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  if (argc < 2) {
    return std::nullopt;
  }
  Options options;
  options.mode = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        throw std::invalid_argument(arg + " needs a value");
      }
      return argv[++i];
    };
    if (arg == "--baseline") {
      options.baseline = true;
    } else if (arg == "--platform") {
      options.platform = value();
    } else if (arg == "--seconds") {
      options.seconds = std::stod(value());
    } else if (arg == "--intervals") {
      options.intervals = ParseList(value());
    } else if (arg == "--click-intervals") {
      options.clickIntervals = ParseList(value());
    } else if (arg == "--repeats") {
      options.repeats = std::stoi(value());
    } else if (arg == "--starts") {
      options.starts = std::stoi(value());
    } else if (arg == "--clicks") {
      options.clicks = std::stoi(value());
    } else if (arg == "--seed") {
      options.seed = static_cast<std::uint32_t>(std::stoul(value()));
    } else if (arg == "--interval") {
      options.interval = std::stoi(value());
    } else if (arg == "--t0") {
      options.t0 = std::stoll(value());
    } else if (arg == "-platform") {
      ++i;  // Qt's own option, for QApplication
    } else {
      throw std::invalid_argument("unknown option " + arg);
    }
  }
  return options;
}

// Starts this program again with `args` and returns the figures of its result line. `t0` gets
// the clock just before the process was started.
Figures RunChild(const std::vector<std::string>& args, std::int64_t* t0 = nullptr) {
  std::array<char, 4096> self{};
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) {
    throw std::runtime_error("cannot find /proc/self/exe");
  }
  std::vector<std::string> all{std::string(self.data(), static_cast<std::size_t>(length))};
  all.insert(all.end(), args.begin(), args.end());
  if (t0 != nullptr) {
    all.emplace_back("--t0");
    all.emplace_back();  // the clock, read just before the spawn
  }
  std::vector<char*> argv;
  for (std::string& arg : all) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);

  std::array<int, 2> pipeFds{};
  if (pipe(pipeFds.data()) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  pid_t pid = 0;
  if (t0 != nullptr) {
    *t0 = MonotonicNs();
    all.back() = std::to_string(*t0);
    argv[all.size() - 1] = all.back().data();
  }
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    throw std::runtime_error(std::string("posix_spawn failed: ") + std::strerror(spawned));
  }
  std::string output;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = read(pipeFds[0], buffer.data(), buffer.size());
    if (got > 0) {
      output.append(buffer.data(), static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("measurement failed: " + output);
  }
  const std::size_t at = output.rfind("result");
  if (at == std::string::npos) {
    throw std::runtime_error("measurement printed no result: " + output);
  }
  Figures figures;
  std::stringstream stream(output.substr(at + 6));
  std::string pair;
  while (stream >> pair) {
    const std::size_t eq = pair.find('=');
    if (eq != std::string::npos) {
      figures[pair.substr(0, eq)] = std::stod(pair.substr(eq + 1));
    }
  }
  return figures;
}

// The median of each figure over several results.
Figures Medians(const std::vector<Figures>& results) {
  std::map<std::string, std::vector<double>> values;
  for (const Figures& result : results) {
    for (const auto& [key, value] : result) {
      values[key].push_back(value);
    }
  }
  Figures medians;
  for (const auto& [key, list] : values) {
    medians[key] = Median(list);
  }
  return medians;
}

std::vector<std::string> WithBaseline(std::vector<std::string> args, bool baseline) {
  if (baseline) {
    args.emplace_back("--baseline");
  }
  return args;
}

class Report {
 public:
  explicit Report(std::string prefix) : prefix_(std::move(prefix)) {}

  // One figure of the game's window beside the baseline's, with their ratio.
  void Add(const std::string& key, const std::string& label, const std::string& unit, double ours,
           double baseline) {
    const double ratio = baseline != 0 ? ours / baseline : 0;
    std::printf("  %-34s %12.3f %12.3f %10.3f  %s\n", label.c_str(), ours, baseline, ratio,
                unit.c_str());
    json_[prefix_ + key] = ours;
    json_[prefix_ + "baseline_" + key] = baseline;
    json_[prefix_ + key + "_vs_baseline"] = ratio;
  }
  void AddOnly(const std::string& key, double value) { json_[prefix_ + key] = value; }

  void Heading(const std::string& title) const {
    std::printf("%s\n  %-34s %12s %12s %10s\n", title.c_str(), "figure", "game", "baseline",
                "ratio");
  }

  void PrintJson() const {
    std::string line = "{";
    for (const auto& [key, value] : json_) {
      if (line.size() > 1) {
        line += ", ";
      }
      std::array<char, 64> number{};
      std::snprintf(number.data(), number.size(), "%.6g", value);
      line += "\"" + key + "\": " + number.data();
    }
    std::printf("%s}\n", line.c_str());
  }

 private:
  std::string prefix_;
  Figures json_;
};

int Suite(const Options& options) {
  if (!options.platform.empty()) {
    setenv("QT_QPA_PLATFORM", options.platform.c_str(), 1);
  }
  const char* platformEnv = std::getenv("QT_QPA_PLATFORM");
  const std::string platform = platformEnv != nullptr ? platformEnv : "default";
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Report report(platform + "_");
  std::printf("Window benchmark on the %s platform, %g s a run, median of %d runs\n",
              platform.c_str(), options.seconds, options.repeats);

  double frameRate = 0;
  for (const int interval : options.intervals) {
    std::array<std::vector<Figures>, 2> results;
    for (int repeat = 0; repeat < options.repeats; ++repeat) {
      for (const bool baseline : {false, true}) {
        results[baseline ? 1 : 0].push_back(
            RunChild(WithBaseline({"run", "--interval", std::to_string(interval), "--seconds",
                                   std::to_string(options.seconds)},
                                  baseline)));
      }
    }
    const Figures ours = Medians(results[0]);
    const Figures base = Medians(results[1]);
    if (ours.at("timer_interval_ms") != interval) {
      throw std::runtime_error("the speed bar did not set the interval");
    }
    frameRate = ours.at("frame_rate_hz");
    const std::string at = std::to_string(interval) + "ms_";
    report.Heading("Interval " + std::to_string(interval) + " ms");
    report.AddOnly(at + "ticks_requested_per_s", ours.at("ticks_requested_per_s"));
    report.Add(at + "ticks_per_s", "ticks/s", "requested " + std::to_string(1000 / interval),
               ours.at("ticks_per_s"), base.at("ticks_per_s"));
    report.Add(at + "ticks_ratio", "ticks/s / requested", "", ours.at("ticks_ratio"),
               base.at("ticks_ratio"));
    report.Add(at + "paints_per_s", "paints/s", "", ours.at("paints_per_s"),
               base.at("paints_per_s"));
    report.Add(at + "pixels_per_s", "pixels painted/s", "", ours.at("pixels_per_s"),
               base.at("pixels_per_s"));
    report.Add(at + "cpu_percent", "CPU, % of one core", "", ours.at("cpu_percent"),
               base.at("cpu_percent"));
    report.Add(at + "peak_rss_mb", "peak RSS", "MiB", ours.at("peak_rss_mb"),
               base.at("peak_rss_mb"));
    report.Add(at + "rss_anon_mb", "  of it now: heap, stacks", "MiB", ours.at("rss_anon_mb"),
               base.at("rss_anon_mb"));
    report.Add(at + "rss_file_mb", "  code, libraries, fonts", "MiB", ours.at("rss_file_mb"),
               base.at("rss_file_mb"));
    report.Add(at + "rss_shmem_mb", "  shared memory", "MiB", ours.at("rss_shmem_mb"),
               base.at("rss_shmem_mb"));
  }
  report.AddOnly("frame_rate_hz", frameRate);

  std::array<std::vector<Figures>, 2> starts;
  for (int i = 0; i < options.starts; ++i) {
    for (const bool baseline : {false, true}) {
      std::int64_t t0 = 0;
      starts[baseline ? 1 : 0].push_back(RunChild(WithBaseline({"start"}, baseline), &t0));
    }
  }
  const Figures ours = Medians(starts[0]);
  const Figures base = Medians(starts[1]);
  report.Heading("Start-up, median of " + std::to_string(options.starts) + " launches");
  report.Add("start_to_main_ms", "start to main()", "ms", ours.at("main_ms"), base.at("main_ms"));
  report.Add("start_to_application_ms", "start to QApplication made", "ms", ours.at("app_ms"),
             base.at("app_ms"));
  report.Add("start_to_window_built_ms", "start to window built", "ms", ours.at("window_ms"),
             base.at("window_ms"));
  report.Add("start_to_first_paint_ms", "start to first paint", "ms", ours.at("first_paint_ms"),
             base.at("first_paint_ms"));
  report.Add("start_to_first_frame_ms", "start to first frame shown", "ms",
             ours.at("first_frame_ms"), base.at("first_frame_ms"));

  for (const int interval : options.clickIntervals) {
    const std::vector<std::string> args{"click",
                                        "--interval",
                                        std::to_string(interval),
                                        "--clicks",
                                        std::to_string(options.clicks),
                                        "--seed",
                                        std::to_string(options.seed)};
    const Figures clickOurs = RunChild(args);
    const Figures clickBase = RunChild(WithBaseline(args, true));
    const std::string at = std::to_string(interval) + "ms_";
    report.Heading("Click to its marker, interval " + std::to_string(interval) + " ms, " +
                   std::to_string(options.clicks) + " throws");
    report.Add(at + "click_to_marker_paint_ms", "click to paint, median", "ms",
               clickOurs.at("click_paint_median_ms"), clickBase.at("click_paint_median_ms"));
    report.Add(at + "click_to_marker_ms", "click to frame shown, median", "ms",
               clickOurs.at("click_shown_median_ms"), clickBase.at("click_shown_median_ms"));
    report.Add(at + "click_to_marker_p90_ms", "click to frame shown, 90%", "ms",
               clickOurs.at("click_shown_p90_ms"), clickBase.at("click_shown_p90_ms"));
    report.Add(at + "click_to_marker_max_ms", "click to frame shown, max", "ms",
               clickOurs.at("click_shown_max_ms"), clickBase.at("click_shown_max_ms"));
  }
  report.PrintJson();
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: window_bench suite [--platform P] [--seconds S] [--intervals 1,5,25,50]\n"
               "                          [--repeats R] [--starts N] [--clicks N]\n"
               "                          [--click-intervals 1,25] [--seed N]\n"
               "       window_bench run --interval MS --seconds S [--baseline]\n"
               "       window_bench start --t0 NS [--baseline]\n"
               "       window_bench click --interval MS --clicks N [--seed N] [--baseline]\n");
  return 2;
}

}  // namespace
}  // namespace krokvall::bench

int main(int argc, char* argv[]) {
  using namespace krokvall::bench;
  const std::int64_t mainNs = MonotonicNs();
  try {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
      return Usage();
    }
    if (options->mode == "suite") {
      return Suite(*options);
    }
    QApplication app(argc, argv);
    // A measurement that hangs fails instead of holding up the suite.
    const double limit = 20 + options->seconds + options->clicks;
    QTimer::singleShot(static_cast<int>(limit * 1000), [&] {
      std::fprintf(stderr, "window_bench: %s did not finish in %g s\n", options->mode.c_str(),
                   limit);
      std::exit(3);
    });
    if (options->mode == "run") {
      return RunMode(options->interval, options->seconds, options->baseline);
    }
    if (options->mode == "start") {
      return StartMode(options->t0, mainNs, options->baseline);
    }
    if (options->mode == "click") {
      return ClickMode(options->interval, options->clicks, options->seed, options->baseline);
    }
    return Usage();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "window_bench: %s\n", error.what());
    return 1;
  }
}
