#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/controls.h"
#include "controls/tick_schedule.h"
#include "running/outcome.h"
#include "running/scene.h"
#include "state/game_state.h"
#include "window/changes.h"
#include "window/drawn.h"
#include "window/form1.h"
#include "window/keys.h"
#include "window/menu_bar.h"

namespace krokvall {

class Form1TestAccess;

// The display's refresh rate that a front end assumes when its screen reports none, in Hz.
inline constexpr double kDefaultDisplayRate = 60;

// Whether a front end's cached board (the drawn elements below BoardEnd) still shows what the
// board shows: not after Changes::boardCacheStale, nor once the number of shown elements in it
// changed, as when a hidden dart marker is shown again below the aiming lines.
class BoardCache {
 public:
  void Invalidate() { valid_ = false; }
  bool Stale(const std::vector<Drawn>& order, std::size_t boardEnd) const {
    return !valid_ || ShownCount(order, boardEnd) != shown_;
  }
  // The cache was drawn afresh from this drawing order.
  void Refreshed(const std::vector<Drawn>& order, std::size_t boardEnd) {
    valid_ = true;
    shown_ = ShownCount(order, boardEnd);
  }

 private:
  bool valid_ = false;
  std::size_t shown_ = 0;
};

// What a front end's client area shows: the elements drawn directly on the window, from back to
// front, over the board area's colour, by their parts in the game. A view of a window, which holds
// while the window lives: the running game's (RunningGame::ClientArea), or a benchmark's bare
// window.
class ClientAreaView {
 public:
  explicit ClientAreaView(const Form1& form) : form_(&form) {}

  // Form1::DrawingOrder: the reference holds until the next call.
  const std::vector<Drawn>& DrawingOrder() const { return form_->DrawingOrder(); }
  ctl::Color BoardColour() const { return form_->backColor; }
  // The numbers around the board, and the wires between its sectors; element 0 of each is a
  // hidden template.
  const ctl::ControlArray<ctl::Label>& BoardNumbers() const { return form_->lblSiffra; }
  const ctl::ControlArray<ctl::Line>& SectorWires() const { return form_->Line6; }
  // The crosshair: the horizontal aiming line, whose y is the aim point's, and the vertical one,
  // whose x is.
  const ctl::Line& HorizontalAimingLine() const { return form_->Line1; }
  const ctl::Line& VerticalAimingLine() const { return form_->Line2; }
  // The markers of the darts of a visit, 0 .. kDartsPerVisit - 1.
  const ctl::ControlArray<ctl::Shape>& DartMarkers() const { return form_->shpPil; }

 private:
  const Form1* form_;
};

// The game's window running on a clock, as every front end runs it: Timer1 realised by a tick
// schedule, each window event after the ticks that fell due before it, and the message boxes the
// game asks for held in a queue.
//
// Times are read by the front end from one steady clock and passed in; the game reads no clock.
// A front end runs the game by its window events (Load, PointerClick, KeyDown, ...), and Step, for
// each display frame, and shows what Step returns; it sees the game by the parts it shows
// (Caption, ReadOuts, SpeedBar, ClientArea, ...), never by the window's own names.
//
// Message boxes: the game's MsgBox only queues its box, and the handler that asked for it runs
// to its end before anything else happens. The front end then shows the oldest box it has not
// shown yet (TakeMessageToShow) and reports its answer (MessageAnswered). While a box is open the
// ticks go on, but no input reaches the window: so whatever a handler does after its message, it
// does at the same moment, before the same ticks, in every front end.
class RunningGame {
 public:
  using Duration = ctl::TickSchedule::Duration;

  RunningGame();
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  // The window itself, for the tests, the benchmarks and the core probe. A front end sees the
  // game by the roles below, and never by the window's own names.
  const Form1& Form() const { return form_; }

  // What a front end shows, each by its part in the game. References hold while the game lives.
  const std::string& Caption() const { return form_.caption; }  // the window's title
  // The group boxes: the help panel (kHelpPanel) and the box of each read-out of the side panel.
  const ctl::ControlArray<ctl::Frame>& GroupBoxes() const { return form_.Frame; }
  // The side panel's read-outs (kFirstReadOut .. kLastReadOut), each in the group box of its
  // index.
  const ctl::ControlArray<ctl::Label>& ReadOuts() const { return form_.Label; }
  // The help panel's lines of text, from the top, in the group box kHelpPanel.
  const ctl::ControlArray<ctl::Label>& HelpLines() const { return form_.lblHjälp; }
  // The speed bar, whose value is the crosshair timer's interval, and what assistive technology
  // calls it and its value (Form1::SpeedBarName, Form1::SpeedBarValueText).
  const ctl::ScrollBar& SpeedBar() const { return form_.HScroll1; }
  std::string SpeedBarName() const { return form_.SpeedBarName(); }
  std::string SpeedBarValueText() const { return form_.SpeedBarValueText(); }
  // The timer whose ticks move the crosshair: whether it is on, and its interval.
  const ctl::Timer& CrosshairTimer() const { return form_.Timer1; }
  // A menu's title, and an entry's item or separator, as they are now (Menus, MenuBar).
  const ctl::MenuItem& TitleOf(const Menu& menu) const { return menu.title(form_); }
  const ctl::MenuItem& ItemOf(const MenuEntry& entry) const { return entry.item(form_); }
  // What the client area draws.
  ClientAreaView ClientArea() const { return ClientAreaView(form_); }
  // The game variables, which only the window's events change.
  const GameState& Variables() const { return form_.State(); }

  // The window's events, each at `now`: first the ticks due by then, then the event. Each
  // returns what it came to (Outcomes): Held while a message box is open, when the event does
  // not reach the window, and Nothing once the window has closed. Points are in client-area
  // pixels.
  Outcomes Load(Duration now);
  Outcomes Unload(Duration now);  // the close button
  Outcomes PointerMove(Duration now, float x, float y);
  Outcomes PointerClick(Duration now, float x, float y);
  Outcomes PointerDoubleClick(Duration now, float x, float y);
  Outcomes ScrollBarMoved(Duration now, int value);
  // The menu item of MenuBar() called `id` chosen; an id of no item, or of a separator, reaches
  // the window as an event that does nothing.
  Outcomes ChooseMenu(Duration now, std::string_view id);
  // Also tells whether the game took the key, which then does nothing else in the front end.
  KeyOutcomes KeyDown(Duration now, const KeyPress& press);

  // A display frame at `now`: the ticks due by then (RunDueTicks), what changed (TakeChanges),
  // the box to open (TakeMessageToShow), whether the front end's cached board is stale, which it
  // then draws afresh, what lies above the board in the front end's device pixels when that
  // changed, and when to wake next.
  Scene Step(Duration now);

  // Where the front end shows the client area on its device pixels; told once, and again when it
  // changes. The next scene then gives the overlay afresh.
  void SetDeviceMapping(const DeviceMapping& mapping);
  const DeviceMapping& Mapping() const { return mapping_; }

  // The shades in which the front end shows the system's colours, told once.
  void SetSystemShades(const SystemShades& shades) { shades_ = shades; }
  const SystemShades& Shades() const { return shades_; }
  // A colour as the front end shows it (Resolved in its shades).
  ctl::Color Shown(ctl::Color color) const { return Resolved(color, shades_); }

  // Runs, one after another, the ticks of Timer1 that fell due by `now`; returns how many. The
  // schedule is asked once for each moment: an event and the scene that follows it at the same
  // `now` ask it once.
  int RunDueTicks(Duration now);

  // What changed since the previous call (Form1::TakeChanges). A change of Timer1 restarts its
  // schedule from `now`, or stops it. When no event was handed to Handle since the previous
  // call, only ticks ran, and only what a tick changes is compared (Form1::TakeTickChanges): the
  // same report at a fraction of the cost, on nearly every frame of a running game.
  Changes TakeChanges(Duration now);

  // Whether Timer1 runs, and when its next tick falls due.
  bool Ticking() const { return form_.Timer1.enabled && schedule_.Running(); }
  Duration NextTickDue() const { return schedule_.NextDue(); }

  // The ticks run since the window was made, the scenes given (Step) and the times the tick
  // schedule was asked what fell due.
  std::uint64_t Ticks() const { return ticks_; }
  std::uint64_t Scenes() const { return scenes_; }
  std::uint64_t ScheduleAsked() const { return scheduleAsked_; }

  // The oldest message box that the front end has not been given yet, once: nothing while the
  // box given last is still open.
  std::optional<ctl::MessageBox> TakeMessageToShow();
  // A box is waiting or open: input is held off until every box has been answered.
  bool MessageOpen() const { return !messages_.empty(); }
  // The user answered the box that was shown.
  void MessageAnswered();

 private:
  friend class Form1TestAccess;

  // One window event at `now`: first the ticks due by then, then the event, called with the
  // window, unless a message box is open or the window has closed; returns what it came to, as
  // the window's rules recorded it.
  template <typename Event>
  Outcomes Handle(Duration now, Event&& event) {
    RunDueTicks(now);
    onlyTicks_ = false;
    if (MessageOpen()) {
      return {OutcomeOf(OutcomeKind::Held)};
    }
    if (form_.IsClosed()) {
      return {OutcomeOf(OutcomeKind::Nothing)};
    }
    std::forward<Event>(event)(form_);
    Outcomes outcomes = form_.TakeOutcomes();
    if (outcomes.empty()) {
      outcomes.push_back(OutcomeOf(OutcomeKind::Nothing));
    }
    return outcomes;
  }

  Form1 form_;
  ctl::TickSchedule schedule_;
  std::uint64_t ticks_ = 0;
  std::uint64_t scenes_ = 0;
  std::uint64_t scheduleAsked_ = 0;
  bool onlyTicks_ = false;  // no event was handed to Handle since the last TakeChanges
  std::deque<ctl::MessageBox> messages_;
  bool messageGiven_ = false;  // the oldest box has gone to the front end
  BoardCache board_;           // what the front end's cached board shows, as Step last said
  std::optional<Duration> ticksRunTo_;  // the moment the schedule was last asked at
  DeviceMapping mapping_;
  SystemShades shades_;
  std::optional<Overlay> overlayGiven_;  // the overlay as the last scene gave it
};

}  // namespace krokvall
