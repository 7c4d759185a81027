#include "qt/main_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "presentation/presentation.h"
#include "qt/accessibility.h"
#include "qt/frame_box.h"
#include "qt/look.h"
#include "window/game_texts.h"
#include "window/menu_bar.h"

namespace krokvall::qt {

using namespace std::chrono_literals;
using Duration = RunningGame::Duration;

namespace {

// A display frame, the least time between two paints and, at short intervals, between two
// wake-ups of the timer.
std::chrono::nanoseconds FramePeriod(const QScreen* screen) {
  const qreal rate =
      screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate() : kDefaultDisplayRate;
  return std::chrono::nanoseconds(static_cast<std::int64_t>(1e9 / rate));
}

int ToMilliseconds(std::chrono::nanoseconds duration) {
  // Rounded up, so that a wake-up never comes before its tick is due.
  return static_cast<int>(std::max<std::int64_t>(0, (duration.count() + 999'999) / 1'000'000));
}

// Frames, labels and the scroll bar keep the mouse over their own area: nothing they do not use
// reaches the window beneath them.
void KeepMouse(QWidget* widget) {
  widget->setAttribute(Qt::WA_NoMousePropagation);
}

}  // namespace

MainWindow::MainWindow() {
  clock_.start();
  InstallFontSubstitutes();
  InstallAccessibility();
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowIcon(QIcon(":/krokvall.xpm"));

  canvas_ = new Canvas(game_.ClientArea(), this);
  setCentralWidget(canvas_);
  BuildWidgets();
  BuildMenus();
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  connect(canvas_, &Canvas::PointerMoved, this, [this](QPointF p) {
    Handle([&](RunningGame& game, Duration now) {
      return game.PointerMove(now, static_cast<float>(p.x()), static_cast<float>(p.y()));
    });
  });
  connect(canvas_, &Canvas::Clicked, this, [this](QPointF p) {
    Handle([&](RunningGame& game, Duration now) {
      return game.PointerClick(now, static_cast<float>(p.x()), static_cast<float>(p.y()));
    });
  });
  connect(canvas_, &Canvas::DoubleClicked, this, [this](QPointF p) {
    Handle([&](RunningGame& game, Duration now) {
      return game.PointerDoubleClick(now, static_cast<float>(p.x()), static_cast<float>(p.y()));
    });
  });
  canvas_->SetKeyHandler([this](const KeyPress& press) {
    bool taken = false;
    Handle([&](RunningGame& game, Duration now) {
      KeyOutcomes key = game.KeyDown(now, press);
      taken = key.taken;
      return key.outcomes;
    });
    return taken;
  });
  canvas_->setFocus(Qt::OtherFocusReason);

  wakeTimer_.setTimerType(Qt::PreciseTimer);
  wakeTimer_.setSingleShot(true);
  connect(&wakeTimer_, &QTimer::timeout, this, &MainWindow::Wake);

  // The window's load event, before it is first shown.
  ApplyAll();
  game_.Load(Now());
  ShowFrame(Now());

  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Places the window inside its frame (move() would place the frame's corner there), so
    // that the window, and a frame of even margins around it, are centred.
    setGeometry(QRect(screen->availableGeometry().center() - rect().center(), size()));
  }
}

void MainWindow::BuildWidgets() {
  game_.GroupBoxes().ForEach([&](int index, const ctl::Frame&) {
    auto* frame = new FrameBox(canvas_);
    frame->setObjectName(QStringLiteral("Frame(%1)").arg(index));
    frames_[index] = frame;
  });
  game_.ReadOuts().ForEach([&](int index, const ctl::Label&) {
    auto* label = new QLabel(frames_.at(index));
    label->setObjectName(QStringLiteral("Label(%1)").arg(index));
    label->setTextFormat(Qt::PlainText);
    MarkAsReadOut(label);
    KeepMouse(label);
    labels_[index] = label;
  });
  game_.HelpLines().ForEach([&](int index, const ctl::Label&) {
    auto* label = new QLabel(frames_.at(kHelpPanel));
    label->setObjectName(QStringLiteral("lblHjälp(%1)").arg(index));
    label->setTextFormat(Qt::PlainText);
    KeepMouse(label);
    helpLabels_[index] = label;
  });

  scrollBar_ = new QScrollBar(Qt::Horizontal, canvas_);
  scrollBar_->setObjectName("HScroll1");
  // The value changes when the thumb is released, not while it is dragged.
  scrollBar_->setTracking(false);
  // The arrow keys are the bar's own keys: a click or Tab gives it the keyboard.
  scrollBar_->setFocusPolicy(Qt::StrongFocus);
  KeepMouse(scrollBar_);
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
    Handle([&](RunningGame& game, Duration now) { return game.ScrollBarMoved(now, value); });
  });

  announcer_ = std::make_unique<Announcer>(canvas_);

  // The help panel lies above every other frame and the scroll bar.
  frames_.at(kHelpPanel)->raise();
}

// A menu for each of the game's menus, in its order, with its items and separator.
void MainWindow::BuildMenus() {
  // Qt's menus in Qt's font, as the rest of the window, at the game's own scale; at 1 the font
  // is left as Qt resolves it.
  const bool scaled = LayoutScale() != 1;
  if (scaled) {
    menuBar()->setFont(AtLayoutScale(menuBar()->font()));
  }
  for (const Menu& gameMenu : Menus()) {
    const ctl::MenuItem& title = game_.TitleOf(gameMenu);
    QMenu* menu = menuBar()->addMenu(ToQString(title.caption));
    if (scaled) {
      menu->setFont(AtLayoutScale(menu->font()));
    }
    menuActions_[&title] = menu->menuAction();
    for (const MenuEntry& entry : gameMenu.entries) {
      const ctl::MenuItem& item = game_.ItemOf(entry);
      if (entry.choose == nullptr) {
        menuActions_[&item] = menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(ToQString(item.caption));
      connect(action, &QAction::triggered, this, [this, id = entry.id] {
        Handle([&](RunningGame& game, Duration now) { return game.ChooseMenu(now, id); });
      });
      menuActions_[&item] = action;
    }
  }
}

void MainWindow::ApplyFrame(int index) {
  const ctl::Frame& model = game_.GroupBoxes()(index);
  QGroupBox* frame = frames_.at(index);
  frame->setTitle(ToQString(model.caption));
  frame->setGeometry(ToWidgetRectF(model.place).toRect());
  QPalette palette = frame->palette();
  palette.setColor(QPalette::Window, ToQColor(model.backColor, palette));
  palette.setColor(QPalette::WindowText, ToQColor(model.foreColor, palette));
  frame->setPalette(palette);
  frame->setFont(ToWidgetFont(model.font));
  frame->setVisible(model.visible);
}

void MainWindow::ApplyLabel(QLabel* widget, const ctl::Label& label) {
  widget->setText(ToQString(label.caption));
  widget->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  widget->setWordWrap(label.wordWrap);
  widget->setFont(ToWidgetFont(label.font));
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, ToQColor(label.foreColor, palette));
  widget->setPalette(palette);
  if (label.autoSize) {
    widget->move(ToWidgetRectF(label.place).topLeft().toPoint());
    widget->adjustSize();
  } else {
    widget->setGeometry(ToWidgetRectF(label.place).toRect());
  }
  widget->setVisible(label.visible);
}

// Qt's scroll bar runs from its smaller to its larger value. One whose left end holds the larger
// value is laid out right to left: Qt then puts the smaller value at the right end and turns the
// arrows, the trough, the wheel and the arrow keys with it, so each of them moves the thumb the
// way it points. (An inverted appearance would turn only the thumb, and leave the arrows and the
// trough stepping the value the other way.)
void MainWindow::ApplyScrollBar() {
  const ctl::ScrollBar& model = game_.SpeedBar();
  const bool largerAtTheLeft = model.min > model.max;
  const QSignalBlocker blocker(scrollBar_);
  scrollBar_->setGeometry(ToWidgetRectF(model.place).toRect());
  scrollBar_->setRange(std::min(model.min, model.max), std::max(model.min, model.max));
  scrollBar_->setLayoutDirection(largerAtTheLeft ? Qt::RightToLeft : Qt::LeftToRight);
  scrollBar_->setInvertedAppearance(false);
  // Qt's own default for a scroll bar: the wheel turned down moves the thumb right.
  scrollBar_->setInvertedControls(!largerAtTheLeft);
  scrollBar_->setSingleStep(model.smallChange);
  scrollBar_->setPageStep(model.largeChange);
  scrollBar_->setValue(model.value);
  scrollBar_->setVisible(model.visible);
  DescribeSpeedBar(scrollBar_, game_);
}

void MainWindow::ApplyMenus() {
  for (const auto& [item, action] : menuActions_) {
    if (!item->IsSeparator()) {
      action->setText(ToQString(item->caption));
    }
    // Only a checked item shows the room for a check mark.
    action->setCheckable(item->checked);
    action->setChecked(item->checked);
    action->setEnabled(item->enabled);
    action->setVisible(item->visible);
  }
}

void MainWindow::ApplyAll() {
  setWindowTitle(ToQString(game_.Caption()));
  game_.GroupBoxes().ForEach([&](int index, const ctl::Frame&) { ApplyFrame(index); });
  game_.ReadOuts().ForEach(
      [&](int index, const ctl::Label& label) { ApplyLabel(labels_.at(index), label); });
  game_.HelpLines().ForEach(
      [&](int index, const ctl::Label& label) { ApplyLabel(helpLabels_.at(index), label); });
  ApplyScrollBar();
  ApplyMenus();
}

template <typename Event>
void MainWindow::Handle(Event&& event) {
  const auto now = Now();
  ShowFrame(now);
  const Outcomes outcomes = std::forward<Event>(event)(game_, now);
  // What the player did is painted at once, not at the next frame: a click shows its dart now.
  ShowFrame(now, PaintWhen::Now, outcomes);
}

void MainWindow::ShowFrame(std::chrono::nanoseconds now, PaintWhen when, const Outcomes& outcomes) {
  const FrameStep step = game_.Step(now);
  const Changes& changes = step.changes;
  if (changes.captionOrBackColorChanged) {
    setWindowTitle(ToQString(game_.Caption()));
  }
  for (int index : changes.frames) {
    ApplyFrame(index);
  }
  for (int index : changes.labels) {
    ApplyLabel(labels_.at(index), game_.ReadOuts()(index));
  }
  for (int index : changes.helpLabels) {
    ApplyLabel(helpLabels_.at(index), game_.HelpLines()(index));
  }
  if (changes.scrollBarChanged) {
    ApplyScrollBar();
  }
  if (changes.menusChanged) {
    ApplyMenus();
  }
  if (changes.timerChanged) {
    ArmWake();
  }
  canvas_->ShowBoard(step.redrawBoard, step.boardEnd);
  // Each dart thrown is heard in the side panel's words, before the box it may bring up.
  for (const Outcome& outcome : outcomes) {
    if (outcome.DartThrown()) {
      announcer_->Announce(ToQString(outcome.panel));
    }
  }
  QRegion dirty;
  for (const ctl::Rect& area : changes.dirtyAreas) {
    dirty += canvas_->RepaintArea(area);
  }
  for (const ctl::Rect& area : changes.invertedAreas) {
    dirty += canvas_->RepaintArea(area, Edge::None);
  }
  RequestPaint(dirty, when);
  if (changes.closed) {
    close();
  }
  if (step.message) {
    ShowMessage(*step.message);
  }
}

// The box is modal: it keeps every input away from the window, while the timer goes on moving
// the crosshair. Once it is answered, the next frame opens the next box an event asked for.
void MainWindow::ShowMessage(const ctl::MessageBox& message) {
  QStringList lines;
  for (const std::string& line : presentation::MessageLines(message.prompt)) {
    lines.append(ToQString(line));
  }
  QMessageBox box(QMessageBox::NoIcon, ToQString(message.title), lines.join(QChar('\n')),
                  QMessageBox::Ok, this);
  MakeRoomForTitle(box);
  box.exec();
  game_.MessageAnswered();
  ShowFrame(Now());
}

// A box as narrow as its short lines leaves the window manager no room for its title beside the
// title bar's buttons ("Nä!" would show as ".."). An empty row of the box's grid keeps it as wide
// as the title, in the bold font title bars use, and room for four buttons as wide as the widest
// common title bars draw them.
void MainWindow::MakeRoomForTitle(QMessageBox& box) {
  constexpr int kTitleBarButtons = 4;  // window menu, minimise, maximise, close
  constexpr int kTitleBarButtonWidth = 40;
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) {
    return;
  }
  QFont titleFont = box.font();
  titleFont.setBold(true);
  const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) +
                    kTitleBarButtons * kTitleBarButtonWidth;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

void MainWindow::Wake() {
  ShowFrame(Now());
  ArmWake();
}

// One timer does both jobs: it wakes when the next tick is due, but not before a frame has passed
// since the last paint, and a paint left waiting for its frame wakes it when that frame comes. So
// the paint of a wake-up is due at once, and each frame costs one timer event. (A second timer for
// the paint would fire just before the wake-up of the same frame and leave each frame's ticks to
// the next paint.)
void MainWindow::ArmWake() {
  const auto paintDue = lastPaint_ + FramePeriod(screen());
  const bool ticking = game_.Ticking();
  if (!ticking && pendingPaint_.isEmpty()) {
    wakeTimer_.stop();
    return;
  }
  auto at = ticking ? std::max(game_.NextTickDue(), paintDue) : paintDue;
  if (!pendingPaint_.isEmpty()) {
    at = std::min(at, paintDue);
  }
  wakeTimer_.start(ToMilliseconds(at - Now()));
}

// A paint that is not due yet waits for the wake-up of its frame.
void MainWindow::RequestPaint(const QRegion& region, PaintWhen when) {
  if (region.isEmpty()) {
    return;
  }
  pendingPaint_ += region;
  if (when == PaintWhen::Now || Now() >= lastPaint_ + FramePeriod(screen())) {
    FlushPaint();
  }
}

// Paints at once rather than through update(): a tick that ran between update() and the paint
// it asked for would be drawn only where the earlier changes lay, and the aiming lines would
// vanish for a frame.
void MainWindow::FlushPaint() {
  lastPaint_ = Now();
  const QRegion region = std::exchange(pendingPaint_, QRegion());
  canvas_->repaint(region);
}

std::chrono::nanoseconds MainWindow::Now() const {
  return std::chrono::nanoseconds(clock_.nsecsElapsed());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  game_.Unload(Now());
  wakeTimer_.stop();
  event->accept();
}

}  // namespace krokvall::qt
