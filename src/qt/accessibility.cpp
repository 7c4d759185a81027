#include "qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>
#include <cstddef>
#include <vector>

#include "presentation/presentation.h"
#include "qt/canvas.h"
#include "qt/look.h"
#include "window/game_texts.h"

namespace krokvall::qt {

namespace {

constexpr const char* kReadOut = "krokvallReadOut";
constexpr const char* kAnnouncer = "krokvallAnnouncer";

// A label named by its own text, even when that is empty: a read-out (static text), or what the
// last throw came to (a notification, which a screen reader speaks as it appears). Qt would name
// an empty label after the frame that holds it.
class LabelByTextAccessible : public QAccessibleWidget {
 public:
  LabelByTextAccessible(QLabel* label, QAccessible::Role role) : QAccessibleWidget(label, role) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) {
      return static_cast<const QLabel*>(widget())->text();
    }
    return QAccessibleWidget::text(kind);
  }
};

// A number of the board, drawn by the client area: BoardNumbers()(index).
class BoardNumberAccessible : public QAccessibleInterface {
 public:
  BoardNumberAccessible(Canvas* canvas, int index) : canvas_(canvas), index_(index) {}

  bool isValid() const override { return canvas_ != nullptr && Label() != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return canvas_ != nullptr ? canvas_->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(canvas_.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text kind) const override {
    const ctl::Label* label = Label();
    if (label == nullptr) {
      return {};
    }
    if (kind == QAccessible::Name) {
      return ToQString(label->caption);
    }
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}

  // Where the number is drawn, on the screen.
  QRect rect() const override {
    const ctl::Label* label = Label();
    if (label == nullptr) {
      return {};
    }
    const QRect place = ToWidgetRectF(label->place).toRect();
    return {canvas_->mapToGlobal(place.topLeft()), place.size()};
  }
  QAccessible::Role role() const override { return QAccessible::StaticText; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.readOnly = true;
    const ctl::Label* label = Label();
    state.invisible = label == nullptr || !label->visible || !canvas_->isVisible();
    return state;
  }

 private:
  const ctl::Label* Label() const {
    if (canvas_ == nullptr || index_ > canvas_->Area().BoardNumbers().UpperBound()) {
      return nullptr;
    }
    const ctl::Label* found = nullptr;
    canvas_->Area().BoardNumbers().ForEach([&](int index, const ctl::Label& label) {
      if (index == index_) {
        found = &label;
      }
    });
    return found;
  }

  QPointer<Canvas> canvas_;
  int index_;
};

// The client area: its child widgets (the frames and the speed bar) as Qt tells of them, then
// the board numbers that are shown.
class CanvasAccessible : public QAccessibleWidget {
 public:
  explicit CanvasAccessible(Canvas* canvas) : QAccessibleWidget(canvas, QAccessible::Client) {}
  ~CanvasAccessible() override {
    for (const QAccessible::Id id : numberIds_) {
      QAccessible::deleteAccessibleInterface(id);
    }
  }

  // The keys the game area takes.
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Description) {
      return QString::fromUtf8(kGameAreaDescription);
    }
    return QAccessibleWidget::text(kind);
  }

  int childCount() const override {
    return QAccessibleWidget::childCount() + static_cast<int>(ShownNumbers().size());
  }

  QAccessibleInterface* child(int index) const override {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets) {
      return QAccessibleWidget::child(index);
    }
    const std::vector<int> shown = ShownNumbers();
    const auto number = static_cast<std::size_t>(index - widgets);
    return number < shown.size() ? Number(shown[number]) : nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const int widgets = QAccessibleWidget::childCount();
    const std::vector<int> shown = ShownNumbers();
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (Number(shown[i]) == child) {
        return widgets + static_cast<int>(i);
      }
    }
    return QAccessibleWidget::indexOfChild(child);
  }

 private:
  Canvas* TheCanvas() const { return static_cast<Canvas*>(widget()); }

  // The indices of the shown board numbers; element 0 is the hidden template.
  std::vector<int> ShownNumbers() const {
    std::vector<int> shown;
    TheCanvas()->Area().BoardNumbers().ForEach([&](int index, const ctl::Label& label) {
      if (label.visible) {
        shown.push_back(index);
      }
    });
    return shown;
  }

  // One interface per number for as long as the client area lives, as assistive technology
  // keeps them by their ids.
  QAccessibleInterface* Number(int index) const {
    const auto slot = static_cast<std::size_t>(index);
    if (slot >= numberIds_.size()) {
      numberIds_.resize(slot + 1, 0);
    }
    if (numberIds_[slot] == 0) {
      numberIds_[slot] =
          QAccessible::registerAccessibleInterface(new BoardNumberAccessible(TheCanvas(), index));
    }
    return QAccessible::accessibleInterface(numberIds_[slot]);
  }

  mutable std::vector<QAccessible::Id> numberIds_;
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className == QLatin1String("krokvall::qt::Canvas")) {
    if (auto* canvas = qobject_cast<Canvas*>(object)) {
      return new CanvasAccessible(canvas);
    }
  }
  if (className == QLatin1String("QLabel") && object != nullptr &&
      object->property(kReadOut).toBool()) {
    return new LabelByTextAccessible(static_cast<QLabel*>(object), QAccessible::StaticText);
  }
  if (className == QLatin1String("QLabel") && object != nullptr &&
      object->property(kAnnouncer).toBool()) {
    return new LabelByTextAccessible(static_cast<QLabel*>(object), QAccessible::Notification);
  }
  if (className == QLatin1String("QMessageBox")) {
    if (auto* box = qobject_cast<QWidget*>(object)) {
      return new QAccessibleWidget(box, QAccessible::AlertMessage);
    }
  }
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  static_cast<void>(installed);
}

void MarkAsReadOut(QLabel* label) {
  label->setProperty(kReadOut, true);
}

void DescribeSpeedBar(QScrollBar* bar, const RunningGame& game) {
  bar->setAccessibleName(ToQString(game.SpeedBarName()));
  bar->setAccessibleDescription(ToQString(game.SpeedBarValueText()));
}

Announcer::Announcer(QWidget* parent) : parent_(parent) {
  notifications_.push_back(NewNotification());
}

QLabel* Announcer::NewNotification() {
  auto* label = new QLabel(parent_);
  label->setObjectName("Announcer");
  label->setProperty(kAnnouncer, true);
  label->setTextFormat(Qt::PlainText);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setGeometry(0, 0, 0, 0);
  label->hide();
  return label;
}

// A new notification for each text, so that the same text twice is heard twice and no text
// takes the place of one that a screen reader has yet to read.
void Announcer::Announce(const QString& text) {
  if (used_) {
    notifications_.back()->hide();
    notifications_.push_back(NewNotification());
    for (std::size_t n = presentation::AnnouncementsToDrop(notifications_.size()); n > 0; --n) {
      delete notifications_.front();
      notifications_.pop_front();
    }
  }
  used_ = true;
  QLabel* label = notifications_.back();
  label->setText(text);
  label->show();
}

}  // namespace krokvall::qt
