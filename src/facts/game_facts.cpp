// Every fact of the game that a build step or a test reads from outside the core, as the core
// declares it, printed as one JSON object. The web page's build runs it (built for node) for the
// fonts and the manifest; the native build runs it for the tests (tests/support/facts.py), which
// find the window, aim, walk the menus and set the limits by the game's own texts, sizes and
// bounds.
//
//   caption, windowColour  the window's title, and its colour as "#rrggbb"
//   client                 the client area below the menu bar: {width, height} in pixels
//   aimLimit               the aiming lines travel over 0..aimLimit on both axes
//   displayRate            the refresh rate a front end assumes when the screen reports none (Hz)
//   smallestScale          the smallest scale, device pixels to a pixel of the client area, that
//                          either front end shows the game at
//   board                  the board's centre [x, y], and its bands by whole pixels from the centre
//                          as a dart is scored: [{from, to, ring, name}], `to` excluded and null
//                          for the last band, `ring` the ring code
//   menus                  the menu bar from left to right: {caption, shown, accessKey,
//                          items: [{id, caption, shown, accessKey, separator}]}, where `caption`
//                          holds the access key's "&" and `shown` is the caption as shown
//   messageBoxes           by the box's name: {title, prompt, lines}, the prompt's lines as shown
//   helpTexts              the help panel's lines, from the top
//   texts                  every text the window can show (for the page's fonts): the captions as
//                          shown, and the digits that the read-outs' numbers are written with
//   modes                  the games by the gameMode that runs them, which is also the index of
//                          mnuNytt's item that starts them: {roundTheClock, game301, game501}
//   frames                 the frames Frame(i) by index: {index, caption, place}, `place` as
//                          [left, top, width, height] in client pixels
//   helpPanel              the index of the frame that holds the help panel
//   speedBar               the speed bar HScroll1: {place, slowest, fastest, start}, the intervals
//                          in ms between ticks at its left end, its right end and at the start

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "board/geometry.h"
#include "board/scale.h"
#include "controls/captions.h"
#include "running/running_game.h"
#include "state/game_state.h"
#include "web/css_color.h"
#include "window/client_area.h"
#include "window/form1.h"
#include "window/game_texts.h"
#include "window/menu_bar.h"

namespace {

using krokvall::Form1;
using nlohmann::json;

// A title's or an item's caption, with its "&" and as shown, and its access key.
json Caption(const krokvall::ctl::MenuItem& item) {
  return {
      {"caption", item.caption}, {"shown", item.ShownCaption()}, {"accessKey", item.AccessKey()}};
}

// The menus as the core groups them: each title with its items, from left to right.
json Menus(const Form1& form) {
  json menus = json::array();
  for (const krokvall::Menu& menu : krokvall::Menus()) {
    json title = Caption(menu.title(form));
    title["items"] = json::array();
    for (const krokvall::MenuEntry& entry : menu.entries) {
      json item = Caption(entry.item(form));
      item["id"] = entry.id;
      item["separator"] = entry.item(form).IsSeparator();
      title["items"].push_back(std::move(item));
    }
    menus.push_back(std::move(title));
  }
  return menus;
}

std::string_view RingName(double ring) {
  namespace code = krokvall::board::ring;
  if (ring == code::kBull) return "bull";
  if (ring == code::kOuterBull) return "outerBull";
  if (ring == code::kTriple) return "triple";
  if (ring == code::kDouble) return "double";
  if (ring == code::kSingle) return "single";
  return "miss";
}

// The bands as RingFactor scores them, walked over every whole distance up to the board's edge.
json Bands() {
  namespace board = krokvall::board;
  json bands = json::array();
  const auto edge = static_cast<int>(board::kEdge);
  int from = 0;
  for (int distance = 1; distance <= edge; ++distance) {
    const double ring = board::RingFactor(from);
    if (board::RingFactor(distance) != ring) {
      bands.push_back({{"from", from}, {"to", distance}, {"ring", ring}, {"name", RingName(ring)}});
      from = distance;
    }
  }
  const double beyond = board::RingFactor(from);
  bands.push_back({{"from", from}, {"to", nullptr}, {"ring", beyond}, {"name", RingName(beyond)}});
  return bands;
}

// The prompt's lines, which the box separates by a lone carriage return.
std::vector<std::string> Lines(std::string_view prompt) {
  constexpr char kLineBreak = '\r';
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = prompt.find(kLineBreak, start);
    lines.emplace_back(prompt.substr(start, end - start));
    if (end == std::string_view::npos) {
      return lines;
    }
    start = end + 1;
  }
}

json MessageBox(const krokvall::ctl::MessageBox& box) {
  return {{"title", box.title}, {"prompt", box.prompt}, {"lines", Lines(box.prompt)}};
}

std::vector<std::string> Texts(const Form1& form) {
  std::vector<std::string> texts = {form.caption};
  const auto add = [&texts](int, const auto& control) { texts.push_back(control.caption); };
  form.Frame.ForEach(add);
  form.Label.ForEach(add);
  form.lblHjälp.ForEach(add);
  form.lblSiffra.ForEach(add);
  for (const krokvall::Menu& menu : krokvall::Menus()) {
    texts.push_back(menu.title(form).ShownCaption());
    for (const krokvall::MenuEntry& entry : menu.entries) {
      texts.push_back(entry.item(form).ShownCaption());
    }
  }
  for (const auto* box : {&krokvall::kStartOnADouble, &krokvall::kFinishOnADouble}) {
    texts.push_back(box->title);
    texts.push_back(box->prompt);
  }
  // The read-outs show whole numbers, which are written with these digits and nothing else.
  constexpr int kDigits = 10;
  for (int digit = 0; digit < kDigits; ++digit) {
    texts.push_back(krokvall::ctl::NumberCaption(digit));
  }
  return texts;
}

json Place(const krokvall::ctl::Rect& place) {
  return {place.left, place.top, place.width, place.height};
}

json Frames(const Form1& form) {
  json frames = json::array();
  form.Frame.ForEach([&frames](int index, const krokvall::ctl::Frame& frame) {
    frames.push_back({{"index", index}, {"caption", frame.caption}, {"place", Place(frame.place)}});
  });
  return frames;
}

}  // namespace

int main() {
  Form1 form;
  form.FormLoad();
  std::vector<std::string> helpTexts;
  form.lblHjälp.ForEach([&](int, const auto& label) { helpTexts.push_back(label.caption); });
  const json facts = {
      {"caption", form.caption},
      {"windowColour", krokvall::web::HexColor(krokvall::kWindowColour)},
      {"client", {{"width", krokvall::kClientWidth}, {"height", krokvall::kClientHeight}}},
      {"aimLimit", krokvall::kAimLimit},
      {"displayRate", krokvall::kDefaultDisplayRate},
      {"smallestScale", krokvall::board::kSmallestScale},
      {"board",
       {{"centre", {krokvall::board::kCentreX, krokvall::board::kCentreY}}, {"bands", Bands()}}},
      {"menus", Menus(form)},
      {"messageBoxes",
       {{"kStartOnADouble", MessageBox(krokvall::kStartOnADouble)},
        {"kFinishOnADouble", MessageBox(krokvall::kFinishOnADouble)}}},
      {"helpTexts", helpTexts},
      {"texts", Texts(form)},
      {"modes",
       {{"roundTheClock", krokvall::kRoundTheClock},
        {"game301", krokvall::k301},
        {"game501", krokvall::k501}}},
      {"frames", Frames(form)},
      {"helpPanel", krokvall::kHelpPanel},
      {"speedBar",
       {{"place", Place(form.HScroll1.place)},
        {"slowest", form.HScroll1.min},
        {"fastest", form.HScroll1.max},
        {"start", form.HScroll1.value}}},
  };
  std::cout << facts.dump(2) << '\n' << std::flush;
  if (!std::cout) {
    std::fputs("game_facts: cannot write the facts\n", stderr);
    return 1;
  }
  return 0;
}
