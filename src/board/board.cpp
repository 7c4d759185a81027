// Building the dartboard when the window loads: the colours of the window and the side panel,
// the twenty numbers, six discs and twenty sector wires, each a copy of a hidden template.

#include <cmath>
#include <string_view>

#include "board/geometry.h"
#include "controls/captions.h"
#include "window/form1.h"

namespace krokvall {

using ctl::Color;
using ctl::FillStyle;

namespace {

// The board number of each sector in sector order, sector 1 at 0 degrees: two digits a sector.
constexpr std::string_view kNumberText =
    "06 13 04 18 01 20 05 12 09 14 11 08 16 07 19 03 17 02 15 10";

constexpr double kNumberDistance = 138;  // from the centre to the middle of a number
constexpr double kWireLength = 125;      // the edge of the board

struct Disc {
  int index;
  double radius;
  Color fill;
};

constexpr Color kSingle = Color::Rgb(224, 208, 192);
constexpr Color kRing = Color::Rgb(192, 176, 160);
constexpr Color kBull = Color::Rgb(240, 176, 176);

void PlaceDisc(ctl::Shape& shape, const Disc& disc) {
  const auto corner = static_cast<float>(board::kCentreX - disc.radius);
  const auto size = static_cast<float>(2 * disc.radius);
  shape.place = {corner, corner, size, size};
}

}  // namespace

void Form1::SetupBoard() {
  backColor = Color::Rgb(160, 192, 160);
  for (state.sectorIndex = 1; state.sectorIndex <= 5; state.sectorIndex += 1) {
    const int i = static_cast<int>(state.sectorIndex);
    Frame(i).backColor = backColor;
    Frame(i).foreColor = lblSiffra(0).foreColor;
    Label(i).foreColor = lblSiffra(0).foreColor;
  }

  PlaceNumbers();

  // The double ring and the single field behind everything, the triple ring and the inner single
  // field in front of the numbers.
  for (const Disc& disc :
       {Disc{1, 115, kSingle}, Disc{2, 125, kRing}, Disc{3, 75, kRing}, Disc{4, 67, kSingle}}) {
    ctl::Shape& shape = LoadElement(Shape1, disc.index);
    if (disc.index <= 2) {
      SendToBack(shape);
    } else {
      BringToFront(shape);
    }
    shape.fillColor = disc.fill;
    shape.fillStyle = FillStyle::Solid;
    PlaceDisc(shape, disc);
    shape.visible = true;
  }

  // The wires lie between the sectors, at 9, 27, ... 351 degrees.
  for (state.sectorIndex = 9; state.sectorIndex <= 360; state.sectorIndex += 18) {
    state.wireCount += 1;
    const int k = static_cast<int>(state.wireCount);
    LoadElement(Line6, k);
    Line6(k).visible = true;
    BringToFront(Line6(k));
    LineAngle(Line6(k), state.sectorIndex, kWireLength, board::kCentreX, board::kCentreY);
  }

  // The two bull discs cover the inner ends of the wires.
  for (const Disc& disc : {Disc{5, 12, kSingle}, Disc{6, 6, kBull}}) {
    ctl::Shape& shape = LoadElement(Shape1, disc.index);
    shape.fillColor = disc.fill;
    shape.fillStyle = FillStyle::Solid;
    BringToFront(shape);
    PlaceDisc(shape, disc);
    shape.visible = true;
  }
}

void Form1::PlaceNumbers() {
  for (state.sectorIndex = 1; state.sectorIndex <= 20; state.sectorIndex += 1) {
    const int i = static_cast<int>(state.sectorIndex);
    ctl::Label& number = LoadElement(lblSiffra, i);
    number.foreColor = lblSiffra(0).foreColor;
    state.boardNumbers.at(static_cast<std::size_t>(i)) =
        ctl::CaptionNumber(kNumberText.substr(static_cast<std::size_t>((i - 1) * 3), 2));
    number.caption = ctl::NumberCaption(state.boardNumbers.at(static_cast<std::size_t>(i)));
    number.visible = true;
    // The template's size is read anew for each label, so each number is centred on its point.
    const double t = (i - 1) * 18;
    number.place.left =
        static_cast<float>((board::kCentreX + kNumberDistance * std::cos(board::Radians(t))) -
                           lblSiffra(0).place.width / 2.0);
    number.place.top =
        static_cast<float>((board::kCentreY - kNumberDistance * std::sin(board::Radians(t))) -
                           lblSiffra(0).place.height / 2.0);
  }
}

void Form1::LineAngle(ctl::Line& obj, double Angle, double dist, double X, double Y) {
  state.endX = static_cast<float>(X + dist * std::cos(board::Radians(Angle)));
  state.endY = static_cast<float>(Y - dist * std::sin(board::Radians(Angle)));
  obj.x1 = static_cast<float>(X);
  obj.y1 = static_cast<float>(Y);
  obj.x2 = state.endX;
  obj.y2 = state.endY;
}

}  // namespace krokvall
