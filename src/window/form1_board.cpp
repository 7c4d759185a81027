// The load event: the colours of the window and the side panel, and the dartboard built from its
// templates: twenty numbers, six discs and twenty sector wires.

#include <cmath>
#include <string_view>

#include "board/geometry.h"
#include "controls/captions.h"
#include "window/form1.h"
#include "window/game_texts.h"

namespace krokvall {

using ctl::Color;
using ctl::FillStyle;

namespace {

// The board number of each sector in sector order, sector 1 at 0 degrees: two digits a sector.
constexpr std::string_view kNumberText =
    "06 13 04 18 01 20 05 12 09 14 11 08 16 07 19 03 17 02 15 10";
constexpr std::size_t kNumberDigits = 2;
constexpr std::size_t kNumberStride = 3;  // the digits and a blank

constexpr double kNumberDistance = 138;  // from the centre to the middle of a number

enum class Stacking { ToBack, ToFront };

struct Disc {
  int index;  // of Shape1
  double radius;
  Color fill;
  Stacking stacking = Stacking::ToFront;
};

constexpr Color kSingle = Color::Rgb(224, 208, 192);
constexpr Color kRing = Color::Rgb(192, 176, 160);
constexpr Color kBull = Color::Rgb(240, 176, 176);

// The double ring and the single field go behind everything, the triple ring and the inner single
// field in front of the numbers.
constexpr Disc kRings[] = {
    {1, board::kDoubleInner, kSingle, Stacking::ToBack},
    {2, board::kEdge, kRing, Stacking::ToBack},
    {3, board::kTripleOuter, kRing},
    {4, board::kTripleInner, kSingle},
};
// The two bull discs cover the inner ends of the wires.
constexpr Disc kBulls[] = {{5, board::kOuterBullRadius, kSingle}, {6, board::kBullRadius, kBull}};

void PlaceDisc(ctl::Shape& shape, const Disc& disc) {
  const auto corner = static_cast<float>(board::kCentreX - disc.radius);
  const auto size = static_cast<float>(2 * disc.radius);
  shape.place = {corner, corner, size, size};
}

}  // namespace

void Form1::FormLoad() {
  SetupBoard();
}

// The three loops of the set-up count with state.sectorIndex, the aim point's sector, rather than
// with counters of their own; that is intended. They leave it at 369, which stands until the aim
// point first lies in a sector.
void Form1::SetupBoard() {
  backColor = kWindowColour;
  for (state.sectorIndex = kFirstReadOut; state.sectorIndex <= kLastReadOut;
       state.sectorIndex += 1) {
    const int i = static_cast<int>(state.sectorIndex);
    Frame(i).backColor = backColor;
    Frame(i).foreColor = lblSiffra(0).foreColor;
    Label(i).foreColor = lblSiffra(0).foreColor;
  }

  PlaceNumbers();

  for (const Disc& disc : kRings) {
    ctl::Shape& shape = LoadElement(Shape1, disc.index);
    if (disc.stacking == Stacking::ToBack) {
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
  for (state.sectorIndex = board::kSectorDegrees / 2; state.sectorIndex <= board::kFullTurn;
       state.sectorIndex += board::kSectorDegrees) {
    state.wireCount += 1;
    const int k = static_cast<int>(state.wireCount);
    LoadElement(Line6, k);
    Line6(k).visible = true;
    BringToFront(Line6(k));
    LineAngle(Line6(k), state.sectorIndex, board::kEdge, board::kCentreX, board::kCentreY);
  }

  for (const Disc& disc : kBulls) {
    ctl::Shape& shape = LoadElement(Shape1, disc.index);
    shape.fillColor = disc.fill;
    shape.fillStyle = FillStyle::Solid;
    BringToFront(shape);
    PlaceDisc(shape, disc);
    shape.visible = true;
  }
}

void Form1::PlaceNumbers() {
  for (state.sectorIndex = 1; state.sectorIndex <= board::kSectors; state.sectorIndex += 1) {
    const int i = static_cast<int>(state.sectorIndex);
    const auto sector = static_cast<std::size_t>(i);
    ctl::Label& number = LoadElement(lblSiffra, i);
    number.foreColor = lblSiffra(0).foreColor;
    state.boardNumbers.at(sector) =
        ctl::CaptionNumber(kNumberText.substr((sector - 1) * kNumberStride, kNumberDigits));
    number.caption = ctl::NumberCaption(state.boardNumbers.at(sector));
    number.visible = true;
    // The template's size is read anew for each label, so each number is centred on its point.
    const double t = (i - 1) * board::kSectorDegrees;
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
