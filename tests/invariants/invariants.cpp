/*
 * Holds a snapshot of the game, both what is shown and its inner variables, against the rules it
 * must keep, and words each breach as a sentence. BrokenInvariants() passes the same snapshot and
 * one growing list through five checks that do not depend on each other, so one call can report
 * several breaches, and an empty list means that the rules held. Captions come as optional text
 * and are read by WholeNumber(). The snapshot's moment tells what has happened so far, such as a
 * first tick or a chosen game, and decides which rules apply yet.
 */
#include "invariants.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string_view>

#include "board/geometry.h"
#include "window/client_area.h"
#include "window/form1.h"
#include "window/game_texts.h"

namespace krokvall::invariants {

namespace {

// The horizontal aiming line runs from x 0 to kAimLimit, the vertical one from y 0 to
// kVerticalLineEnd, below the board; the speed bar sets the timer's interval, in ms.
constexpr double kVerticalLineEnd = 319;
// Both ends are allowed values. The fastest speed is the smallest number, as these are waiting
// times.
constexpr double kFastestInterval = 1;
constexpr double kSlowestInterval = 50;
constexpr long long kHighestToHit = 20;

// The points a dart can score: a single 0..20, a double, a triple, the outer bull or the bull.
bool IsScore(double score) {
  // Stated as a negated range so that NaN, which fails every comparison, is turned away too. Only
  // a whole number from 0 to 60 reaches the cast to int.
  if (!(score >= 0 && score <= 60) || score != std::floor(score)) {
    return false;
  }
  // Above 20 a score must be twice or three times a sector: 38 is 2 x 19 and 57 is 3 x 19, while
  // 23 is odd and not divisible by 3. The range check above already keeps triples to 60.
  const int points = static_cast<int>(score);
  return points <= 20 || (points <= 40 && points % 2 == 0) || points % 3 == 0 ||
         score == board::kOuterBullPoints || score == board::kBullPoints;
}

// The factors are codes, so they are compared exactly; a value merely close to one is a breach.
bool IsRingFactor(double ring) {
  namespace code = board::ring;
  return ring == code::kMiss || ring == code::kSingle || ring == code::kDouble ||
         ring == code::kTriple || ring == code::kOuterBull || ring == code::kBull;
}

// A step of 0 is accepted only before the first tick; from then on each axis must move one pixel
// either way.
bool IsStep(double step, bool ticked) {
  return step == 1 || step == -1 || (!ticked && step == 0);
}

// Stream output writes 301 as "301", where std::to_string on a double would add six decimals.
std::string Number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Keeps a caption that is absent apart from one that is empty, which appears as a pair of quotes.
std::string Quoted(const std::optional<std::string>& caption) {
  return caption ? "\"" + *caption + "\"" : "nothing";
}

// Returns a reference into the snapshot, valid only as long as that lives. The index is not
// checked.
const std::optional<std::string>& Caption(const Shown& shown, int index) {
  return shown.labels[static_cast<std::size_t>(index)];
}

bool FrameShown(const Shown& shown, int index) {
  return shown.frames[static_cast<std::size_t>(index)];
}

std::string Label(int index) {
  return "Label(" + std::to_string(index) + ")";
}

// Two lines come out as "(0, 10)-(305, 10), (20, 0)-(20, 319)".
std::string Lines(const std::vector<ctl::Line>& lines) {
  std::string text;
  for (const ctl::Line& line : lines) {
    text += (text.empty() ? "(" : ", (") + Number(line.x1) + ", " + Number(line.y1) + ")-(" +
            Number(line.x2) + ", " + Number(line.y2) + ")";
  }
  return text.empty() ? "none" : text;
}

void CheckDarts(const Shown& shown, std::vector<std::string>& broken) {
  if (shown.variables.dartsOnBoard > kDartsPerVisit ||
      shown.variables.dartsOnBoard != shown.markers) {
    broken.push_back("dartsOnBoard is " + Number(shown.variables.dartsOnBoard) + " with " +
                     std::to_string(shown.markers) + " dart markers shown");
  }
}

void CheckReadOuts(const Shown& shown, std::vector<std::string>& broken) {
  for (const int index : {kPointsLeft, kToHit, kThrows, kLastScore}) {
    const std::optional<std::string>& caption = Caption(shown, index);
    // The last score is empty when the window opens, so an empty caption passes here; one that is
    // absent does not.
    if (index == kLastScore && caption && caption->empty()) {
      continue;
    }
    if (!WholeNumber(caption)) {
      broken.push_back(Label(index) + " holds " + Quoted(caption) + ", not a whole number");
    }
  }
  // A caption that is no number gives nullopt and skips the range checks from here on, as the loop
  // above has already reported it.
  if (const auto toHit = WholeNumber(Caption(shown, kToHit));
      toHit && (*toHit < 0 || *toHit > kHighestToHit)) {
    broken.push_back(Label(kToHit) + ", the number to hit, is " + std::to_string(*toHit));
  }
  if (const auto throws = WholeNumber(Caption(shown, kThrows)); throws && *throws < 0) {
    broken.push_back(Label(kThrows) + ", the throw count, is negative");
  }
  if (const auto last = WholeNumber(Caption(shown, kLastScore));
      last && !IsScore(static_cast<double>(*last))) {
    broken.push_back(Label(kLastScore) + ", the last throw, is " + std::to_string(*last) +
                     ", which no dart scores");
  }
  // Applies only once a game is chosen, since before that both frames are hidden and their
  // read-outs hold 301 and 20. Afterwards exactly one is shown and the other's read-out must be
  // "0"; an absent caption also differs from "0" and is reported.
  if (shown.moment.gameChosen) {
    const bool kvar = FrameShown(shown, kPointsLeft);
    const bool traffa = FrameShown(shown, kToHit);
    if (kvar == traffa) {
      broken.emplace_back(kvar ? "both \"Kvar\" and \"Träffa\" are shown"
                               : "neither \"Kvar\" nor \"Träffa\" is shown");
    } else if (const auto& hidden = Caption(shown, kvar ? kToHit : kPointsLeft); hidden != "0") {
      broken.push_back("the read-out of the hidden one of \"Kvar\" and \"Träffa\" holds " +
                       Quoted(hidden));
    }
  }
}

void CheckMenusAndSpeed(const Shown& shown, std::vector<std::string>& broken) {
  if (shown.helpChecked != FrameShown(shown, kHelpPanel)) {
    broken.emplace_back("the check mark of mnuHur and the help panel Frame(0) disagree");
  }
  if (shown.speedChecked != shown.speedBarShown) {
    broken.emplace_back("the check mark of mnuNivå and the speed bar HScroll1 disagree");
  }
  // With no value in the snapshot this check is skipped; otherwise the value must be in range and
  // equal the timer's interval exactly.
  if (const auto& value = shown.speedBarValue;
      value &&
      (*value < kFastestInterval || *value > kSlowestInterval || shown.timerInterval != *value)) {
    broken.push_back("the speed bar stands at " + Number(*value) + " and the timer's interval is " +
                     Number(shown.timerInterval));
  }
  if (shown.timerEnabled != shown.moment.timerStarted) {
    broken.push_back(std::string("the timer is ") + (shown.timerEnabled ? "on" : "off"));
  }
}

void CheckAim(const Shown& shown, std::vector<std::string>& broken) {
  const Moment& moment = shown.moment;
  const std::vector<ctl::Line>& lines = shown.lines;
  // The order matters: the count is tested first, so the two lines are indexed only when there are
  // exactly two. An empty list after a tick fails that count.
  if (lines.empty() && !moment.ticked) {
    // Before the first tick the page draws no aiming lines.
  } else if (lines.size() != 2 || lines[0].y1 != lines[0].y2 || lines[1].x1 != lines[1].x2 ||
             lines[0].x1 != 0 || lines[0].x2 != kAimLimit || lines[1].y1 != 0 ||
             lines[1].y2 != kVerticalLineEnd) {
    broken.push_back(
        "the aiming lines are not Line1, horizontal from x 0 to 305, and Line2, vertical from y "
        "0 to 319: " +
        Lines(lines));
  } else {
    const double x = lines[1].x1;
    const double y = lines[0].y1;
    // Waits for the first tick because the lines start at -1, outside the board's range.
    if (moment.ticked && !(y >= 0 && y <= kAimLimit && x >= 0 && x <= kAimLimit)) {
      broken.push_back("the aim point (" + Number(x) + ", " + Number(y) + ") lies outside 0..305");
    }
    if (moment.justTicked && !(shown.linesLast && lines[0].visible && lines[1].visible)) {
      broken.emplace_back(
          "after a tick the aiming lines are not shown in front of everything drawn");
    }
  }
  if (!IsStep(shown.variables.stepX, moment.ticked) ||
      !IsStep(shown.variables.stepY, moment.ticked)) {
    broken.push_back("the steps of the crosshair are " + Number(shown.variables.stepX) + " and " +
                     Number(shown.variables.stepY));
  }
}

void CheckVariables(const Shown& shown, std::vector<std::string>& broken) {
  if (shown.variables.gameMode != kRoundTheClock && shown.variables.gameMode != k301 &&
      shown.variables.gameMode != k501) {
    broken.push_back("gameMode is " + Number(shown.variables.gameMode));
  }
  if (!IsRingFactor(shown.variables.ringFactor)) {
    broken.push_back("ringFactor is " + Number(shown.variables.ringFactor));
  }
  if (!IsScore(shown.variables.score)) {
    broken.push_back("score is " + Number(shown.variables.score) + ", which no dart scores");
  }
  // The whole box is compared, so a known title with a different prompt is still a breach.
  if (shown.box && *shown.box != kStartOnADouble && *shown.box != kFinishOnADouble) {
    broken.push_back("a message box titled \"" + shown.box->title + "\" saying \"" +
                     shown.box->prompt + "\"");
  }
}

}  // namespace

// Accepts only the plain form of a number: "-7" gives -7, while "007", "-0", "+5", " 5" and an
// empty caption give nullopt.
std::optional<long long> WholeNumber(const std::optional<std::string>& caption) {
  if (!caption) {
    return std::nullopt;
  }
  std::string_view digits = *caption;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) {
    digits.remove_prefix(1);
  }
  // At most 15 digits are let through, which keeps the sum below far inside the range of long
  // long.
  if (digits.empty() || digits.size() > 15 || (digits.front() == '0' && digits.size() > 1) ||
      (negative && digits == "0") ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  long long value = 0;
  for (const char c : digits) {
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::vector<std::string> BrokenInvariants(const Shown& shown) {
  std::vector<std::string> broken;
  CheckDarts(shown, broken);
  CheckReadOuts(shown, broken);
  CheckMenusAndSpeed(shown, broken);
  CheckAim(shown, broken);
  CheckVariables(shown, broken);
  return broken;
}

}  // namespace krokvall::invariants
