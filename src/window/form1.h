#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "controls/control_array.h"
#include "controls/controls.h"
#include "running/outcome.h"
#include "state/game_state.h"

// The game's one window, Form1. Its methods are written in chapters, one file each:
//   form1.cpp            the controls as the window starts, and the drawing order
//   form1_board.cpp      the load event: the board built from its templates
//   form1_crosshair.cpp  the tick and the aiming lines steered by the mouse
//   form1_aim.cpp        what the aim point is worth, worked out at the end of every tick
//   form1_rules.cpp      starting a game, and throwing a dart by its rules
//   form1_menus.cpp      the speed bar, the help panel and quitting
//   form1_mouse.cpp      which pointer input reaches the window's own events
//   form1_keys.cpp       the keys that steer and throw, and which of them reach the window
//   form1_changes.cpp    what changed since the Qt layer last looked

namespace krokvall {

// The read-outs of the side panel: Label(i) lies inside Frame(i). The help panel is
// Frame(kHelpPanel).
inline constexpr int kHelpPanel = 0;
inline constexpr int kPointsLeft = 1;  // "Kvar", in 301 and 501
inline constexpr int kToHit = 2;       // "Träffa", in round the clock
inline constexpr int kStatus = 3;      // "Status", which only ever says kCollectTheDarts
inline constexpr int kThrows = 4;      // "Antal kast"
inline constexpr int kLastScore = 5;   // "Utfall"
inline constexpr int kFirstReadOut = kPointsLeft;
inline constexpr int kLastReadOut = kLastScore;

// What Label(kStatus) says after the last dart of a visit, until the darts are collected.
inline constexpr const char* kCollectTheDarts = "Hämta pilarna";

// A visit is three darts, shown by the markers shpPil(0) .. shpPil(kDartsPerVisit - 1).
inline constexpr int kDartsPerVisit = 3;

// The window's colour, and the background of the help panel and the read-outs.
inline constexpr ctl::Color kWindowColour = ctl::Color::Rgb(160, 192, 160);

// The rules of 301 and 501 tell the player of a broken rule in these boxes.
inline const ctl::MessageBox kStartOnADouble{"Börja med\ren 'dubbel'", "Nä!"};
inline const ctl::MessageBox kFinishOnADouble{"Gå ut\rpå en\r'dubbel'", "Nä!"};

// Every control of the game's window, by the names the game uses. Label(i) lies inside Frame(i)
// and the help texts lblHjälp inside Frame(kHelpPanel); everything else lies directly on the
// window.
// Element 0 of lblSiffra, Shape1 and Line6 is a hidden template for the board.
struct Form1Controls {
  std::string caption;   // the window's title, "Krokvall av Lindeborr"
  ctl::Color backColor;  // the window's background: the board area's colour

  ctl::ControlArray<ctl::Frame> Frame;      // 0: the help panel; 1..5: the side panel's read-outs
  ctl::ControlArray<ctl::Label> Label;      // 1..5: the read-outs' numbers and texts
  ctl::ControlArray<ctl::Label> lblHjälp;   // 0..6: the help panel's lines of text
  ctl::ControlArray<ctl::Label> lblSiffra;  // 1..20: the numbers around the board
  ctl::ControlArray<ctl::Shape>
      Shape1;  // 1..6: the filled discs that make the board's rings and bull
  ctl::ControlArray<ctl::Line> Line6;    // 1..20: the wires between the board's sectors
  ctl::ControlArray<ctl::Shape> shpPil;  // 0..2: the markers of the darts of a visit
  ctl::Line Line1;                       // the horizontal aiming line
  ctl::Line Line2;                       // the vertical aiming line
  ctl::Line Line3;                       // light edge of the side panel
  ctl::Line Line4;                       // dark edge of the side panel, 2 pixels wide
  ctl::ScrollBar HScroll1;               // the speed bar: the timer's interval
  ctl::Timer Timer1;                     // its tick moves the crosshair

  ctl::MenuItem mnuMeny;                     // the first menu's title, "&Meny"
  ctl::ControlArray<ctl::MenuItem> mnuNytt;  // 0..2: round the clock, 301 and 501, by gameMode
  ctl::MenuItem mnuTomt;                     // the separator line above "&Avsluta"
  ctl::MenuItem mnuAvsluta;                  // quits
  ctl::MenuItem mnuInställningar;            // the second menu's title, "&Inställningar"
  ctl::MenuItem mnuNivå;                     // shows or hides the speed bar, checked while shown
  ctl::MenuItem mnuHelp;                     // the third menu's title, "&Hjälp"
  ctl::MenuItem mnuHur;                      // shows or hides the help panel, checked while shown

  // Ends of the drawing order of the elements drawn directly on the window.
  std::int64_t frontZ = 0;
  std::int64_t backZ = 0;

  friend bool operator==(const Form1Controls&, const Form1Controls&) = default;
};

// The window's controls in their state before any code runs.
Form1Controls InitialControls();

inline constexpr int kClientWidth = 433;   // pixels
inline constexpr int kClientHeight = 307;  // pixels, below the menu bar

// The aiming lines bounce between 0 and this, in client pixels: the aim point stays in
// 0..kAimLimit on both axes.
inline constexpr int kAimLimit = 305;

// What assistive technology calls the client area, the game area that takes the keyboard, and
// how it tells of the area's keys.
inline constexpr const char* kGameAreaName = "Darttavlan";
inline constexpr const char* kGameAreaDescription =
    "Piltangenterna styr siktlinjerna, mellanslag kastar en pil.";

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

// The keys the game answers. A front end passes every other key as Other, and so a key held
// with Alt, Ctrl or a system key, which belongs to the menus and the desktop.
enum class Key { Left, Right, Up, Down, Space, Other };

// Who has the keyboard when a key goes down. The game area's keys are the game's; an open menu
// and an open message box keep every key, and the focused speed bar keeps the arrow keys.
enum class KeyboardFocus { GameArea, SpeedBar, Menu, MessageBox };

// A key that went down. A key held down comes again and again with autoRepeat set.
struct KeyPress {
  Key key = Key::Other;
  bool autoRepeat = false;
  KeyboardFocus focus = KeyboardFocus::GameArea;
};

// What the events since the last TakeChanges changed, for the Qt layer to show.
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

// The game's one window: its controls, its game state and the handlers of its events. A front
// end forwards each window event to one handler here, then shows what TakeChanges reports.
class Form1 : public Form1Controls {
 public:
  // Is told of each message box the game shows, and returns at once: the handler that asked for
  // the box runs on to its end, and the box opens after it. Until it has been answered no input
  // reaches the window, while the timer goes on ticking. RunningGame is that host for every
  // front end.
  using MessageBoxHost = std::function<void(const ctl::MessageBox&)>;

  explicit Form1(MessageBoxHost showMessage = {});

  // The game variables, which only the window's own events change.
  const GameState& State() const { return state; }

  // Window events, one call each. Coordinates are client-area pixels.
  void FormLoad();
  void FormClick();
  void FormDblClick();
  void FormMouseMove(float x, float y);
  void FormKeyDown(Key key, bool autoRepeat);
  void FormUnload();  // the close button, or "&Avsluta"
  void Timer1Tick();
  void HScroll1Change();
  void MnuNyttClick(int index);
  void MnuNivåClick();
  void MnuHurClick();
  void MnuAvslutaClick();

  // Pointer input anywhere, routed as the window routes it: over a shown frame, a shown label or
  // the shown scroll bar that control keeps the input, and outside the client area nobody gets it;
  // elsewhere the window's own event runs.
  bool WindowTakesMouseAt(float x, float y) const;
  void PointerMove(float x, float y);
  void PointerClick(float x, float y);
  void PointerDoubleClick(float x, float y);
  // A key that went down, routed by who has the keyboard; the window's own key event runs for the
  // keys that reach it. Returns whether the game took the key, which then does nothing else.
  bool KeyDown(const KeyPress& press);
  // The user moved the scroll bar to `value`; its change event runs if the value changed.
  void ScrollBarMoved(int value);

  bool IsClosed() const { return closed_; }

  // What the side panel shows of the last throw, as a screen reader says it: "Utfall" and its
  // number first, as the news of the throw, then "Kvar" or "Träffa" and its number, then "Hämta
  // pilarna" while that is shown; each shown frame's caption before its text, and a hidden frame
  // or an empty read-out left out ("Utfall 40, Kvar 261"; "Kvar 301" for a dart refused after
  // the darts were collected, when "Utfall" shows nothing).
  std::string ThrowOutcome() const;

  // The speed bar as assistive technology names it, after the menu item that shows it
  // ("SpelNivå"), and its value in words: the milliseconds each aiming line takes per pixel
  // ("25 millisekunder per pixel"), so that a larger number is plainly the slower.
  std::string SpeedBarName() const;
  std::string SpeedBarValueText() const;

  // The drawn elements from back to front, visible or not. The order is kept from one call to
  // the next while no element is added and the elements keep their places relative to each
  // other, as over the ticks of a game, and sorted afresh (SortDrawingOrder) otherwise. The
  // reference holds until the next call.
  const std::vector<Drawn>& DrawingOrder() const;
  // The drawing order sorted afresh from the elements' zOrder; elements of equal zOrder in the
  // order of their names and indices.
  std::vector<Drawn> SortDrawingOrder() const;

  // What the window's events came to since the previous call, as the rules recorded it: one
  // outcome for each dart thrown, collection and hidden "Status", in order. RunningGame returns
  // them from the event that ran them; those not taken by the next TakeChanges are let go.
  Outcomes TakeOutcomes();

  // Reports what changed since the previous call, and starts afresh.
  Changes TakeChanges();
  // The same report when nothing but ticks (Timer1Tick) ran since the previous call, found by
  // comparing only what a tick changes: the aiming lines and the front of the drawing order.
  // After any other event it would miss changes; call TakeChanges then.
  Changes TakeTickChanges();

 private:
  // The tests' one way to the window's inside (tests/form1_test_access.h).
  friend class Form1TestAccess;

  GameState state;

  // The second half of every tick: distance and ring code, then AimAngle and ScoreAim.
  void EvaluateAim();

  // Sets the line to start at (X, Y) and end at distance `dist` from there in the direction
  // `Angle` (degrees, counter-clockwise from the right).
  void LineAngle(ctl::Line& obj, double Angle, double dist, double X, double Y);

  void SetupBoard();
  void PlaceNumbers();
  void MoveAimingLine(ctl::Line& line, float& end1, float& end2, double& step);
  void AimAngle();
  void ScoreAim();
  void ThrowDart();
  void MsgBox(const std::string& prompt, const std::string& title);
  double PointsLeft() const;  // the number that Label(kPointsLeft) shows
  // A dart was thrown, and the panel now shows what it came to; `box` is the box it brings up.
  void NoteThrow(OutcomeKind kind, std::optional<ctl::MessageBox> box = std::nullopt);

  template <typename Control>
  Control& LoadElement(ctl::ControlArray<Control>& array, int index);
  template <typename Control>
  void BringToFront(Control& control);
  template <typename Control>
  void SendToBack(Control& control);

  // The drawing order of the last DrawingOrder call. A copy of the window starts without one, as
  // its elements lie elsewhere.
  struct KeptOrder {
    KeptOrder() = default;
    KeptOrder(const KeptOrder&) {}
    KeptOrder& operator=(const KeptOrder&) {
      order.clear();
      return *this;
    }
    std::vector<Drawn> order;
  };
  std::size_t DrawnCount() const;

  MessageBoxHost showMessage_;
  mutable KeptOrder keptOrder_;
  bool closed_ = false;
  bool closeReported_ = false;  // the close has been reported
  Form1Controls reported_;      // the controls as the last TakeChanges reported them
  Outcomes outcomes_;           // of the events since the last TakeOutcomes
  // The latest tick's aim point scores 0 by the bust rule only: it would have taken the points
  // left below 0.
  bool aimBusts_ = false;
};

}  // namespace krokvall
