// Loading: the style sheet, the fonts, the game's script and its WebAssembly; and the plain
// messages shown in place of the window while the game loads, when it cannot run (naming what
// could not be loaded), and once it has ended.

import { kFontFace } from "./look.js";

// What stopped the page, for the tests: the files that failed to load and the errors raised.
export const errors = [];

export function showNotice(text) {
  const notice = document.getElementById("notice");
  document.getElementById("notice-text").textContent = text;
  notice.querySelector(".late")?.remove();
  notice.hidden = false;
  document.getElementById("window").hidden = true;
}

export function loadFailed(file, detail) {
  errors.push(file);
  showNotice(
    `Spelet kunde inte starta: filen ${file} gick inte att ladda` +
      (detail ? ` (${detail})` : "") +
      ". Kontrollera att den finns bredvid index.html och ladda om sidan.",
  );
}

export function stopped(reason) {
  errors.push(String(reason));
  showNotice("Ett fel stoppade spelet. Ladda om sidan för att börja om.");
}

export function gameEnded() {
  showNotice("Krokvall är avslutat. Ladda om sidan för att spela igen.");
}

// An error that nothing caught, kept for the tests.
export function recordError(message) {
  errors.push(String(message));
}

const kFonts = [
  { file: "fonts/KrokvallSans-Regular.woff2", weight: "400" },
  { file: "fonts/KrokvallSans-Bold.woff2", weight: "700" },
];
const kGameScript = "krokvall.js";
const kGameWasm = "krokvall.wasm";

function loadScript(file) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = file;
    script.onload = resolve;
    script.onerror = () => reject(new Error(file));
    document.head.appendChild(script);
  });
}

async function loadFonts() {
  await Promise.all(
    kFonts.map(async ({ file, weight }) => {
      const face = new FontFace(kFontFace, `url(${file})`, { weight });
      try {
        await face.load();
      } catch {
        throw new Error(file);
      }
      document.fonts.add(face);
    }),
  );
}

// The module fetches its .wasm through this hook, so that a failed load names the file.
function instantiateWasm(imports, receive) {
  fetch(kGameWasm, { credentials: "same-origin" })
    .then((response) => {
      if (!response.ok) {
        throw new Error(`HTTP ${response.status}`);
      }
      return WebAssembly.instantiateStreaming(response, imports);
    })
    .then((result) => receive(result.instance))
    .catch((error) => loadFailed(kGameWasm, error.message));
  return {};
}

// The game's module once everything has loaded, or null when something could not (the page then
// says what).
export async function loadGame() {
  const style = getComputedStyle(document.documentElement);
  if (style.getPropertyValue("--krokvall-style").trim() !== "1") {
    loadFailed("krokvall.css");
    return null;
  }
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiateStreaming !== "function") {
    showNotice(
      "Krokvall behöver WebAssembly, och den här webbläsaren saknar det eller har stängt av det. " +
        "Prova en nyare webbläsare, eller slå på WebAssembly.",
    );
    return null;
  }
  try {
    await loadFonts();
  } catch (error) {
    loadFailed(error.message);
    return null;
  }
  try {
    await loadScript(kGameScript);
  } catch {
    loadFailed(kGameScript);
    return null;
  }
  try {
    return await window.createKrokvall({ instantiateWasm, onAbort: stopped });
  } catch (error) {
    stopped(error);
    return null;
  }
}
