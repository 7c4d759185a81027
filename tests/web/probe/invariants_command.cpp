#include "invariants_command.h"

#include <nlohmann/json.hpp>
#include <string>

#include "invariants/invariants.h"

namespace krokvall::probe {

namespace {

using nlohmann::json;

template <typename T>
std::optional<T> Maybe(const json& value) {
  return value.is_null() ? std::nullopt : std::optional<T>(value.get<T>());
}

invariants::Shown ShownFrom(const json& in) {
  invariants::Shown shown;
  const json& moment = in.at("moment");
  shown.moment = {.ticked = moment.at("ticked").get<bool>(),
                  .justTicked = moment.at("justTicked").get<bool>(),
                  .gameChosen = moment.at("gameChosen").get<bool>(),
                  .timerStarted = moment.at("timerStarted").get<bool>()};
  GameState& variables = shown.variables;
  variables.dartsOnBoard = in.at("dartsOnBoard").get<std::uint8_t>();
  shown.markers = in.at("markers").get<int>();
  const json& labels = in.at("labels");
  const json& frames = in.at("frames");
  if (labels.size() != invariants::kPanels || frames.size() != invariants::kPanels) {
    throw std::invalid_argument("labels and frames take " + std::to_string(invariants::kPanels) +
                                " items each");
  }
  for (std::size_t index = 0; index < invariants::kPanels; ++index) {
    shown.labels[index] = Maybe<std::string>(labels[index]);
    shown.frames[index] = frames[index].get<bool>();
  }
  shown.helpChecked = Maybe<bool>(in.at("helpChecked"));
  shown.speedChecked = Maybe<bool>(in.at("speedChecked"));
  shown.speedBarShown = in.at("speedBarShown").get<bool>();
  shown.speedBarValue = Maybe<double>(in.at("speedBarValue"));
  shown.timerInterval = in.at("timerInterval").get<double>();
  shown.timerEnabled = in.at("timerEnabled").get<bool>();
  for (const json& line : in.at("lines")) {
    shown.lines.push_back({.x1 = line.at("x1").get<float>(),
                           .y1 = line.at("y1").get<float>(),
                           .x2 = line.at("x2").get<float>(),
                           .y2 = line.at("y2").get<float>(),
                           .visible = line.at("visible").get<bool>()});
  }
  shown.linesLast = in.at("linesLast").get<bool>();
  variables.stepX = in.at("stepX").get<double>();
  variables.stepY = in.at("stepY").get<double>();
  variables.gameMode = in.at("gameMode").get<double>();
  variables.ringFactor = in.at("ringFactor").get<double>();
  variables.score = in.at("score").get<double>();
  if (const json& box = in.at("box"); !box.is_null()) {
    shown.box = ctl::MessageBox{.prompt = box.at("prompt").get<std::string>(),
                                .title = box.at("title").get<std::string>()};
  }
  return shown;
}

}  // namespace

int ProbeInvariants(std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    json answer;
    try {
      answer["broken"] = invariants::BrokenInvariants(ShownFrom(json::parse(line)));
    } catch (const std::exception& error) {
      answer = {{"error", error.what()}};
    }
    out << answer.dump() << std::endl;
  }
  return 0;
}

}  // namespace krokvall::probe
