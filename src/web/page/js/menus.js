// The menu bar and its menus, by mouse and by keyboard: Alt and a title's access key opens a
// menu, the arrows move, Enter chooses, and an item's access key chooses the one item with it or
// steps through several. Only the left button opens a menu, as on the desktop.
//
// For assistive technology the bar is a menu bar of the ARIA pattern: each title a menu item
// that tells whether its menu is expanded, each menu named after its title, and the items that
// show or hide something check boxes that tell whether they are checked. The highlighted item has
// the keyboard focus while its menu is open; closing the menu gives the focus back to whoever had
// it before.

import { div } from "./look.js";

const kLeftButton = 0; // MouseEvent.button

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
  #focusBefore = null; // who had the keyboard focus before a menu opened

  // Built in `bar`. `choose(id)` runs a menu item; `blocked()` is true while the window takes
  // no input.
  constructor(bar, { choose, blocked }) {
    this.#bar = bar;
    this.#choose = choose;
    this.#blocked = blocked;
    // The desktop's menu bar has no menu of the browser's.
    bar.addEventListener("contextmenu", (event) => event.preventDefault());
  }

  get isOpen() {
    return this.#open >= 0;
  }

  close() {
    const hadFocus = this.#bar.contains(document.activeElement);
    this.#shut();
    const before = this.#focusBefore;
    this.#focusBefore = null;
    if (hadFocus) {
      if (before && before.isConnected) {
        before.focus({ preventScroll: true });
      }
      if (this.#bar.contains(document.activeElement)) {
        document.activeElement.blur();
      }
    }
  }

  // Every menu closed and no item highlighted, the focus left where it is.
  #shut() {
    for (const menu of this.#menus) {
      menu.title.classList.remove("open");
      menu.title.setAttribute("aria-expanded", "false");
      menu.active = -1;
      menu.items.forEach((row) => row.classList.remove("active"));
    }
    this.#open = -1;
  }

  apply(menus) {
    const open = this.#open;
    const active = open >= 0 ? this.#menus[open].active : -1;
    const focusBefore = this.#focusBefore;
    const hadFocus = this.#bar.contains(document.activeElement);
    this.#bar.replaceChildren();
    this.#model = menus;
    this.#menus = menus.map((menu, index) => this.#buildMenu(menu, index));
    if (open >= 0) {
      this.#openMenu(open);
      this.#focusBefore = focusBefore;
      if (active >= 0) {
        this.#highlight(open, Math.min(active, this.#menus[open].items.length - 1));
      } else if (hadFocus) {
        this.#menus[open].title.focus({ preventScroll: true });
      }
    }
  }

  #buildMenu(menu, index) {
    const name = menu.title.caption;
    const title = div("menu-title");
    title.id = `menu-${index}`;
    title.tabIndex = -1;
    title.setAttribute("role", "menuitem");
    title.setAttribute("aria-haspopup", "menu");
    title.setAttribute("aria-expanded", "false");
    title.setAttribute("aria-label", name);
    if (menu.title.accessKey) {
      title.setAttribute("aria-keyshortcuts", `Alt+${menu.title.accessKey.toUpperCase()}`);
    }
    title.dataset.menu = name;
    const caption = document.createElement("span");
    caption.className = "menu-caption";
    caption.append(...captionNodes(menu.title));
    const popup = div("menu-popup");
    popup.setAttribute("role", "menu");
    popup.setAttribute("aria-label", name);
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
      row.id = `menu-${index}-${items.length}`;
      row.tabIndex = -1;
      if (item.toggles) {
        row.setAttribute("role", "menuitemcheckbox");
        row.setAttribute("aria-checked", item.checked ? "true" : "false");
      } else {
        row.setAttribute("role", "menuitem");
      }
      if (!item.enabled) {
        row.setAttribute("aria-disabled", "true");
      }
      row.dataset.id = item.id;
      row.dataset.caption = item.caption;
      const check = document.createElement("span");
      check.className = "check";
      check.setAttribute("aria-hidden", "true");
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
      if (event.button !== kLeftButton) {
        return;
      }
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
    if (this.#open < 0 && !this.#bar.contains(document.activeElement)) {
      this.#focusBefore = document.activeElement;
    }
    const hadFocus = this.#bar.contains(document.activeElement);
    this.#shut();
    this.#open = index;
    const title = this.#menus[index].title;
    title.classList.add("open");
    title.setAttribute("aria-expanded", "true");
    if (firstItem) {
      this.#highlight(index, 0);
    } else if (hadFocus) {
      // The menu another title had open: its item's focus goes to this title.
      title.focus({ preventScroll: true });
    }
  }

  // The highlighted item takes the focus, which a screen reader reads.
  #highlight(menuIndex, itemIndex) {
    const menu = this.#menus[menuIndex];
    menu.active = itemIndex;
    menu.items.forEach((row, i) => row.classList.toggle("active", i === itemIndex));
    if (itemIndex >= 0 && itemIndex < menu.items.length) {
      menu.items[itemIndex].focus({ preventScroll: true });
    }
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

  // A key that went down, which the keyboard's one listener (keyboard.js) offers the menus before
  // anything else of the page sees it: true when the menus have it. Alt and a title's access key
  // opens that menu, and an open menu has every key, as the desktop's does, whoever has the focus
  // behind it (the mouse opens a menu without moving the focus); it acts on the keys it answers.
  takeKey(event) {
    if (this.#blocked()) {
      return false;
    }
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    if (event.altKey && !event.ctrlKey && !event.metaKey) {
      const index = this.#model.findIndex((menu) => pressedKey(menu.title) === key);
      if (index >= 0) {
        event.preventDefault();
        this.#openMenu(index, true);
        return true;
      }
      return this.isOpen;
    }
    if (!this.isOpen) {
      return false;
    }
    this.#menuKey(event, key);
    return true;
  }

  // A key in the open menu.
  #menuKey(event, key) {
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
