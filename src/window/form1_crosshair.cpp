// The tick and the moving crosshair: each tick moves the horizontal Line1 and the vertical Line2
// one pixel, bouncing between 0 and 305, and then evaluates the aim point; the mouse only chooses
// the direction each line travels.

#include "window/client_area.h"
#include "window/form1.h"

namespace krokvall {

namespace {

// Both limits are strict: a line standing exactly on one keeps its step.
constexpr float kLowLimit = 0;
constexpr float kHighLimit = kAimLimit;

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
  MoveAimingLine(Line1, Line1.y1, Line1.y2, state.stepY);
  MoveAimingLine(Line2, Line2.x1, Line2.x2, state.stepX);
  EvaluateAim();
}

// Both end points take the same step; each is stopped at the limits on its own. A position past
// a limit exists only while the line is hidden.
void Form1::MoveAimingLine(ctl::Line& line, float& end1, float& end2, double& step) {
  line.visible = false;
  end1 = static_cast<float>(end1 + step);
  end2 = static_cast<float>(end2 + step);
  StopAtLow(end1, step);
  StopAtLow(end2, step);
  StopAtHigh(end1, step);
  StopAtHigh(end2, step);
  line.visible = true;
  BringToFront(line);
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

}  // namespace krokvall
