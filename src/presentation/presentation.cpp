/*
 * Answers a front end's questions about input and layout by plain calculation, drawing nothing
 * itself. Only ClickReader remembers anything between calls; the free functions depend on their
 * arguments alone.
 */
#include "presentation/presentation.h"

#include <cmath>

namespace krokvall::presentation {

Click ClickReader::Press(PointerButton button, int clickCount) {
  if (button != PointerButton::Left) {
    return Click::None;
  }
  if (clickCount == kDoubleClickCount) {
    held_ = Held::DoubleClick;
    return Click::DoubleClick;
  }
  held_ = Held::Press;
  return Click::None;
}

Click ClickReader::Release(PointerButton button) {
  if (button != PointerButton::Left) {
    return Click::None;
  }
  // Read before the reset below, so a second release without a new press gives None.
  const bool click = held_ == Held::Press;
  held_ = Held::Nothing;
  return click ? Click::Click : Click::None;
}

KeyboardFocus FocusAfterKey(FocusKey key, KeyboardFocus focus) {
  const bool leaves = key == FocusKey::Escape || key == FocusKey::Tab;
  return focus == KeyboardFocus::SpeedBar && leaves ? KeyboardFocus::GameArea : focus;
}

GroupBoxEdges GroupBoxEdgesOf(const GroupBoxMeasures& box) {
  // The indent and the padding in the front end's pixels, whole ones.
  const auto scaled = [&](int pixels) {
    return static_cast<float>(std::lround(pixels * box.scale));
  };
  // Integer division keeps the line on a whole pixel: a lineHeight of 13 gives 6.
  const auto half = static_cast<float>(box.lineHeight / 2);
  // One pixel less each way leaves room for the light rectangle's offset: at width 100, dark spans
  // 0 to 99 and light 1 to 100.
  const float lineWidth = box.width - 1;
  const float lineHeight = box.height - half - 1;
  GroupBoxEdges edges;
  edges.dark = {0, half, lineWidth, lineHeight};
  edges.light = {1, half + 1, lineWidth, lineHeight};
  const float indent = scaled(kCaptionIndent);
  const float gap = box.captionAdvance > 0 ? box.captionAdvance + 2 * scaled(kCaptionPadding) : 0;
  edges.captionGap = {indent, 0, gap, static_cast<float>(box.lineHeight)};
  edges.captionLeft = indent + scaled(kCaptionPadding);
  return edges;
}

std::vector<std::string> MessageLines(std::string_view text) {
  std::vector<std::string> lines;
  for (;;) {
    const std::size_t end = text.find(kLineBreak);
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) {
      return lines;
    }
    // A break at the very end leaves an empty view, which the next pass adds as the last line.
    text.remove_prefix(end + 1);
  }
}

std::size_t AnnouncementsToDrop(std::size_t kept) {
  // The comparison keeps the unsigned subtraction from wrapping below the limit; 17 kept gives 1.
  return kept > kKeptAnnouncements ? kept - kKeptAnnouncements : 0;
}

}  // namespace krokvall::presentation
