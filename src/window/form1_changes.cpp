// What the Qt layer shows: the area each drawn element covers, the drawing order, and what
// changed since the last look, found by comparing the controls with the ones shown then.

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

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

// Labels always draw normally.
template <typename Control>
bool DrawsNormally(const Control& control) {
  if constexpr (std::is_same_v<Control, ctl::Label>) {
    return true;
  } else {
    return control.drawMode == DrawMode::Normal;
  }
}

// A shown element that changed dirties where it was and where it is; one drawn normally also
// changes the board beneath the inverted ones.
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
  if (seen && (DrawsNormally(before) || DrawsNormally(now))) {
    changes.boardChanged = true;
  }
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
