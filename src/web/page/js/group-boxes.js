// The game's group boxes (its Frame controls) and the labels inside them, as <div>s above the
// canvas. An element keeps the control's name, "frame-1" for Frame(1).

import { cssFont, div, lineHeight, measure, place, setBox } from "./look.js";

function buildGroupBox(parent, { index, helpPanel }) {
  const root = div("frame");
  root.id = `frame-${index}`;
  root.setAttribute("role", "group");
  const dark = div("edge dark");
  const light = div("edge light");
  const caption = div("caption");
  caption.setAttribute("aria-hidden", "true");
  root.append(dark, light, caption);
  // A group box keeps the mouse over its own area: nothing reaches the window beneath it.
  for (const type of ["pointerdown", "pointermove", "click", "dblclick"]) {
    root.addEventListener(type, (event) => event.stopPropagation());
  }
  parent.appendChild(root);
  return { root, dark, light, caption, helpPanel, labels: new Map() };
}

function applyLabel(box, model) {
  let label = box.labels.get(model.index);
  if (!label) {
    label = div("label");
    label.id = `${box.helpPanel ? "lblHjalp" : "label"}-${model.index}`;
    box.root.appendChild(label);
    box.labels.set(model.index, label);
  }
  label.textContent = model.caption;
  label.classList.toggle("wrap", model.wordWrap);
  label.classList.toggle("auto", model.autoSize);
  label.style.left = `${model.left}px`;
  label.style.top = `${model.top}px`;
  if (model.autoSize) {
    label.style.width = label.style.height = "";
  } else {
    label.style.width = `${model.width}px`;
    label.style.height = `${model.height}px`;
  }
  label.style.font = cssFont(model);
  label.style.lineHeight = `${lineHeight(model)}px`;
  label.style.color = model.color;
  label.style.display = model.visible ? "" : "none";
}

// A <div>'s box: a rectangle of the game's.
function setRect(element, { left, top, width, height }) {
  setBox(element, left, top, width, height);
}

export class GroupBoxes {
  #parent;
  #edges;
  #boxes = new Map(); // by the game's index

  // The group boxes are built in `parent` as the game first reports them. `edges(width, height,
  // lineHeight, captionAdvance)` is the game's: where a box's lines and its caption's gap lie.
  constructor(parent, { edges }) {
    this.#parent = parent;
    this.#edges = edges;
  }

  apply(models) {
    models.forEach((model) => this.#applyGroupBox(model));
  }

  #applyGroupBox(model) {
    let box = this.#boxes.get(model.index);
    if (!box) {
      box = buildGroupBox(this.#parent, model);
      this.#boxes.set(model.index, box);
    }
    const { root, dark, light, caption } = box;
    place(root, model);
    root.hidden = !model.visible;
    root.style.display = model.visible ? "" : "none";
    root.style.background = model.backColor;
    root.style.color = model.color;
    root.style.font = cssFont(model);
    root.setAttribute("aria-label", model.caption);
    const font = cssFont(model);
    const line = lineHeight(model);
    // The game's answer is kept while the box's measures stay, so that a read-out that changes
    // costs no call into the game.
    const measures = [
      model.width,
      model.height,
      line,
      model.caption === "" ? 0 : measure(font, model.caption).width,
    ];
    if (box.measures?.join() !== measures.join()) {
      box.measures = measures;
      box.edges = this.#edges(...measures);
    }
    const { edges } = box;
    setRect(dark, edges.dark);
    setRect(light, edges.light);
    caption.textContent = model.caption;
    caption.hidden = edges.captionGap.width === 0;
    setRect(caption, edges.captionGap);
    caption.style.paddingLeft = `${edges.captionLeft - edges.captionGap.left}px`;
    caption.style.lineHeight = `${line}px`;
    caption.style.background = model.backColor;
    for (const label of model.labels) {
      applyLabel(box, label);
    }
  }
}
