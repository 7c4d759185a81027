// The moving crosshair: each tick moves the horizontal Line1 and the vertical Line2 one pixel,
// bouncing between 0 and 305; the mouse only chooses the direction each line travels.

#include "window/form1.h"

namespace krokvall {

namespace {

// Both limits are strict: a line standing exactly on one keeps its step.
constexpr float kLowLimit = 0;
constexpr float kHighLimit = 305;

// A coordinate that has just moved past a limit is put back on it, and the step turned round.
void StopAtLow(float& coordinate, double& step) {
  if (coordinate < kLowLimit) {
    coordinate = kLowLimit;
    step = 1;
  }
}

void StopAtHigh(float& coordinate, double& step) {
  if (coordinate > kHighLimit) {
    coordinate = kHighLimit;
    step = -1;
  }
}

}  // namespace

void Form1::Timer1Tick() {
  MoveLine1();
  MoveLine2();
  EvaluateAim();
}

void Form1::MoveLine1() {
  Line1.visible = false;
  Line1.y1 = static_cast<float>(Line1.y1 + state.stepY);
  Line1.y2 = static_cast<float>(Line1.y2 + state.stepY);
  StopAtLow(Line1.y1, state.stepY);
  StopAtLow(Line1.y2, state.stepY);
  StopAtHigh(Line1.y1, state.stepY);
  StopAtHigh(Line1.y2, state.stepY);
  Line1.visible = true;
  BringToFront(Line1);
}

void Form1::MoveLine2() {
  Line2.visible = false;
  Line2.x1 = static_cast<float>(Line2.x1 + state.stepX);
  Line2.x2 = static_cast<float>(Line2.x2 + state.stepX);
  StopAtLow(Line2.x1, state.stepX);
  StopAtLow(Line2.x2, state.stepX);
  StopAtHigh(Line2.x1, state.stepX);
  StopAtHigh(Line2.x2, state.stepX);
  Line2.visible = true;
  BringToFront(Line2);
}

void Form1::FormMouseMove(float x, float y) {
  if (x > state.lastMouseX) {
    state.stepX = 1;
  } else if (x < state.lastMouseX) {
    state.stepX = -1;
  }
  if (y > state.lastMouseY) {
    state.stepY = 1;
  } else if (y < state.lastMouseY) {
    state.stepY = -1;
  }
  state.lastMouseX = x;
  state.lastMouseY = y;
}

void Form1::HScroll1Change() {
  Timer1.interval = HScroll1.value;
}

void Form1::MnuNivåClick() {
  mnuNivå.checked = !mnuNivå.checked;
  HScroll1.visible = !HScroll1.visible;
  Timer1.enabled = true;
}

}  // namespace krokvall
