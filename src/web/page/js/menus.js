// The menu bar and its menus, by mouse and by keyboard: Alt and a title's access key opens a
// menu, the arrows move, Enter chooses, and an item's access key chooses the one item with it or
// steps through several.

import { div } from "./look.js";

// A title's or an item's caption as shown, its access key underlined where the game says it is.
function captionNodes({ caption, accessKey, accessAt }) {
  if (accessAt < 0) {
    return [document.createTextNode(caption)];
  }
  const key = document.createElement("span");
  key.className = "access";
  const end = accessAt + accessKey.length;
  key.textContent = caption.slice(accessAt, end);
  return [
    document.createTextNode(caption.slice(0, accessAt)),
    key,
    document.createTextNode(caption.slice(end)),
  ];
}

// The access key as a key press names it, or null.
function pressedKey(item) {
  return item.accessKey === "" ? null : item.accessKey.toLowerCase();
}

export class Menus {
  #bar;
  #choose;
  #blocked;
  #menus = []; // each title's elements, its shown rows and its highlighted row
  #model = []; // the menus as last reported
  #open = -1;

  // Built in `bar`. `choose(id)` runs a menu item; `blocked()` is true while the window takes
  // no input.
  constructor(bar, { choose, blocked }) {
    this.#bar = bar;
    this.#choose = choose;
    this.#blocked = blocked;
    document.addEventListener("keydown", (event) => this.#onKey(event));
  }

  get isOpen() {
    return this.#open >= 0;
  }

  close() {
    for (const menu of this.#menus) {
      menu.title.classList.remove("open");
      menu.active = -1;
      menu.items.forEach((row) => row.classList.remove("active"));
    }
    this.#open = -1;
  }

  apply(menus) {
    const open = this.#open;
    this.#bar.replaceChildren();
    this.#model = menus;
    this.#menus = menus.map((menu, index) => this.#buildMenu(menu, index));
    if (open >= 0) {
      this.#openMenu(open);
    }
  }

  #buildMenu(menu, index) {
    const title = div("menu-title");
    title.setAttribute("role", "menuitem");
    title.setAttribute("aria-haspopup", "true");
    title.dataset.menu = menu.title.caption;
    const caption = document.createElement("span");
    caption.className = "menu-caption";
    caption.append(...captionNodes(menu.title));
    const popup = div("menu-popup");
    popup.setAttribute("role", "menu");
    const items = [];
    for (const item of menu.items) {
      if (!item.visible) {
        continue;
      }
      if (item.separator) {
        const line = div("menu-separator");
        line.setAttribute("role", "separator");
        popup.appendChild(line);
        continue;
      }
      const row = div("menu-item" + (item.enabled ? "" : " disabled"));
      row.setAttribute("role", "menuitemcheckbox");
      row.setAttribute("aria-checked", item.checked ? "true" : "false");
      row.dataset.id = item.id;
      row.dataset.caption = item.caption;
      const check = document.createElement("span");
      check.className = "check";
      check.textContent = item.checked ? "✓" : "";
      const text = document.createElement("span");
      text.className = "text";
      text.append(...captionNodes(item));
      row.append(check, text);
      // Only a pointer that moves takes the highlight from the keys.
      row.addEventListener("pointermove", () => this.#highlight(index, items.indexOf(row)));
      row.addEventListener("click", (event) => {
        event.stopPropagation();
        this.#run(item);
      });
      popup.appendChild(row);
      items.push(row);
    }
    title.append(caption, popup);
    title.addEventListener("pointerdown", (event) => {
      event.stopPropagation();
      if (event.target.closest(".menu-popup")) {
        return;
      }
      event.preventDefault();
      if (this.#open === index) {
        this.close();
      } else {
        this.#openMenu(index);
      }
    });
    title.addEventListener("pointerenter", () => {
      if (this.#open >= 0 && this.#open !== index) {
        this.#openMenu(index);
      }
    });
    this.#bar.appendChild(title);
    return { title, popup, items, active: -1 };
  }

  #openMenu(index, firstItem = false) {
    this.close();
    this.#open = index;
    this.#menus[index].title.classList.add("open");
    if (firstItem) {
      this.#highlight(index, 0);
    }
  }

  #highlight(menuIndex, itemIndex) {
    const menu = this.#menus[menuIndex];
    menu.active = itemIndex;
    menu.items.forEach((row, i) => row.classList.toggle("active", i === itemIndex));
  }

  #run(item) {
    this.close();
    if (!item.enabled || this.#blocked()) {
      return;
    }
    this.#choose(item.id);
  }

  // The model of a shown row.
  #itemModel(menuIndex, itemIndex) {
    const row = this.#menus[menuIndex].items[itemIndex];
    return this.#model[menuIndex].items.find((item) => item.id === row.dataset.id);
  }

  #onKey(event) {
    if (this.#blocked()) {
      return;
    }
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    // Alt and a title's access key opens that menu.
    if (event.altKey && !event.ctrlKey && !event.metaKey) {
      const index = this.#model.findIndex((menu) => pressedKey(menu.title) === key);
      if (index >= 0) {
        event.preventDefault();
        this.#openMenu(index, true);
      }
      return;
    }
    if (this.#open < 0) {
      return;
    }
    const open = this.#open;
    const menu = this.#menus[open];
    const count = menu.items.length;
    const handled = () => event.preventDefault();
    if (key === "Escape") {
      handled();
      this.close();
    } else if (key === "Tab") {
      // An open menu keeps the keyboard: Tab would move it on, to the speed bar or out of the
      // page, with the menu still open.
      handled();
    } else if (key === "ArrowDown") {
      handled();
      this.#highlight(open, (menu.active + 1) % count);
    } else if (key === "ArrowUp") {
      handled();
      this.#highlight(open, (menu.active - 1 + count) % count);
    } else if (key === "ArrowRight" || key === "ArrowLeft") {
      handled();
      const step = key === "ArrowRight" ? 1 : -1;
      this.#openMenu((open + step + this.#menus.length) % this.#menus.length, true);
    } else if (key === "Enter" || key === " ") {
      handled();
      if (menu.active >= 0) {
        this.#run(this.#itemModel(open, menu.active));
      }
    } else if (key.length === 1) {
      // An item's access key: one item with it is chosen, several are stepped through.
      const matching = [];
      this.#model[open].items
        .filter((item) => item.visible && !item.separator)
        .forEach((item, i) => {
          if (pressedKey(item) === key) {
            matching.push(i);
          }
        });
      if (matching.length === 1) {
        handled();
        this.#run(this.#itemModel(open, matching[0]));
      } else if (matching.length > 1) {
        handled();
        const next = matching.find((i) => i > menu.active);
        this.#highlight(open, next !== undefined ? next : matching[0]);
      }
    }
  }
}
