// Loading: the style sheet, the fonts, the game's script and its WebAssembly. Each failure shows
// a plain message that names what could not be loaded.

import { kFontFace } from "./look.js";
import { loadFailed, showNotice, stopped } from "./notice.js";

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
