#pragma once

// The shapes of the page's report of a display frame (report.cpp makes it): plain JavaScript
// objects, each a value_object that bindings.cpp declares.

#include <emscripten/val.h>

#include <string>

namespace krokvall::web {

using emscripten::val;

// What the page is told of the controls: plain objects of the fields below (value_object), in
// client-area pixels, colours as "#rrggbb" and fonts by their pixel size.

struct LabelElement {  // a label drawn on the window
  std::string kind = "label";
  std::string caption;
  float left, top, width, height;
  std::string color;
  int px;
  bool bold;
  float baseline;  // of its text, centred across its place (ctl::TextBaseline)
};

struct CircleElement {  // a shape
  std::string kind = "circle";
  float left, top, width, height;
  std::string fill;
  std::string border;
  bool solid;
  bool invert;
};

struct LineElement {
  std::string kind = "line";
  float x1, y1, x2, y2;
  int width;
  std::string color;
  bool invert;
};

struct GroupBoxLabel {  // a label inside a group box
  int index;
  std::string caption;
  float left, top, width, height;
  bool visible;
  std::string color;
  int px;
  bool bold;
  bool autoSize;
  bool wordWrap;
};

// A group box (the word "frame" on the page means a display frame).
struct GroupBoxModel {
  int index;
  std::string caption;
  float left, top, width, height;
  bool visible;
  std::string backColor;
  std::string color;
  int px;
  bool bold;
  bool helpPanel;             // its labels are the help panel's lines
  val labels = val::array();  // GroupBoxLabel
};

struct ScrollBarModel {
  float left, top, width, height;
  bool visible;
  int min, max, value, smallChange, largeChange;
  std::string name, valueText;  // for assistive technology
};

// A menu's title or item: its caption as shown, and its access key, which is underlined at
// accessAt (in UTF-16 units of the caption; -1 for none).
struct MenuItemModel {
  std::string id;  // an item's, by which the page chooses it; "" for a title
  std::string caption;
  bool checked, enabled, visible, separator;
  std::string accessKey;
  int accessAt;
  bool toggles;  // shows or hides something, as a check box
};

struct MenuModel {
  MenuItemModel title;
  val items = val::array();  // MenuItemModel
};

// What changed, each part only when it changed (or everything, for the load): a part left
// undefined did not change.
struct Report {
  // With the load's report: the client area's width and height; the system colours as the page
  // shows them (buttonFace, buttonShadow); the client area as assistive technology hears it, its
  // name and how it tells of its keys (name, description).
  val client = val::undefined();
  val systemColors = val::undefined();
  val gameArea = val::undefined();
  val caption = val::undefined();  // the window's caption, with its back colour
  val backColor = val::undefined();
  val board = val::undefined();  // the drawn elements of the board, when it is drawn afresh
  // What lies above the board, when it changed: the device pixels to invert (InvertedView), or,
  // where not everything above the board inverts whole device pixels, its elements (OverlayOf).
  val inverted = val::undefined();
  val overlay = val::undefined();
  val groupBoxes = val::undefined();  // GroupBoxModel, of the group boxes that changed
  val scrollBar = val::undefined();   // ScrollBarModel
  val menus = val::undefined();       // MenuModel, from left to right
  val outcomes = val::undefined();    // what each dart thrown came to, in the side panel's words
  val message = val::undefined();     // a box to open: its title and the lines of its text
  bool closed = false;                // the window closed
  double wakeAt = -1;                 // WakeAt
};

}  // namespace krokvall::web
