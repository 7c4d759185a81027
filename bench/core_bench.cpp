// The game's own work, without a window: one tick with its evaluation, one click of the player,
// and building the board at load. Run through scripts/bench.sh, or on its own.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "running/running_game.h"
#include "window/form1.h"
#include "window/game_texts.h"

namespace krokvall {
namespace {

// A loaded window with a game of `mode` running (kRoundTheClock, k301 or k501).
Form1 FormPlaying(int mode) {
  Form1 form;
  form.FormLoad();
  form.MnuNyttClick(mode);
  form.TakeChanges();
  return form;
}

// Steers the crosshair so that over many ticks the aim point sweeps the whole board: the
// horizontal line turns every 37 ticks and the vertical one every 101, on top of the bounces.
class Sweep {
 public:
  void Steer(Form1& form) {
    ++step_;
    if (step_ % kTurnY == 0) {
      y_ = y_ > kNear ? kNear : kFar;
    }
    if (step_ % kTurnX == 0) {
      x_ = x_ > kNear ? kNear : kFar;
    }
    form.FormMouseMove(x_, y_);
  }

 private:
  static constexpr std::uint32_t kTurnY = 37;   // ticks
  static constexpr std::uint32_t kTurnX = 101;  // ticks
  // Two points of the client area, in pixels, that the pointer moves between.
  static constexpr float kNear = 0;
  static constexpr float kFar = 300;

  std::uint32_t step_ = 0;
  float x_ = kFar;
  float y_ = kFar;
};

// One tick as the timer runs it: both lines move, then the aim point is scored. In 301 and 501
// the bust rule reads the points left from their read-out, so those games cost a little more.
void BM_Tick(benchmark::State& st) {
  Form1 form = FormPlaying(static_cast<int>(st.range(0)));
  Sweep sweep;
  for (auto _ : st) {
    sweep.Steer(form);
    form.Timer1Tick();
    benchmark::DoNotOptimize(form.State().score);
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Tick)->ArgName("mode")->Arg(kRoundTheClock)->Arg(k301);

// What the window does once per wake-up at short intervals: the ticks that fell due during a
// display frame (17 at 1 ms), then one report of what changed, as `report` takes it. A running
// game takes it with TakeTickChanges when no window event came between the ticks, comparing only
// what a tick changes (the steering changes only the game state, which no report compares), and
// with TakeChanges otherwise.
void BM_FrameOfTicks(benchmark::State& st, Changes (Form1::*report)()) {
  Form1 form = FormPlaying(kRoundTheClock);
  Sweep sweep;
  const auto ticks = st.range(0);
  for (auto _ : st) {
    for (std::int64_t i = 0; i < ticks; ++i) {
      sweep.Steer(form);
      form.Timer1Tick();
    }
    Changes changes = (form.*report)();
    benchmark::DoNotOptimize(changes);
  }
}
// The ticks of one display frame at the 1 ms interval, at the rate taken where a screen reports
// none: 1000 / 60 ms, rounded up.
constexpr int kTicksInAFrameAt1Ms =
    static_cast<int>((1000 + kDefaultDisplayRate - 1) / kDefaultDisplayRate);
BENCHMARK_CAPTURE(BM_FrameOfTicks, TakeChanges, &Form1::TakeChanges)
    ->ArgName("ticks")
    ->Arg(1)
    ->Arg(kTicksInAFrameAt1Ms);
BENCHMARK_CAPTURE(BM_FrameOfTicks, TakeTickChanges, &Form1::TakeTickChanges)
    ->ArgName("ticks")
    ->Arg(1)
    ->Arg(kTicksInAFrameAt1Ms);

// A click of the player through the window's click event, with the ticks between clicks. Four
// clicks make one visit: three throws and the click that collects the darts, so the figure per
// click is the average over that cycle. Round the clock never ends, so every visit is
// alike; 301 is restarted whenever a game is over, and its refused starts show no
// message box here.
void BM_ThrowDart(benchmark::State& st) {
  constexpr int kClicksPerVisit = kDartsPerVisit + 1;
  const auto mode = static_cast<int>(st.range(0));
  Form1 form = FormPlaying(mode);
  Sweep sweep;
  for (auto _ : st) {
    for (int click = 0; click < kClicksPerVisit; ++click) {
      sweep.Steer(form);
      form.Timer1Tick();
      form.FormClick();
    }
    if (mode != kRoundTheClock && form.Label(kPointsLeft).caption == "0") {
      form.MnuNyttClick(mode);
    }
    benchmark::DoNotOptimize(form.State().dartsOnBoard);
  }
  st.counters["ns_per_click"] =
      benchmark::Counter(static_cast<double>(st.iterations()) * kClicksPerVisit,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThrowDart)->ArgName("mode")->Arg(kRoundTheClock)->Arg(k301);

// A fresh window and its load event, which builds the board's numbers, discs and wires.
void BM_SetupBoard(benchmark::State& st) {
  for (auto _ : st) {
    Form1 form;
    form.FormLoad();
    benchmark::DoNotOptimize(form.State().wireCount);
  }
}
BENCHMARK(BM_SetupBoard);

// The fresh window alone, to tell its construction apart from the board.
void BM_NewForm(benchmark::State& st) {
  for (auto _ : st) {
    Form1 form;
    benchmark::DoNotOptimize(form.frontZ);
  }
}
BENCHMARK(BM_NewForm);

}  // namespace
}  // namespace krokvall
