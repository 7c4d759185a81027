#include "qt/canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "qt/look.h"
#include "window/client_area.h"
#include "window/game_texts.h"

namespace krokvall::qt {

namespace {

// The aiming lines, when every element above the board paints by inverting: the two inverted
// straight lines above it that cover the most rows of device pixels, the taller first. A pixel then
// shows the board inverted once for each element over it, in any order, so the lines' pixels may
// be copied from the inverted board, the pixels where they cross from the board itself, and the
// other elements invert over them.
struct CopiedLines {
  std::optional<std::size_t> first, second;
  QRect firstPixels, secondPixels;
};

CopiedLines CopyableLines(const std::vector<Drawn>& order, std::size_t boardEnd,
                          const QTransform& toDevice) {
  CopiedLines lines;
  for (std::size_t i = boardEnd; i < order.size(); ++i) {
    if (!HiddenOrInverted(order[i])) {
      return {};
    }
    const std::optional<QRect> pixels = InvertedLinePixels(order[i], toDevice);
    if (!pixels) {
      continue;
    }
    if (!lines.first || pixels->height() > lines.firstPixels.height()) {
      lines.second = lines.first;
      lines.secondPixels = lines.firstPixels;
      lines.first = i;
      lines.firstPixels = *pixels;
    } else if (!lines.second || pixels->height() > lines.secondPixels.height()) {
      lines.second = i;
      lines.secondPixels = *pixels;
    }
  }
  return lines;
}

// The image the painter draws into, when it draws straight into one, unshared, of 32-bit pixels
// that holds every device pixel of `devicePixels`; null otherwise. The pixels inverted there have
// just been copied from the board, so they are opaque in any of these formats.
QImage* InvertibleImage(QPainter& painter, const QRect& devicePixels) {
  QPaintDevice* device = painter.paintEngine()->paintDevice();
  if (device == nullptr || device->devType() != QInternal::Image) {
    return nullptr;
  }
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  const bool rgb32 = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                     format == QImage::Format_ARGB32_Premultiplied;
  if (!rgb32 || !image->isDetached() || !image->rect().contains(devicePixels)) {
    return nullptr;
  }
  return image;
}

// A band at most this many device pixels wide, as the strip of the vertical aiming line is, is
// copied from the board's columns: a column of the board is one run of memory, where its rows lie
// a whole row of the board apart, and the frames between two paints leave little of the board in
// the processor's caches. Measured with the window's bench beside a build without it, its gain is
// small against the noise of a run (without it 1.13 and 1.09 times the floor at 1 ms and 1.18 and
// 0.99 at 25 ms, against 1.12 and 1.08, and 1.13 and 1.04), but without it and the bands together
// the game cost 1.07 and 1.15 at 1 ms and 1.10 and 1.11 at 25 ms, against 1.09 and 1.09, and
// 1.02 and 1.05: it stays.
constexpr int kNarrowBand = 8;

// Copies the pixels of `pixels` from the board, whose pixel (0, 0) is the image's pixel at
// `origin`, as drawing it in Source mode does: the board's 32-bit pixels are opaque, and so the
// same colours in any of the image's formats that InvertibleImage allows. `columns` holds the
// board column by column.
void CopyBoard(QImage& image, const QImage& board, const std::vector<QRgb>& columns,
               const QRect& pixels, const QPoint& origin) {
  const QRect inside = pixels & image.rect() & board.rect().translated(origin);
  if (inside.isEmpty()) {
    return;
  }
  uchar* const bits = image.bits();
  const qsizetype bytesPerLine = image.bytesPerLine();
  const auto row = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * bytesPerLine); };
  if (inside.width() > kNarrowBand) {
    const auto bytes = static_cast<std::size_t>(inside.width()) * sizeof(QRgb);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      std::memcpy(row(y) + inside.left(),
                  reinterpret_cast<const QRgb*>(board.constScanLine(y - origin.y())) +
                      inside.left() - origin.x(),
                  bytes);
    }
    return;
  }
  std::array<const QRgb*, kNarrowBand> from{};
  const auto width = static_cast<std::size_t>(inside.width());
  for (std::size_t i = 0; i < width; ++i) {
    const auto x = static_cast<std::size_t>(inside.left() - origin.x()) + i;
    from[i] = columns.data() + x * static_cast<std::size_t>(board.height()) +
              static_cast<std::size_t>(inside.top() - origin.y());
  }
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    QRgb* const to = row(y) + inside.left();
    for (std::size_t i = 0; i < width; ++i) {
      to[i] = *from[i]++;
    }
  }
}

// Inverts the colour of the pixels of `pixels`, keeping their alpha, as QImage::InvertRgb does.
void InvertInPlace(QImage& image, const QRect& pixels) {
  constexpr QRgb kColourBits = 0x00ffffff;
  const QRect inside = pixels & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = inside.left(); x <= inside.right(); ++x) {
      row[x] ^= kColourBits;
    }
  }
}

}  // namespace

Canvas::Canvas(ClientAreaView area, QWidget* parent) : QWidget(parent), area_(area) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFixedSize(static_cast<int>(std::ceil(kClientWidth * LayoutScale())),
               static_cast<int>(std::ceil(kClientHeight * LayoutScale())));
  // The game area takes the keyboard when the window opens, when clicked and by Tab.
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QString::fromUtf8(kGameAreaName));
}

// The board is drawn on the device pixels that the widget covers where it is painted now (a
// fraction of a pixel more than the client area at a layout scale below 1), `toDevice` mapping the
// client area's pixels onto them and `widgetToDevice` the widget's; the cache's pixel (0, 0) is
// the device pixel at `origin`, which holds the client area's top left corner or a fraction of it.
void Canvas::PaintBoard(const std::vector<Drawn>& order, std::size_t boardEnd,
                        const QTransform& toDevice, const QTransform& widgetToDevice) {
  const QPoint origin = DeviceOrigin(toDevice);
  const QRectF covered = widgetToDevice.mapRect(QRectF(rect())).translated(-origin);
  board_ = QImage(static_cast<int>(std::ceil(covered.right())),
                  static_cast<int>(std::ceil(covered.bottom())), QImage::Format_RGB32);
  board_.fill(ToQColor(area_.BoardColour(), palette()));
  {
    QPainter painter(&board_);
    painter.setTransform(toDevice * QTransform::fromTranslate(-origin.x(), -origin.y()));
    for (std::size_t i = 0; i < boardEnd; ++i) {
      PaintDrawn(painter, order[i], palette());
    }
  }
  boardColumns_.resize(static_cast<std::size_t>(board_.width()) *
                       static_cast<std::size_t>(board_.height()));
  for (int y = 0; y < board_.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(board_.constScanLine(y));
    for (int x = 0; x < board_.width(); ++x) {
      boardColumns_[static_cast<std::size_t>(x) * static_cast<std::size_t>(board_.height()) +
                    static_cast<std::size_t>(y)] = row[x];
    }
  }
  invertedBoard_ = board_.copy();
  invertedBoard_.invertPixels(QImage::InvertRgb);
  boardDrawn_ = true;
  boardMapping_ = toDevice;
}

QPoint Canvas::DeviceOrigin(const QTransform& toDevice) {
  return {static_cast<int>(std::floor(toDevice.dx())), static_cast<int>(std::floor(toDevice.dy()))};
}

QRect Canvas::RepaintArea(const ctl::Rect& area, Edge edge) const {
  // In the client area's pixels, at the device pixels to each of them, then in the widget's.
  const qreal scale = LayoutScale();
  const QRectF client = DirtyRect(ToQRectF(area), devicePixelRatioF() * scale, edge);
  return QRectF(client.topLeft() * scale, client.size() * scale).toAlignedRect();
}

QTransform Canvas::ClientToWidget() {
  return QTransform::fromScale(LayoutScale(), LayoutScale());
}

QPointF Canvas::InClient(QPointF widget) {
  return widget / LayoutScale();
}

void Canvas::paintEvent(QPaintEvent* event) {
  const std::vector<Drawn>& order = area_.DrawingOrder();
  const std::size_t boardEnd = boardEnd_;

  QPainter painter(this);
  // From the widget's pixels, and from the client area's, to the device pixels painted on: of the
  // window, or of an image the client area is grabbed into. At a fractional scale the client area
  // may begin part way into a device pixel.
  const QTransform widgetToDevice = painter.deviceTransform();
  const QTransform toDevice =
      LayoutScale() == 1 ? widgetToDevice : ClientToWidget() * widgetToDevice;
  if (!boardDrawn_ || boardMapping_ != toDevice) {
    PaintBoard(order, boardEnd, toDevice, widgetToDevice);
  }

  // The device pixels to paint are the ones Qt lets through: each of them is painted afresh
  // from the board up, so no inverted pixel is left behind at the edge of the area.
  const QRect devicePixels = widgetToDevice.mapRect(QRectF(rect())).toAlignedRect();
  QRegion region = painter.paintEngine()->systemClip();
  if (region.isEmpty()) {
    region = widgetToDevice.map(event->region());
  }
  region &= devicePixels;

  // In device pixels from here on: see PaintOnDevice.
  painter.setWorldTransform(widgetToDevice.inverted());
  const QPoint origin = DeviceOrigin(toDevice);
  const CopiedLines copied = CopyableLines(order, boardEnd, toDevice);
  const QRect crossing = copied.firstPixels & copied.secondPixels;
  // Where the painter draws straight into an image (the window's backing store), the board's
  // pixels are copied into it and the lines invert them just after, while they are still in the
  // processor's cache, instead of reading the inverted copy of the board. Measured with the
  // window's bench, each build beside the one without it in two runs: without this the game cost
  // 1.24 and 1.21 times its floor at 1 ms and 1.19 and 1.18 at 25 ms, with it 1.12 and 1.08, and
  // 1.13 and 1.04. The painter is then needed only for the elements above the board that are
  // painted, if any. These copies go rect by rect, without the bands that the painter needs:
  // over three such runs the bands made no difference (without them 1.09, 1.09 and 1.11 at 1 ms
  // against 1.12, 1.08 and 1.08; 1.10, 1.08 and 1.06 at 25 ms against 1.13, 1.04 and 1.09).
  QImage* const image = InvertibleImage(painter, devicePixels);
  bool paintedAbove = false;
  for (std::size_t i = boardEnd; i < order.size(); ++i) {
    paintedAbove = paintedAbove || (i != copied.first && i != copied.second && IsShown(order[i]));
  }
  const auto paintAbove = [&](const QRect& pixels) {
    painter.setClipRect(pixels);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (image == nullptr) {
      painter.drawImage(pixels.topLeft(), board_, pixels.translated(-origin));
      for (const QRect& line : {copied.firstPixels & pixels, copied.secondPixels & pixels}) {
        if (!line.isEmpty()) {
          painter.drawImage(line.topLeft(), invertedBoard_, line.translated(-origin));
        }
      }
      if (const QRect twice = crossing & pixels; !twice.isEmpty()) {
        painter.drawImage(twice.topLeft(), board_, twice.translated(-origin));
      }
    }
    for (std::size_t i = boardEnd; i < order.size(); ++i) {
      if (i != copied.first && i != copied.second) {
        PaintOnDevice(painter, order[i], toDevice, palette());
      }
    }
  };
  for (const QRect& rect : region) {
    if (image != nullptr) {
      CopyBoard(*image, board_, boardColumns_, rect, origin);
      InvertInPlace(*image, copied.firstPixels & rect);
      InvertInPlace(*image, copied.secondPixels & rect);
      if (paintedAbove) {
        paintAbove(rect);
      }
      continue;
    }
    // Anywhere else (a grab, or an image of another format) the painter copies the board, band by
    // band (see kBandRows). The bench's window never paints here.
    for (int top = rect.top(); top <= rect.bottom(); top += kBandRows) {
      paintAbove(
          QRect(rect.left(), top, rect.width(), std::min(kBandRows, rect.bottom() + 1 - top)));
    }
  }

  ++paints_;
  for (const QRect& rect : event->region()) {
    paintedPixels_ +=
        static_cast<std::uint64_t>(rect.width()) * static_cast<std::uint64_t>(rect.height());
  }
  emit Painted();
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
  emit PointerMoved(InClient(event->position()));
}

namespace {

presentation::PointerButton ButtonOf(const QMouseEvent* event) {
  switch (event->button()) {
    case Qt::LeftButton:
      return presentation::PointerButton::Left;
    case Qt::MiddleButton:
      return presentation::PointerButton::Middle;
    case Qt::RightButton:
      return presentation::PointerButton::Right;
    default:
      return presentation::PointerButton::Other;
  }
}

}  // namespace

// Qt reports a double click as press, release, double click, release: the double click event is
// the press that Qt, by the system's double-click interval, counts as the second.
void Canvas::mousePressEvent(QMouseEvent* event) {
  EmitClick(clicks_.Press(ButtonOf(event), presentation::kPressOnItsOwn), event);
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
  EmitClick(clicks_.Release(ButtonOf(event)), event);
}

void Canvas::mouseDoubleClickEvent(QMouseEvent* event) {
  EmitClick(clicks_.Press(ButtonOf(event), presentation::kDoubleClickCount), event);
}

void Canvas::EmitClick(presentation::Click click, const QMouseEvent* event) {
  switch (click) {
    case presentation::Click::Click:
      emit Clicked(InClient(event->position()));
      break;
    case presentation::Click::DoubleClick:
      emit DoubleClicked(InClient(event->position()));
      break;
    case presentation::Click::None:
      break;
  }
}

// The arrows and Space, also from the numeric keypad and with Shift; with Alt, Ctrl or the system
// key they belong to the menus and the desktop.
void Canvas::keyPressEvent(QKeyEvent* event) {
  // The speed bar keeps the arrow keys; Escape gives them back to the game. (Tab, which does
  // too, moves the keyboard along Qt's own chain of widgets before it comes here.)
  const bool inSpeedBar = !hasFocus() && focusWidget() != nullptr && isAncestorOf(focusWidget());
  const KeyboardFocus focus = inSpeedBar ? KeyboardFocus::SpeedBar : KeyboardFocus::GameArea;
  if (event->key() == Qt::Key_Escape &&
      presentation::FocusAfterKey(presentation::FocusKey::Escape, focus) != focus) {
    setFocus(Qt::OtherFocusReason);
    return;
  }
  Key key = Key::Other;
  switch (event->key()) {
    case Qt::Key_Left:
      key = Key::Left;
      break;
    case Qt::Key_Right:
      key = Key::Right;
      break;
    case Qt::Key_Up:
      key = Key::Up;
      break;
    case Qt::Key_Down:
      key = Key::Down;
      break;
    case Qt::Key_Space:
      key = Key::Space;
      break;
    default:
      break;
  }
  if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) {
    key = Key::Other;
  }
  const KeyPress press{key, event->isAutoRepeat(), focus};
  if (!keyHandler_ || !keyHandler_(press)) {
    QWidget::keyPressEvent(event);  // on to the window
  }
}

}  // namespace krokvall::qt
