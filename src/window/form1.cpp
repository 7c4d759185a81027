#include "window/form1.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace krokvall {

using ctl::Color;
using ctl::DrawMode;
using ctl::FillStyle;
using ctl::Font;
using ctl::Rect;

namespace {

const Color kDarkGreen = Color::Rgb(48, 80, 48);
const Color kWire = Color::Rgb(112, 96, 80);

Font SansSerif(double points, bool bold = false) {
  return {"MS Sans Serif", points, bold};
}

ctl::Frame MakeFrame(std::string caption, Rect place) {
  return {.caption = std::move(caption), .place = place, .visible = false, .font = SansSerif(12)};
}

ctl::Label ReadOut(std::string caption, Rect place, double points, bool bold = false) {
  return {.caption = std::move(caption), .place = place, .font = SansSerif(points, bold)};
}

ctl::Label HelpText(std::string caption, float top) {
  return {.caption = std::move(caption),
          .place = {4, top, 342, 24},
          .foreColor = kDarkGreen,
          .font = SansSerif(13.5)};
}

ctl::Shape DartMarker(float left, float top) {
  return {.place = {left, top, 8, 8},
          .visible = false,
          .fillStyle = FillStyle::Solid,
          .drawMode = DrawMode::Invert};
}

}  // namespace

Form1Controls InitialControls() {
  Form1Controls c;
  c.caption = "Krokvall av Lindeborr";
  c.backColor = Color::ButtonFace();

  c.Frame = {
      {0, MakeFrame("Hjälp", {37, 9, 349, 285})},
      {1, MakeFrame("Kvar", {337, 8, 65, 50})},
      {2, MakeFrame("Träffa", {338, 9, 65, 50})},
      {3, MakeFrame("Status", {328, 71, 88, 75})},
      {4, MakeFrame("Antal kast", {327, 155, 88, 48})},
      {5, MakeFrame("Utfall", {327, 207, 88, 48})},
  };
  c.Frame(0).backColor = Color::Rgb(160, 192, 160);
  c.Frame(0).foreColor = kDarkGreen;

  c.Label = {
      {1, ReadOut("301", {4, 17, 58, 29}, 18, true)},
      {2, ReadOut("20", {18, 17, 30, 29}, 18, true)},
      {3, ReadOut("Hämta pilarna", {4, 18, 81, 54}, 13.5)},
      {4, ReadOut("0", {3, 19, 81, 28}, 13.5)},
      {5, ReadOut("", {3, 19, 81, 28}, 13.5)},
  };
  c.Label(1).autoSize = true;
  c.Label(3).wordWrap = true;

  c.lblHjälp = {
      {0, HelpText("Om man hittar av den yttre \"ringen\"", 31)},
      {1, HelpText("så ger detta två gånger siffran.", 64)},
      {2, HelpText("Detta kallas för en \"dubbel\".", 102)},
      {3, HelpText("Man både börjar och", 136)},
      {4, HelpText("går ut på en \"dubbel\".", 167)},
      {5, HelpText("Den inre ringen ger", 203)},
      {6, HelpText("tre gånger siffran.", 241)},
  };

  // The elements drawn directly on the window, in the drawing order they start in.
  std::int64_t z = 0;
  c.lblSiffra = {{0,
                  {.caption = "00",
                   .place = {25, 292, 19, 16},
                   .visible = false,
                   .foreColor = kDarkGreen,
                   .font = SansSerif(9.75, true),
                   .zOrder = ++z}}};
  c.Shape1 = {{0,
               {.place = {116, 180, 81, 33},
                .visible = false,
                .fillColor = Color::ButtonFace(),
                .borderColor = kWire,
                .fillStyle = FillStyle::Transparent,
                .zOrder = ++z}}};
  c.Line6 = {{0,
              {.x1 = 135,
               .y1 = 150,
               .x2 = 215,
               .y2 = 182,
               .visible = false,
               .borderColor = kWire,
               .zOrder = ++z}}};
  c.shpPil = {{0, DartMarker(311, 93)}, {1, DartMarker(311, 115)}, {2, DartMarker(312, 136)}};
  for (int i = 0; i <= 2; ++i) {
    c.shpPil(i).zOrder = ++z;
  }
  c.Line1 = {.x1 = 0,
             .y1 = -1,
             .x2 = 305,
             .y2 = -1,
             .borderColor = Color::ButtonShadow(),
             .drawMode = DrawMode::Invert,
             .zOrder = ++z};
  c.Line2 = {.x1 = -1,
             .y1 = 0,
             .x2 = -1,
             .y2 = 319,
             .borderColor = Color::ButtonShadow(),
             .drawMode = DrawMode::Invert,
             .zOrder = ++z};
  c.Line3 = {.x1 = 310,
             .y1 = 0,
             .x2 = 310,
             .y2 = 320,
             .borderColor = Color::Rgb(208, 240, 208),
             .zOrder = ++z};
  c.Line4 = {.x1 = 307,
             .y1 = 0,
             .x2 = 307,
             .y2 = 323,
             .borderColor = Color::Rgb(80, 112, 80),
             .borderWidth = 2,
             .zOrder = ++z};
  c.frontZ = z;
  c.backZ = 1;

  c.HScroll1 = {.place = {332, 277, 86, 18},
                .visible = false,
                .min = 50,
                .max = 1,
                .value = 25,
                .smallChange = 1,
                .largeChange = 1};
  c.Timer1 = {.enabled = false, .interval = 25};

  c.mnuMeny = {"&Meny"};
  c.mnuNytt = {{0, {"Kör \"klockan\""}}, {1, {"&Kör 301-an"}}, {2, {"&Kör 501-an"}}};
  c.mnuTomt = {"-"};
  c.mnuAvsluta = {"&Avsluta"};
  c.mnuInställningar = {"&Inställningar"};
  c.mnuNivå = {"&SpelNivå"};
  c.mnuHelp = {"&Hjälp"};
  c.mnuHur = {"&Hur gör man...?"};
  return c;
}

Form1::Form1(MessageBoxHost showMessage)
    : Form1Controls(InitialControls()), showMessage_(std::move(showMessage)), shown_(*this) {}

void Form1::FormLoad() {
  SetupBoard();
}

void Form1::FormUnload() {
  closed_ = true;
}

void Form1::MnuAvslutaClick() {
  FormUnload();
}

void Form1::MnuHurClick() {
  mnuHur.checked = !mnuHur.checked;
  Frame(0).visible = !Frame(0).visible;
}

void Form1::MsgBox(const std::string& prompt, const std::string& title) {
  if (showMessage_) {
    showMessage_({prompt, title});
  }
}

template <typename Control>
Control& Form1::LoadElement(ctl::ControlArray<Control>& array, int index) {
  Control& element = array.Load(index);
  element.zOrder = ++frontZ;
  return element;
}

template <typename Control>
void Form1::BringToFront(Control& control) {
  if (control.zOrder != frontZ) {
    control.zOrder = ++frontZ;
  }
}

template <typename Control>
void Form1::SendToBack(Control& control) {
  if (control.zOrder != backZ) {
    control.zOrder = --backZ;
  }
}

template ctl::Label& Form1::LoadElement(ctl::ControlArray<ctl::Label>&, int);
template ctl::Shape& Form1::LoadElement(ctl::ControlArray<ctl::Shape>&, int);
template ctl::Line& Form1::LoadElement(ctl::ControlArray<ctl::Line>&, int);
template void Form1::BringToFront(ctl::Shape&);
template void Form1::BringToFront(ctl::Line&);
template void Form1::SendToBack(ctl::Shape&);

// --- Mouse routing ---

bool Form1::WindowTakesMouseAt(float x, float y) const {
  if (!(x >= 0 && y >= 0 && x < kClientWidth && y < kClientHeight)) {
    return false;
  }
  bool covered = HScroll1.visible && HScroll1.place.Contains(x, y);
  Frame.ForEach([&](int, const ctl::Frame& frame) {
    covered = covered || (frame.visible && frame.place.Contains(x, y));
  });
  lblSiffra.ForEach([&](int, const ctl::Label& label) {
    covered = covered || (label.visible && label.place.Contains(x, y));
  });
  return !covered;
}

void Form1::PointerMove(float x, float y) {
  if (WindowTakesMouseAt(x, y)) {
    FormMouseMove(x, y);
  }
}

void Form1::PointerClick(float x, float y) {
  if (WindowTakesMouseAt(x, y)) {
    FormClick();
  }
}

void Form1::PointerDoubleClick(float x, float y) {
  if (WindowTakesMouseAt(x, y)) {
    FormDblClick();
  }
}

void Form1::ScrollBarMoved(int value) {
  if (value != HScroll1.value) {
    HScroll1.value = value;
    HScroll1Change();
  }
}

// --- What the Qt layer shows ---

Rect Bounds(const Drawn& element) {
  return std::visit(
      [](const auto* control) -> Rect {
        using Control = std::remove_cvref_t<decltype(*control)>;
        if constexpr (std::is_same_v<Control, ctl::Line>) {
          const auto width = static_cast<float>(control->borderWidth);
          const float left = std::min(control->x1, control->x2);
          const float top = std::min(control->y1, control->y2);
          return {left - width, top - width, std::abs(control->x2 - control->x1) + 2 * width,
                  std::abs(control->y2 - control->y1) + 2 * width};
        } else {
          return control->place;
        }
      },
      element);
}

std::vector<Drawn> Form1::DrawingOrder() const {
  std::vector<std::pair<std::int64_t, Drawn>> order;
  const auto add = [&](const auto& control) { order.emplace_back(control.zOrder, &control); };
  lblSiffra.ForEach([&](int, const auto& label) { add(label); });
  Shape1.ForEach([&](int, const auto& shape) { add(shape); });
  Line6.ForEach([&](int, const auto& line) { add(line); });
  shpPil.ForEach([&](int, const auto& shape) { add(shape); });
  for (const ctl::Line* line : {&Line1, &Line2, &Line3, &Line4}) {
    add(*line);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Drawn> drawn;
  drawn.reserve(order.size());
  for (const auto& [z, element] : order) {
    drawn.push_back(element);
  }
  return drawn;
}

bool Changes::Empty() const {
  return dirtyAreas.empty() && !boardChanged && !formChanged && frames.empty() && labels.empty() &&
         helpLabels.empty() && !scrollBarChanged && !timerChanged && !menusChanged && !closed;
}

namespace {

template <typename Control>
void CompareDrawn(const Control& before, const Control& now, Changes& changes) {
  if (before == now) {
    return;
  }
  if (before.visible) {
    changes.dirtyAreas.push_back(Bounds(&before));
  }
  if (now.visible) {
    changes.dirtyAreas.push_back(Bounds(&now));
  }
  const bool seen = before.visible || now.visible;
  if (seen && (before.drawMode == DrawMode::Normal || now.drawMode == DrawMode::Normal)) {
    changes.boardChanged = true;
  }
}

// Labels always draw normally.
void CompareDrawn(const ctl::Label& before, const ctl::Label& now, Changes& changes) {
  if (before == now) {
    return;
  }
  if (before.visible) {
    changes.dirtyAreas.push_back(before.place);
  }
  if (now.visible) {
    changes.dirtyAreas.push_back(now.place);
  }
  changes.boardChanged = changes.boardChanged || before.visible || now.visible;
}

template <typename Control>
void CompareDrawnArrays(const ctl::ControlArray<Control>& before,
                        const ctl::ControlArray<Control>& now, Changes& changes) {
  now.ForEach([&](int index, const Control& control) {
    if (before.Contains(index)) {
      CompareDrawn(before(index), control, changes);
    } else if (control.visible) {
      changes.dirtyAreas.push_back(Bounds(&control));
      changes.boardChanged = true;
    }
  });
}

template <typename Control>
std::vector<int> ChangedIndices(const ctl::ControlArray<Control>& before,
                                const ctl::ControlArray<Control>& now) {
  std::vector<int> changed;
  now.ForEach([&](int index, const Control& control) {
    if (!before.Contains(index) || !(before(index) == control)) {
      changed.push_back(index);
    }
  });
  return changed;
}

}  // namespace

Changes Form1::TakeChanges() {
  Changes changes;
  const Form1Controls& before = shown_;
  if (before.caption != caption || before.backColor != backColor) {
    changes.formChanged = true;
    changes.boardChanged = true;
    changes.dirtyAreas.push_back({0, 0, kClientWidth, kClientHeight});
  }
  CompareDrawnArrays(before.lblSiffra, lblSiffra, changes);
  CompareDrawnArrays(before.Shape1, Shape1, changes);
  CompareDrawnArrays(before.Line6, Line6, changes);
  CompareDrawnArrays(before.shpPil, shpPil, changes);
  CompareDrawn(before.Line1, Line1, changes);
  CompareDrawn(before.Line2, Line2, changes);
  CompareDrawn(before.Line3, Line3, changes);
  CompareDrawn(before.Line4, Line4, changes);
  changes.frames = ChangedIndices(before.Frame, Frame);
  changes.labels = ChangedIndices(before.Label, Label);
  changes.helpLabels = ChangedIndices(before.lblHjälp, lblHjälp);
  changes.scrollBarChanged = !(before.HScroll1 == HScroll1);
  changes.timerChanged = !(before.Timer1 == Timer1);
  changes.menusChanged =
      !(before.mnuMeny == mnuMeny && before.mnuNytt == mnuNytt && before.mnuTomt == mnuTomt &&
        before.mnuAvsluta == mnuAvsluta && before.mnuInställningar == mnuInställningar &&
        before.mnuNivå == mnuNivå && before.mnuHelp == mnuHelp && before.mnuHur == mnuHur);
  changes.closed = closed_;
  shown_ = *this;
  return changes;
}

}  // namespace krokvall
