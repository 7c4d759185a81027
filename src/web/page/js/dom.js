// The page's frames, menus and speed bar are built of <div>s placed in client-area pixels.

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
