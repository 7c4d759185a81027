/*
 * Turns each line of input into a picture of what the page shows and reports which of the game's
 * invariants that picture breaks. A line is parsed as JSON, its sections are copied field by field
 * into an invariants::Shown, and the sentences that come back from the check are written out as
 * one line. Nothing read here is carried from one line to the next. A missing key or a value of
 * the wrong type throws, and the loop turns that into an error answer for that line alone.
 */
#include "invariants_command.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "invariants/invariants.h"

namespace krokvall::probe {

namespace {

using nlohmann::json;

// Only null means absent: an empty string comes back as a present, empty value, and a value of
// another type throws.
template <typename T>
std::optional<T> Maybe(const json& value) {
  return value.is_null() ? std::nullopt : std::optional<T>(value.get<T>());
}

// What the page shows, as the web storm reports it (page_storm.py's storm.check): how far the game
// has come, the storm's look at the page (its read-outs, panels, markers, check marks, speed bar
// and message box), the game variables of krokvall.state() and the elements of
// krokvall.overlay(), in their drawing order.
invariants::Shown ShownOnThePage(const json& report) {
  invariants::Shown shown;
  const json& moment = report.at("moment");
  shown.moment = {.ticked = moment.at("ticked").get<bool>(),
                  .justTicked = moment.at("justTicked").get<bool>(),
                  .gameChosen = moment.at("gameChosen").get<bool>(),
                  .timerStarted = moment.at("timerStarted").get<bool>()};

  const json& page = report.at("shown");
  shown.markers = page.at("markers").get<int>();
  const json& labels = page.at("labels");
  const json& frames = page.at("frames");
  // Checked before the loop, because operator[] on a const JSON array does not check its index.
  if (labels.size() != invariants::kPanels || frames.size() != invariants::kPanels) {
    throw std::invalid_argument("labels and frames take " + std::to_string(invariants::kPanels) +
                                " items each");
  }
  for (std::size_t index = 0; index < invariants::kPanels; ++index) {
    shown.labels[index] = Maybe<std::string>(labels[index]);
    shown.frames[index] = frames[index].get<bool>();
  }
  shown.helpChecked = Maybe<bool>(page.at("helpChecked"));
  shown.speedChecked = Maybe<bool>(page.at("speedChecked"));
  // A null bar leaves the speed bar's fields as Shown initialises them.
  if (const json& bar = page.at("bar"); !bar.is_null()) {
    shown.speedBarShown = true;
    shown.speedBarValue = bar.at("value").get<double>();
  }
  if (const json& box = page.at("box"); !box.is_null()) {
    // The game breaks a prompt's lines with "\r", which the page shows as "\n".
    std::string prompt = box.at("prompt").get<std::string>();
    std::replace(prompt.begin(), prompt.end(), '\n', '\r');
    shown.box = ctl::MessageBox{.prompt = prompt, .title = box.at("title").get<std::string>()};
  }

  const json& state = report.at("state");
  GameState& variables = shown.variables;
  variables.dartsOnBoard = state.at("dartsOnBoard").get<std::uint8_t>();
  variables.stepX = state.at("stepX").get<double>();
  variables.stepY = state.at("stepY").get<double>();
  variables.gameMode = state.at("gameMode").get<double>();
  variables.ringFactor = state.at("ringFactor").get<double>();
  variables.score = state.at("score").get<double>();
  shown.timerInterval = state.at("interval").get<double>();
  shown.timerEnabled = state.at("enabled").get<bool>();

  const json& overlay = report.at("overlay");
  const auto isLine = [](const json& element) { return element.at("kind") == "line"; };
  for (const json& element : overlay) {
    if (isLine(element)) {
      shown.lines.push_back({.x1 = element.at("x1").get<float>(),
                             .y1 = element.at("y1").get<float>(),
                             .x2 = element.at("x2").get<float>(),
                             .y2 = element.at("y2").get<float>()});
    }
  }
  // Both of the last two elements must be lines: line, marker, line gives false although two lines
  // were collected. The size test comes first, since size() - 2 would wrap around for a shorter
  // overlay.
  shown.linesLast = overlay.size() >= 2 && isLine(overlay[overlay.size() - 2]) &&
                    isLine(overlay[overlay.size() - 1]);
  return shown;
}

}  // namespace

int ProbeInvariants(std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    json answer;
    try {
      answer["broken"] = invariants::BrokenInvariants(ShownOnThePage(json::parse(line)));
    } catch (const std::exception& error) {
      answer = {{"error", error.what()}};
    }
    // dump() escapes line breaks inside strings, so an answer stays on one line, and std::endl
    // flushes it for a caller that waits for it before sending more.
    out << answer.dump() << std::endl;
  }
  return 0;
}

}  // namespace krokvall::probe
