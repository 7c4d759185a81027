#pragma once

// How the window is shown and how a person's input reads, the same for every front end: which
// pointer button throws and when a press and a release make a click or a double click, which key
// takes the keyboard out of the speed bar, where a group box's lines and its caption's gap lie,
// the lines of a message box's text, and how many announcements a screen reader may still be
// reading. A front end passes in what only it knows (the system's count of quick presses, its
// fonts' measures, its layout scale) and does what the answer says.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "controls/controls.h"
#include "window/keys.h"

namespace krokvall::presentation {

// --- The pointer's buttons ------------------------------------------------------------------

// A button of the pointer, as the system names it after any swapping for a left hand.
enum class PointerButton { Left, Middle, Right, Other };

// What a press or a release of a button is to the window: nothing, its click or its double click,
// which lands where that press or release is.
enum class Click { None, Click, DoubleClick };

// The system's count of a press that follows no other quickly.
inline constexpr int kPressOnItsOwn = 1;
// A press that the system counts as the second of two quick presses (by its own double-click
// interval and distance, which only the front end knows) is this one of its run.
inline constexpr int kDoubleClickCount = 2;

// Turns the presses and releases of the pointer's buttons into the window's clicks and double
// clicks. Only the left button throws. A click is a left press and its release, wherever the
// release is (the window's own routing then decides whether the place takes it); a double click
// is the press that the system counts as the second of a double click, at once, and its release
// is no click. So a double click is a click (at the first release) and a double click (at the
// second press), as the window's events come. A third quick press starts a click of its own. A
// release with no press of the window's before it (the press went to a menu, a group box or
// another window) is nothing.
class ClickReader {
 public:
  // The button went down; `clickCount` is the system's count of quick presses it ends, 1 for a
  // press on its own (kPressOnItsOwn) and kDoubleClickCount for the second of a double click.
  Click Press(PointerButton button, int clickCount);
  Click Release(PointerButton button);

 private:
  enum class Held { Nothing, Press, DoubleClick };
  Held held_ = Held::Nothing;
};

// --- The keyboard's place --------------------------------------------------------------------

// The keys that may move the keyboard between the game's parts, before the game's own keys.
enum class FocusKey { Escape, Tab, Other };

// Where the keyboard is after `key` went down while `focus` had it: Escape and Tab give the arrow
// keys that the speed bar keeps back to the game area; every other key leaves it where it is.
KeyboardFocus FocusAfterKey(FocusKey key, KeyboardFocus focus);

// --- A group box's edges ---------------------------------------------------------------------

// The pixels from a group box's left edge to its caption's gap, and either side of the caption
// inside the gap, in the client area's pixels.
inline constexpr int kCaptionIndent = 6;
inline constexpr int kCaptionPadding = 2;

// What a front end knows of a group box as it lays it out, in its own pixels: the box's size, the
// height of a line of the caption's font (its ascent and descent, each rounded to whole pixels),
// the caption's advance in that font, and its pixels per pixel of the client area.
struct GroupBoxMeasures {
  float width = 0;
  float height = 0;
  int lineHeight = 0;
  float captionAdvance = 0;
  double scale = 1;
};

// Where a group box's edges lie, in the box's own pixels. Each line is one pixel wide, round the
// inside of its rectangle: the dark line from half a caption line down, the light one a pixel
// right of and below it, drawn after it, which etches the box into its background. The caption's
// gap interrupts both along the top, filled with the box's background, the caption
// centred in it; an empty caption leaves no gap (its width is 0).
struct GroupBoxEdges {
  ctl::Rect dark;
  ctl::Rect light;
  ctl::Rect captionGap;
  float captionLeft = 0;  // where the caption's text begins
};

GroupBoxEdges GroupBoxEdgesOf(const GroupBoxMeasures& box);

// --- A message box's text ----------------------------------------------------------------------

// The game's lines of a text end in a lone carriage return, with no line feed.
inline constexpr char kLineBreak = '\r';

// The lines of a message box's text, each as the box shows it on a line of its own, however long
// (a front end may still wrap a line too wide for its screen). A text with no line break is one
// line, an empty text one empty line, and a break at the end leaves an empty last line.
std::vector<std::string> MessageLines(std::string_view text);

// --- Announcements -----------------------------------------------------------------------------

// The announcements of throws that a front end keeps for a screen reader, the latest last. An
// announcement that goes is not read again, but one must stay until the system has told the
// screen reader of it, which a busy system may do many frames, and throws, later. Counted in
// announcements, not time, the list stays as short on a slow machine as on a fast one.
inline constexpr std::size_t kKeptAnnouncements = 16;

// How many of the oldest announcements go once `kept` are held, the newest among them.
std::size_t AnnouncementsToDrop(std::size_t kept);

}  // namespace krokvall::presentation
