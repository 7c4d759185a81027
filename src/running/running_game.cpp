/*
 * Drives the game window on a clock that the caller reads. Window events pass through Handle,
 * which catches up on due ticks before giving the window to the lambda. Step gathers what ticks
 * and events left behind into one scene, comparing it with the board and overlay it last reported,
 * so the front end gets only what it must redraw.
 */
#include "running/running_game.h"

#include <utility>

#include "window/menu_bar.h"

namespace krokvall {

// form_ is constructed before messages_, so the callback may run only once construction is over.
RunningGame::RunningGame()
    : form_([this](const ctl::MessageBox& message) { messages_.push_back(message); }) {}

Outcomes RunningGame::Load(Duration now) {
  return Handle(now, [](Form1& form) { form.FormLoad(); });
}

Outcomes RunningGame::Unload(Duration now) {
  return Handle(now, [](Form1& form) { form.FormUnload(); });
}

Outcomes RunningGame::PointerMove(Duration now, float x, float y) {
  return Handle(now, [&](Form1& form) { form.PointerMove(x, y); });
}

Outcomes RunningGame::PointerClick(Duration now, float x, float y) {
  return Handle(now, [&](Form1& form) { form.PointerClick(x, y); });
}

Outcomes RunningGame::PointerDoubleClick(Duration now, float x, float y) {
  return Handle(now, [&](Form1& form) { form.PointerDoubleClick(x, y); });
}

Outcomes RunningGame::ScrollBarMoved(Duration now, int value) {
  return Handle(now, [&](Form1& form) { form.ScrollBarMoved(value); });
}

Outcomes RunningGame::ChooseMenu(Duration now, std::string_view id) {
  return Handle(now, [&](Form1& form) {
    if (const MenuEntry* entry = FindMenuEntry(id); entry != nullptr && entry->choose != nullptr) {
      entry->choose(form);
    }
  });
}

KeyOutcomes RunningGame::KeyDown(Duration now, const KeyPress& press) {
  KeyOutcomes key;
  // The lambda is not run while a box is open or after the window has closed, so taken then stays
  // false.
  key.outcomes = Handle(now, [&](Form1& form) { key.taken = form.KeyDown(press); });
  return key;
}

Scene RunningGame::Step(Duration now) {
  ++scenes_;
  Scene step;
  step.ticks = RunDueTicks(now);
  step.changes = TakeChanges(now);
  step.message = TakeMessageToShow();
  const std::vector<Drawn>& order = form_.DrawingOrder();
  step.boardEnd = BoardEnd(order);
  if (step.changes.boardCacheStale) {
    board_.Invalidate();
  }
  step.redrawBoard = board_.Stale(order, step.boardEnd);
  if (step.redrawBoard) {
    board_.Refreshed(order, step.boardEnd);
    // Forgetting the last overlay makes the next one go out even if it is equal.
    overlayGiven_.reset();
  }
  // The overlay is worked out only when an element moved or the board was redrawn, and given only
  // when it differs from the one given last.
  if (!overlayGiven_ || !step.changes.dirtyAreas.empty() || !step.changes.invertedAreas.empty()) {
    Overlay overlay = OverlayOf(order, step.boardEnd, mapping_);
    if (!overlayGiven_ || overlay != *overlayGiven_) {
      step.overlay = overlay;
      overlayGiven_ = std::move(overlay);
    }
  }
  // Asked after TakeChanges, which may just have restarted or stopped the schedule.
  if (Ticking()) {
    step.wakeAt = NextTickDue();
  }
  return step;
}

void RunningGame::SetDeviceMapping(const DeviceMapping& mapping) {
  if (mapping != mapping_) {
    mapping_ = mapping;
    overlayGiven_.reset();
  }
}

int RunningGame::RunDueTicks(Duration now) {
  // After a click at 50 ms has run its ticks, a Step at 50 ms returns 0 here, though ticks_ has
  // counted them.
  if (!form_.Timer1.enabled || ticksRunTo_ == now) {
    return 0;
  }
  ticksRunTo_ = now;
  ++scheduleAsked_;
  const int due = schedule_.TakeDue(now);
  for (int i = 0; i < due; ++i) {
    form_.Timer1Tick();
    ++ticks_;
  }
  return due;
}

Changes RunningGame::TakeChanges(Duration now) {
  Changes changes = onlyTicks_ ? form_.TakeTickChanges() : form_.TakeChanges();
  // Set again after each comparison; Handle clears it, even for an event it holds back.
  onlyTicks_ = true;
  if (changes.timerChanged) {
    if (form_.Timer1.enabled) {
      schedule_.Start(now, form_.Timer1.interval);
    } else {
      schedule_.Stop();
    }
  }
  return changes;
}

std::optional<ctl::MessageBox> RunningGame::TakeMessageToShow() {
  if (messages_.empty() || messageGiven_) {
    return std::nullopt;
  }
  // The box stays queued until answered, which keeps MessageOpen true and input held. With two
  // boxes queued, the second is given only after the first is answered.
  messageGiven_ = true;
  return messages_.front();
}

void RunningGame::MessageAnswered() {
  // An answer with no box given is ignored, so a box still waiting is not lost.
  if (messageGiven_) {
    messages_.pop_front();
    messageGiven_ = false;
  }
}

}  // namespace krokvall
