// What a front end shows: the area each drawn element covers, the drawing order, and what
// changed since the last look, found by comparing the controls with the ones reported then.

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

#include "window/client_area.h"
#include "window/form1.h"

namespace krokvall {

using ctl::DrawMode;
using ctl::Rect;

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

bool IsShown(const Drawn& element) {
  return std::visit([](const auto* control) { return control->visible; }, element);
}

DrawMode DrawModeOf(const Drawn& element) {
  return std::visit(
      [](const auto* control) {
        if constexpr (requires { control->drawMode; }) {
          return control->drawMode;
        } else {
          return DrawMode::Normal;
        }
      },
      element);
}

Rect CircleSquare(const ctl::Shape& shape) {
  const float d = std::min(shape.place.width, shape.place.height);
  return {shape.place.left + (shape.place.width - d) / 2,
          shape.place.top + (shape.place.height - d) / 2, d, d};
}

std::optional<Rect> InvertedArea(const Drawn& element) {
  if (DrawModeOf(element) != DrawMode::Invert) {
    return std::nullopt;
  }
  if (const auto* shape = std::get_if<const ctl::Shape*>(&element)) {
    return CircleSquare(**shape);
  }
  const ctl::Line& line = *std::get<const ctl::Line*>(element);
  const auto width = static_cast<float>(line.borderWidth);
  const float left = std::min(line.x1, line.x2);
  const float top = std::min(line.y1, line.y2);
  if (line.y1 == line.y2) {
    return Rect{left, top, std::abs(line.x2 - line.x1), width};
  }
  if (line.x1 == line.x2) {
    return Rect{left, top, width, std::abs(line.y2 - line.y1)};
  }
  return std::nullopt;
}

std::size_t BoardEnd(const std::vector<Drawn>& order) {
  const auto shownInverted = [](const Drawn& element) {
    const bool inverted = IsShown(element) && DrawModeOf(element) == DrawMode::Invert;
    const Rect r = Bounds(element);
    return inverted && r.left < kClientWidth && r.top < kClientHeight && r.left + r.width > 0 &&
           r.top + r.height > 0;
  };
  return static_cast<std::size_t>(std::find_if(order.begin(), order.end(), shownInverted) -
                                  order.begin());
}

std::size_t ShownCount(const std::vector<Drawn>& order, std::size_t end) {
  std::size_t shown = 0;
  for (std::size_t i = 0; i < end; ++i) {
    shown += IsShown(order[i]) ? 1u : 0u;
  }
  return shown;
}

namespace {

std::int64_t ZOrderOf(const Drawn& element) {
  return std::visit([](const auto* control) { return control->zOrder; }, element);
}

}  // namespace

std::size_t Form1::DrawnCount() const {
  constexpr std::size_t kLines = 4;  // Line1 .. Line4
  return lblSiffra.Count() + Shape1.Count() + Line6.Count() + shpPil.Count() + kLines;
}

// A kept order whose elements are all still there, with zOrder rising strictly from back to front,
// is the order a fresh sort gives: a tick brings Line1 and then Line2 to the front, where they
// already are.
const std::vector<Drawn>& Form1::DrawingOrder() const {
  std::vector<Drawn>& kept = keptOrder_.order;
  bool rising = kept.size() == DrawnCount();
  for (std::size_t i = 1; rising && i < kept.size(); ++i) {
    rising = ZOrderOf(kept[i - 1]) < ZOrderOf(kept[i]);
  }
  if (!rising) {
    kept = SortDrawingOrder();
  }
  return kept;
}

std::vector<Drawn> Form1::SortDrawingOrder() const {
  const std::array<const ctl::Line*, 4> lines{&Line1, &Line2, &Line3, &Line4};
  std::vector<std::pair<std::int64_t, Drawn>> order;
  const auto slots = [](const auto& array) {
    return static_cast<std::size_t>(array.UpperBound() + 1);
  };
  order.reserve(slots(lblSiffra) + slots(Shape1) + slots(Line6) + slots(shpPil) + lines.size());
  const auto add = [&](const auto& control) { order.emplace_back(control.zOrder, &control); };
  lblSiffra.ForEach([&](int, const auto& label) { add(label); });
  Shape1.ForEach([&](int, const auto& shape) { add(shape); });
  Line6.ForEach([&](int, const auto& line) { add(line); });
  shpPil.ForEach([&](int, const auto& shape) { add(shape); });
  for (const ctl::Line* line : lines) {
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
  return dirtyAreas.empty() && invertedAreas.empty() && OnlyDrawnElementsMoved();
}

bool Changes::OnlyDrawnElementsMoved() const {
  return !boardCacheStale && !captionOrBackColorChanged && frames.empty() && labels.empty() &&
         helpLabels.empty() && !scrollBarChanged && !timerChanged && !menusChanged && !closed;
}

namespace {

template <typename Control>
bool DrawsNormally(const Control& control) {
  return DrawModeOf(&control) == DrawMode::Normal;
}

// Where an element paints: the pixels it inverts, if it inverts, which for a straight aiming line
// are its own row or column; otherwise all the area it may cover.
void AddPaintedArea(const Drawn& element, Changes& changes) {
  if (const std::optional<Rect> inverted = InvertedArea(element)) {
    changes.invertedAreas.push_back(*inverted);
  } else {
    changes.dirtyAreas.push_back(Bounds(element));
  }
}

// A shown element that changed dirties where it was and where it is; one drawn normally also
// changes the board beneath the inverted ones. The copy reported is brought up to date.
template <typename Control>
void CompareDrawn(Control& reported, const Control& now, Changes& changes) {
  if (reported == now) {
    return;
  }
  if (reported.visible) {
    AddPaintedArea(&reported, changes);
  }
  if (now.visible) {
    AddPaintedArea(&now, changes);
  }
  const bool seen = reported.visible || now.visible;
  if (seen && (DrawsNormally(reported) || DrawsNormally(now))) {
    changes.boardCacheStale = true;
  }
  reported = now;
}

template <typename Control>
void CompareDrawnArrays(ctl::ControlArray<Control>& reported, const ctl::ControlArray<Control>& now,
                        Changes& changes) {
  if (reported == now) {
    return;
  }
  // Elements are only ever added to an array, never removed.
  now.ForEach([&](int index, const Control& control) {
    if (reported.Contains(index)) {
      CompareDrawn(reported(index), control, changes);
    } else if (control.visible) {
      AddPaintedArea(&control, changes);
      changes.boardCacheStale = true;
    }
  });
  reported = now;
}

template <typename Control>
std::vector<int> ChangedIndices(ctl::ControlArray<Control>& reported,
                                const ctl::ControlArray<Control>& now) {
  std::vector<int> changed;
  if (reported == now) {
    return changed;
  }
  now.ForEach([&](int index, const Control& control) {
    if (!reported.Contains(index) || !(reported(index) == control)) {
      changed.push_back(index);
    }
  });
  reported = now;
  return changed;
}

// Whether `now` differs from the copy reported, which is then brought up to date.
template <typename Control>
bool Changed(Control& reported, const Control& now) {
  if (reported == now) {
    return false;
  }
  reported = now;
  return true;
}

}  // namespace

// Compares every control with the copy reported at the previous call and copies only those that
// changed: a tick moves two lines, and copying the whole window's controls on every frame (their
// captions included) would cost more than the tick itself.
Changes Form1::TakeChanges() {
  Changes changes;
  Form1Controls& reported = reported_;
  if (reported.caption != caption || reported.backColor != backColor) {
    changes.captionOrBackColorChanged = true;
    changes.boardCacheStale = true;
    changes.dirtyAreas.push_back({0, 0, kClientWidth, kClientHeight});
    reported.caption = caption;
    reported.backColor = backColor;
  }
  CompareDrawnArrays(reported.lblSiffra, lblSiffra, changes);
  CompareDrawnArrays(reported.Shape1, Shape1, changes);
  CompareDrawnArrays(reported.Line6, Line6, changes);
  CompareDrawnArrays(reported.shpPil, shpPil, changes);
  CompareDrawn(reported.Line1, Line1, changes);
  CompareDrawn(reported.Line2, Line2, changes);
  CompareDrawn(reported.Line3, Line3, changes);
  CompareDrawn(reported.Line4, Line4, changes);
  changes.frames = ChangedIndices(reported.Frame, Frame);
  changes.labels = ChangedIndices(reported.Label, Label);
  changes.helpLabels = ChangedIndices(reported.lblHjälp, lblHjälp);
  changes.scrollBarChanged = Changed(reported.HScroll1, HScroll1);
  changes.timerChanged = Changed(reported.Timer1, Timer1);
  // Each menu control is compared, and brought up to date, on its own.
  bool menusChanged = Changed(reported.mnuMeny, mnuMeny);
  menusChanged = Changed(reported.mnuNytt, mnuNytt) || menusChanged;
  menusChanged = Changed(reported.mnuTomt, mnuTomt) || menusChanged;
  menusChanged = Changed(reported.mnuAvsluta, mnuAvsluta) || menusChanged;
  menusChanged = Changed(reported.mnuInställningar, mnuInställningar) || menusChanged;
  menusChanged = Changed(reported.mnuNivå, mnuNivå) || menusChanged;
  menusChanged = Changed(reported.mnuHelp, mnuHelp) || menusChanged;
  menusChanged = Changed(reported.mnuHur, mnuHur) || menusChanged;
  changes.menusChanged = menusChanged;
  reported.frontZ = frontZ;
  reported.backZ = backZ;
  changes.closed = closed_ && !closeReported_;
  closeReported_ = closed_;
  // Outcomes nobody took go with the report: a window run without RunningGame keeps none.
  outcomes_.clear();
  return changes;
}

// A tick moves Line1 and Line2, shows them and brings them to the front; everything else is as
// the previous call left it, so comparing these two finds every change, and the copy reported ends
// up equal to the controls as after TakeChanges.
Changes Form1::TakeTickChanges() {
  Changes changes;
  CompareDrawn(reported_.Line1, Line1, changes);
  CompareDrawn(reported_.Line2, Line2, changes);
  reported_.frontZ = frontZ;
  return changes;
}

}  // namespace krokvall
