#pragma once

#include <QGroupBox>

namespace krokvall::qt {

// A frame: an etched border whose caption interrupts its top edge, over the frame's own
// background colour (the palette's Window), the caption in its text colour (WindowText).
class FrameBox : public QGroupBox {
  Q_OBJECT

 public:
  explicit FrameBox(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace krokvall::qt
