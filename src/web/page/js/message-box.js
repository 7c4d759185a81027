// The game's message box ("Nä!"): modal, with one OK button, which has the focus so that Enter
// answers it. The timer goes on behind it; the window takes no input until it is answered.

export class MessageBox {
  #box;
  #title;
  #prompt;
  #ok;
  #open = false;

  // `answered()` tells the game that the box was closed.
  constructor(box, { answered }) {
    this.#box = box;
    this.#title = box.querySelector("#messagebox-title");
    this.#prompt = box.querySelector("#messagebox-prompt");
    this.#ok = box.querySelector("#messagebox-ok");
    // A click beside the button, or outside the box, leaves the focus on OK.
    box.addEventListener("mousedown", (event) => {
      if (event.target !== this.#ok) {
        event.preventDefault();
      }
    });
    // Tab stays on OK.
    box.addEventListener("keydown", (event) => {
      if (event.key === "Tab") {
        event.preventDefault();
        this.#ok.focus();
      }
    });
    box.addEventListener("close", () => {
      this.#open = false;
      answered();
    });
  }

  get isOpen() {
    return this.#open;
  }

  // `message` is the game's: its title and the lines of its text, as the game split it.
  show(message) {
    this.#title.textContent = message.title;
    this.#prompt.textContent = message.lines.join("\n");
    this.#open = true;
    this.#box.showModal();
    this.#ok.focus();
  }
}
