// Colours and fonts as the game names them, in the page's terms.

// The game's font, which the loader adds to the page under this name.
export const kFontFace = "Krokvall Sans";
const kFontFamily = `"${kFontFace}"`;
const kSystemColors = { buttonface: "#efefef", buttonshadow: "#9f9f9f" };

// "#rrggbb", or the name of one of the system's own colours.
export function cssColor(color) {
  return kSystemColors[color] || color;
}

export function cssFont(model) {
  return `${model.bold ? "bold " : ""}${model.px}px ${kFontFamily}`;
}

const measureContext = document.createElement("canvas").getContext("2d");

export function measure(font, text = "Hg") {
  measureContext.font = font;
  return measureContext.measureText(text);
}

// The height of a line of text, as the desktop's font engine gives it: ascent and descent, each
// rounded to whole pixels.
const lineHeights = new Map();
export function lineHeight(model) {
  const font = cssFont(model);
  if (!lineHeights.has(font)) {
    const metrics = measure(font);
    lineHeights.set(
      font,
      Math.round(metrics.fontBoundingBoxAscent) + Math.round(metrics.fontBoundingBoxDescent),
    );
  }
  return lineHeights.get(font);
}
