#pragma once

#include <vector>

#include "controls/controls.h"

namespace krokvall {

// What the events since the last TakeChanges changed, for a front end to show.
struct Changes {
  std::vector<ctl::Rect> dirtyAreas;  // where drawn elements appeared, moved or went
  // The same for the elements that invert what lies beneath them: exactly the pixels they invert
  // (InvertedArea), with no edge of antialiasing around them.
  std::vector<ctl::Rect> invertedAreas;
  // A normally drawn element or the window's colour changed: a front end's cache of the board
  // (the drawn elements below BoardEnd) is stale.
  bool boardCacheStale = false;
  std::vector<int> frames;      // Frame indices
  std::vector<int> labels;      // Label indices
  std::vector<int> helpLabels;  // lblHjälp indices
  // The window's caption or background colour.
  bool captionOrBackColorChanged = false;
  bool scrollBarChanged = false;
  bool timerChanged = false;
  bool menusChanged = false;
  bool closed = false;  // the window closed: reported once, by the first TakeChanges after it

  bool Empty() const;
  // Nothing changed but where drawn elements are, if anywhere: the dirty areas alone.
  bool OnlyDrawnElementsMoved() const;
  friend bool operator==(const Changes&, const Changes&) = default;
};

}  // namespace krokvall
