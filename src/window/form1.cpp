// The window as it starts: every control with its place, colours, font and caption; making the
// window, and the drawing order of the elements drawn directly on it.

#include "window/form1.h"

#include <utility>

#include "controls/captions.h"
#include "window/game_texts.h"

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

// Every frame starts hidden, so a new one stays unseen until an event shows it.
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

// Inverting keeps a shown marker out of the board that BoardEnd counts, so a front end can paint
// and remove it without redrawing its cached board.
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

  // "Kvar" and "Träffa" take almost the same place, one pixel apart, so only one of them can be
  // readable at a time.
  c.Frame = {
      {kHelpPanel, MakeFrame("Hjälp", {37, 9, 349, 285})},
      {kPointsLeft, MakeFrame("Kvar", {337, 8, 65, 50})},
      {kToHit, MakeFrame("Träffa", {338, 9, 65, 50})},
      {kStatus, MakeFrame("Status", {328, 71, 88, 75})},
      {kThrows, MakeFrame("Antal kast", {327, 155, 88, 48})},
      {kLastScore, MakeFrame("Utfall", {327, 207, 88, 48})},
  };
  c.Frame(kHelpPanel).backColor = kWindowColour;
  c.Frame(kHelpPanel).foreColor = kDarkGreen;

  // Each read-out shares its index with the frame it belongs to, and its place is measured from
  // that frame: "Kvar" is 65 wide and its number ends at 4 + 58 = 62.
  c.Label = {
      {kPointsLeft, ReadOut("301", {4, 17, 58, 29}, 18, true)},
      {kToHit, ReadOut("20", {18, 17, 30, 29}, 18, true)},
      {kStatus, ReadOut(kCollectTheDarts, {4, 18, 81, 54}, 13.5)},
      {kThrows, ReadOut("0", {3, 19, 81, 28}, 13.5)},
      {kLastScore, ReadOut("", {3, 19, 81, 28}, 13.5)},
  };
  c.Label(kPointsLeft).autoSize = true;
  c.Label(kStatus).wordWrap = true;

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
  // From here the order of the statements is the drawing order, since each ++z puts an element in
  // front of those before it; moving a block changes what covers what. This label gets 1, the
  // furthest back.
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
  // Each index below kDartsPerVisit needs its marker in the list above.
  for (int i = 0; i < kDartsPerVisit; ++i) {
    c.shpPil(i).zOrder = ++z;
  }
  // Both aiming lines start one pixel outside the client area, at y = -1 and x = -1, so nothing of
  // them shows before the first tick. Line1.y1 and Line2.x1 are also the aim point that
  // EvaluateAim reads.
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
  // These bound the zOrder values in use. An element added to the drawing order above must take
  // its number before this line, or a later LoadElement or BringToFront could hand out the same
  // one.
  c.frontZ = z;
  c.backZ = 1;

  // The range runs backwards, from 50 at the minimum end to 1 at the maximum: the value is
  // milliseconds per pixel, so moving towards the maximum makes the aiming lines faster.
  c.HScroll1 = {.place = {332, 277, 86, 18},
                .visible = false,
                .min = 50,
                .max = 1,
                .value = 25,
                .smallChange = 1,
                .largeChange = 1};
  // The interval equals the scroll bar's starting value, 25; change the two together, or the bar
  // shows a speed that the timer does not have.
  c.Timer1 = {.enabled = false, .interval = 25};

  // Captions keep their "&" access-key mark, so code that needs the plain words must strip it:
  // "&SpelNivå" reads "SpelNivå".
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

// The base class is built first, so reported_ copies the finished starting controls, and the first
// TakeChanges compares against these.
Form1::Form1(MessageBoxHost showMessage)
    : Form1Controls(InitialControls()), showMessage_(std::move(showMessage)), reported_(*this) {}

// Without a host, as in a default-constructed window, the box is dropped; calling an empty
// std::function would throw.
void Form1::MsgBox(const std::string& prompt, const std::string& title) {
  if (showMessage_) {
    showMessage_({prompt, title});
  }
}

// The caption is itself the record of the points left, and ScoreAim reads it for the bust rule:
// with "40" showing, an aim worth 60 gives -20 and scores 0. Its text must therefore stay a plain
// number.
double Form1::PointsLeft() const {
  return ctl::CaptionNumber(Label(kPointsLeft).caption);
}

template <typename Control>
Control& Form1::LoadElement(ctl::ControlArray<Control>& array, int index) {
  Control& element = array.Load(index);
  element.zOrder = ++frontZ;
  return element;
}

// An element already in front keeps its number, so repeated calls change nothing. Otherwise only
// this element is renumbered: with frontZ at 10, a marker at 4 becomes 11 and the gap at 4 does no
// harm, as only the relative order counts.
template <typename Control>
void Form1::BringToFront(Control& control) {
  if (control.zOrder != frontZ) {
    control.zOrder = ++frontZ;
  }
}

// Counts down from 1, so numbers at the back become 0 and then negative.
template <typename Control>
void Form1::SendToBack(Control& control) {
  if (control.zOrder != backZ) {
    control.zOrder = --backZ;
  }
}

// The templates are defined in this file alone, so the other chapters link only against the
// instantiations listed here; using one with another control type needs its own line.
template ctl::Label& Form1::LoadElement(ctl::ControlArray<ctl::Label>&, int);
template ctl::Shape& Form1::LoadElement(ctl::ControlArray<ctl::Shape>&, int);
template ctl::Line& Form1::LoadElement(ctl::ControlArray<ctl::Line>&, int);
template void Form1::BringToFront(ctl::Shape&);
template void Form1::BringToFront(ctl::Line&);
template void Form1::SendToBack(ctl::Shape&);

}  // namespace krokvall
