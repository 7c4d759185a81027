// The page's look: fonts as the game names them, in the page's terms, and the <div>s placed in
// client-area pixels that its frames, menus and speed bar are built of. Colours come from the
// game as "#rrggbb".

// The game's font, which the loader adds to the page under this name.
export const kFontFace = "Krokvall Sans";
const kFontFamily = `"${kFontFace}"`;
export function cssFont(model) {
  return `${model.bold ? "bold " : ""}${model.px}px ${kFontFamily}`;
}

const measureContext = document.createElement("canvas").getContext("2d");

export function measure(font, text = "Hg") {
  measureContext.font = font;
  return measureContext.measureText(text);
}

// The fonts of the game's labels (`{ px, bold }` each), each with its ascent in the page's font
// (`ascent`), as the game takes them to place the labels' text.
export function withAscents(fonts) {
  return fonts.map((font) => ({ ...font, ascent: measure(cssFont(font)).fontBoundingBoxAscent }));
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

// A <div> of the given classes.
export function div(className) {
  const element = document.createElement("div");
  element.className = className;
  return element;
}

export function setBox(element, left, top, width, height) {
  element.style.left = `${left}px`;
  element.style.top = `${top}px`;
  element.style.width = `${width}px`;
  element.style.height = `${height}px`;
}

// Places the element where the game's model of it lies.
export function place(element, model) {
  setBox(element, model.left, model.top, model.width, model.height);
}
