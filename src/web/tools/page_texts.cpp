// Every text that the game's window can show, for the web page's build: the page ships its font
// cut down to the characters of these texts, and takes its name and colour for the installed app
// from here. Built with emscripten and run under node at build time; prints one JSON object:
//
//   {"caption": "...", "windowColour": "#rrggbb", "texts": ["...", ...]}
//
// The texts are as the window shows them: menu captions without their access-key marks, and the
// read-outs' numbers by the digits that NumberCaption writes.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "controls/captions.h"
#include "web/css_color.h"
#include "web/json_writer.h"
#include "window/form1.h"
#include "window/menu_bar.h"

namespace {

using krokvall::Form1;
using krokvall::web::JsonWriter;

// A menu caption as the menu shows it: "&" marks the next letter as the access key, "&&" is one
// "&".
std::string Shown(std::string_view caption) {
  std::string shown;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
    }
    shown += caption[i];
  }
  return shown;
}

std::vector<std::string> Texts(const Form1& form) {
  std::vector<std::string> texts = {form.caption};
  const auto add = [&texts](int, const auto& control) { texts.push_back(control.caption); };
  form.Frame.ForEach(add);
  form.Label.ForEach(add);
  form.lblHjälp.ForEach(add);
  form.lblSiffra.ForEach(add);
  for (const krokvall::MenuEntry& entry : krokvall::MenuBar()) {
    texts.push_back(Shown(entry.title(form).caption));
    texts.push_back(Shown(entry.item(form).caption));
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

}  // namespace

int main() {
  Form1 form;
  form.FormLoad();
  JsonWriter json;
  json.Open('{');
  json.Field("caption", form.caption);
  json.Field("windowColour", krokvall::web::HexColor(krokvall::kWindowColour));
  json.Key("texts").Open('[');
  for (const std::string& text : Texts(form)) {
    json.Value(text);
  }
  json.Close(']').Close('}');
  std::puts(json.Text().c_str());
  return 0;
}
