// What a front end is told after random play, however much of the window it compares: a game
// running on its clock through moves, clicks, keys, menu commands, speed changes, message boxes
// and long runs of nothing but ticks, with the changes taken at random moments, as a window and a
// page take them.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "form1_test_access.h"
#include "form_fixture.h"
#include "running/running_game.h"
#include "window/client_area.h"
#include "window/form1.h"

namespace krokvall {

void PrintTo(const Changes& changes, std::ostream* os) {
  *os << "dirty " << ::testing::PrintToString(changes.dirtyAreas) << ", inverted "
      << ::testing::PrintToString(changes.invertedAreas)
      << (changes.boardCacheStale ? ", board" : "")
      << (changes.captionOrBackColorChanged ? ", form" : "") << ", frames "
      << ::testing::PrintToString(changes.frames) << ", labels "
      << ::testing::PrintToString(changes.labels) << ", help "
      << ::testing::PrintToString(changes.helpLabels)
      << (changes.scrollBarChanged ? ", scroll bar" : "") << (changes.timerChanged ? ", timer" : "")
      << (changes.menusChanged ? ", menus" : "") << (changes.closed ? ", closed" : "");
}

namespace {

using std::chrono::milliseconds;

// One step of play: time passes and the ticks due by then run; then, now and then, a window event,
// the answer to an open message box, and the changes taken for display.
struct Step {
  milliseconds advance{0};
  std::function<void(Form1&)> event;  // none: only ticks
  bool answer = false;
  bool show = false;
};

// Random steps from a seed. Most steps are only time passing, as on most frames of a game.
class RandomPlay {
 public:
  explicit RandomPlay(std::uint64_t seed) : random_(seed) {}

  Step Next() {
    Step step;
    step.advance = milliseconds(Below(3) == 0 ? 0 : Below(60));
    step.answer = Below(4) == 0;
    step.show = Below(10) < 7;
    const int kind = Below(100);
    const float x = Coordinate(kClientWidth);
    const float y = Coordinate(kClientHeight);
    if (kind < 55) {
      return step;
    } else if (kind < 75) {
      step.event = [x, y](Form1& form) { form.PointerMove(x, y); };
    } else if (kind < 82) {
      step.event = [x, y](Form1& form) { form.PointerClick(x, y); };
    } else if (kind < 84) {
      step.event = [x, y](Form1& form) {
        form.PointerClick(x, y);
        form.PointerDoubleClick(x, y);
      };
    } else if (kind < 86) {
      step.event = [](Form1& form) { form.FormClick(); };
    } else if (kind < 91) {
      static constexpr std::array kKeys{Key::Left, Key::Right, Key::Up,
                                        Key::Down, Key::Space, Key::Other};
      static constexpr std::array kFocus{KeyboardFocus::GameArea, KeyboardFocus::SpeedBar,
                                         KeyboardFocus::Menu, KeyboardFocus::MessageBox};
      const KeyPress press{Pick(kKeys), Below(2) == 0, Pick(kFocus)};
      step.event = [press](Form1& form) { form.KeyDown(press); };
    } else if (kind < 92) {
      const int mode = Below(3);
      step.event = [mode](Form1& form) { form.MnuNyttClick(mode); };
    } else if (kind < 94) {
      step.event = [](Form1& form) { form.MnuNivåClick(); };
    } else if (kind < 96) {
      step.event = [](Form1& form) { form.MnuHurClick(); };
    } else {
      const int value = 1 + Below(50);
      step.event = [value](Form1& form) { form.ScrollBarMoved(value); };
    }
    return step;
  }

 private:
  int Below(std::size_t n) { return static_cast<int>(random_() % n); }
  template <typename T, std::size_t N>
  T Pick(const std::array<T, N>& choices) {
    return choices[random_() % N];
  }
  // A pointer coordinate over the client area and a little beyond it, whole or fractional.
  float Coordinate(int size) {
    return static_cast<float>(Below(static_cast<std::size_t>(size) + 40)) - 20 +
           static_cast<float>(Below(4)) / 4;
  }

  std::mt19937_64 random_;
};

// A game as a front end runs it: loaded, a game chosen, then step after step.
class PlayedGame {
 public:
  explicit PlayedGame(milliseconds start) : now_(start) {
    Form1TestAccess::Handle(game_, now_, [](Form1& form) { form.FormLoad(); });
    Form1TestAccess::Handle(game_, now_, [](Form1& form) { form.MnuNyttClick(k301); });
  }

  // Runs the step; returns the changes if it took them.
  std::optional<Changes> Run(const Step& step, bool compareAll) {
    now_ += step.advance;
    game_.RunDueTicks(now_);
    if (step.event) {
      Form1TestAccess::Handle(game_, now_, step.event);
      handled_ = true;
    }
    if (step.answer && given_) {
      game_.MessageAnswered();
      given_ = false;
    }
    if (!step.show) {
      return std::nullopt;
    }
    if (compareAll) {
      // Any event handed to the game, even one that does nothing, has every control compared.
      Form1TestAccess::Handle(game_, now_, [](Form1&) {});
    }
    onlyTicks_ = !handled_;
    handled_ = false;
    Changes changes = game_.TakeChanges(now_);
    given_ = given_ || game_.TakeMessageToShow().has_value();
    return changes;
  }

  const RunningGame& Game() const { return game_; }
  // The last changes taken followed nothing but ticks.
  bool OnlyTicks() const { return onlyTicks_; }

 private:
  RunningGame game_;
  milliseconds now_;
  bool handled_ = true;  // the load and the game chosen
  bool onlyTicks_ = false;
  bool given_ = false;  // a message box is open
};

class RandomPlayChanges : public ::testing::TestWithParam<std::uint64_t> {};

// The game that compares only what ticks change, where only ticks ran, reports exactly what the
// game that compares every control reports, and both show the same window.
TEST_P(RandomPlayChanges, afterOnlyTicksAreTheChangesThatComparingEveryControlFinds) {
  constexpr int kSteps = 20'000;
  RandomPlay play(GetParam());
  const milliseconds start{1000};
  PlayedGame tickCompared(start);
  PlayedGame allCompared(start);
  int tickOnlyTakes = 0;
  int tickOnlyMoves = 0;
  for (int i = 0; i < kSteps; ++i) {
    const Step step = play.Next();
    const std::optional<Changes> changes = tickCompared.Run(step, false);
    const std::optional<Changes> expected = allCompared.Run(step, true);
    ASSERT_EQ(changes, expected) << "step " << i;
    ASSERT_TRUE(static_cast<const Form1Controls&>(tickCompared.Game().Form()) ==
                static_cast<const Form1Controls&>(allCompared.Game().Form()))
        << "step " << i;
    ASSERT_EQ(tickCompared.Game().Form().State(), allCompared.Game().Form().State())
        << "step " << i;
    if (changes && tickCompared.OnlyTicks()) {
      ++tickOnlyTakes;
      tickOnlyMoves += changes->dirtyAreas.empty() && changes->invertedAreas.empty() ? 0 : 1;
    }
  }
  // The play has to reach the case compared: many reports after only ticks, most of them moves.
  EXPECT_GT(tickOnlyTakes, kSteps / 4);
  EXPECT_GT(tickOnlyMoves, tickOnlyTakes / 2);
  EXPECT_GT(tickCompared.Game().Ticks(), static_cast<std::uint64_t>(kSteps));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlayChanges, ::testing::Values(1u, 2u, 3u, 20261224u));

class RandomPlayOrder : public ::testing::TestWithParam<std::uint64_t> {};

// The drawing order kept from frame to frame is the one sorted afresh, whether the front end asks
// for it after every step or only when it shows the changes.
TEST_P(RandomPlayOrder, keptFromFrameToFrameIsTheOrderSortedAfresh) {
  constexpr int kSteps = 20'000;
  RandomPlay play(GetParam());
  PlayedGame everyStep(milliseconds(1000));
  PlayedGame whenShown(milliseconds(1000));
  for (int i = 0; i < kSteps; ++i) {
    const Step step = play.Next();
    everyStep.Run(step, false);
    const Form1& form = everyStep.Game().Form();
    ASSERT_EQ(form.DrawingOrder(), form.SortDrawingOrder()) << "step " << i;
    if (whenShown.Run(step, false)) {
      const Form1& shown = whenShown.Game().Form();
      ASSERT_EQ(shown.DrawingOrder(), shown.SortDrawingOrder()) << "step " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlayOrder, ::testing::Values(1u, 2u, 20261224u));

// A copy of the window draws its own elements, not those of the window it was copied from, and
// an element added after the order was kept is in it.
TEST(KeptDrawingOrder, belongsToTheWindowItWasTakenFromAndTakesInNewElements) {
  Form1 form;
  const std::vector<Drawn> unloaded = form.DrawingOrder();
  form.FormLoad();
  const std::vector<Drawn> loaded = form.DrawingOrder();
  EXPECT_GT(loaded.size(), unloaded.size());
  EXPECT_EQ(loaded, form.SortDrawingOrder());

  const Form1 copy = form;
  EXPECT_EQ(copy.DrawingOrder(), copy.SortDrawingOrder());
  EXPECT_NE(copy.DrawingOrder(), form.DrawingOrder());
  EXPECT_EQ(form.DrawingOrder(), loaded);
}

}  // namespace
}  // namespace krokvall
