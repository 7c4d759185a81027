#pragma once

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "controls/controls.h"

// The elements drawn directly on the window, and what a front end needs to know of them to paint
// them: where they may paint, whether and how they are drawn, and where the board ends in their
// drawing order. Defined with the changes that a front end shows (form1_changes.cpp).

namespace krokvall {

// An element drawn directly on the window, in the drawing order.
using Drawn = std::variant<const ctl::Label*, const ctl::Shape*, const ctl::Line*>;

// The area that a drawn element may cover, in client pixels.
ctl::Rect Bounds(const Drawn& element);

bool IsShown(const Drawn& element);

// Labels always draw normally.
ctl::DrawMode DrawModeOf(const Drawn& element);

// The client pixels whose colours an inverted element inverts, shown or not: the square in which
// a shape inverts its circle, or the pixels of a straight line, which at width w are the w rows or
// columns that start at its coordinates. Nothing for an element drawn normally, nor for a slanted
// line, whose pixels no rectangle holds.
std::optional<ctl::Rect> InvertedArea(const Drawn& element);

// The circle that a shape draws, inscribed in its place: its square.
ctl::Rect CircleSquare(const ctl::Shape& shape);

// How many of the drawn elements, from the back, lie below every shown inverted one that reaches
// into the client area: the board, which a front end may cache while the aiming lines and dart
// markers are painted over it. An element wholly outside the client area, as the aiming lines
// are before the first tick, paints nothing and so bounds nothing.
std::size_t BoardEnd(const std::vector<Drawn>& order);

// How many of the first `end` drawn elements are shown. Hidden elements paint nothing, so a hidden
// dart marker brought to the front (as every throw does) leaves a cached board as it is; any other
// change to the shown board elements is reported by TakeChanges.
std::size_t ShownCount(const std::vector<Drawn>& order, std::size_t end);

}  // namespace krokvall
