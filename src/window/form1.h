#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "running/outcome.h"
#include "state/game_state.h"
#include "window/changes.h"
#include "window/drawn.h"
#include "window/form1_controls.h"
#include "window/keys.h"

// The game's one window, Form1. Its methods are written in chapters, one file each:
//   form1.cpp            the controls as the window starts, and the drawing order
//   form1_board.cpp      the load event: the board built from its templates
//   form1_crosshair.cpp  the tick and the aiming lines steered by the mouse
//   form1_aim.cpp        what the aim point is worth, worked out at the end of every tick
//   form1_rules.cpp      starting a game, and throwing a dart by its rules
//   form1_menus.cpp      the speed bar, the help panel and quitting
//   form1_mouse.cpp      which pointer input reaches the window's own events
//   form1_keys.cpp       the keys that steer and throw, and which of them reach the window
//   form1_changes.cpp    what changed since a front end last looked
// Its controls are in form1_controls.h; the game's indices and texts in game_texts.h, the client
// area's size in client_area.h, the drawn elements in drawn.h, the keys in keys.h and what
// changed in changes.h.

namespace krokvall {

// The game's one window: its controls, its game state and the handlers of its events. The running
// game (RunningGame) hands each window event of a front end to one handler here, and the front
// end what TakeChanges reports.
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
