// Loading: the style sheet, the fonts, the game's script and its WebAssembly; and the plain
// messages shown in place of the window while the game loads, when it cannot run (naming what
// could not be loaded), and once it has ended.

import { kFontFace } from "./look.js";

// What stopped the page, for the tests: the files that failed to load and the errors raised.
export const errors = [];

export function showNotice(text) {
  const notice = document.getElementById("notice");
  document.getElementById("notice-text").textContent = text;
  scriptRuns();
  notice.hidden = false;
  document.getElementById("window").hidden = true;
}

// The window in place of the notice, once the game runs.
export function showWindow() {
  scriptRuns();
  document.getElementById("notice").hidden = true;
  document.getElementById("window").hidden = false;
}

// The script runs: no more the style sheet's message that it has not.
function scriptRuns() {
  document.querySelector("#notice .late")?.remove();
}

export function loadFailed(file, detail, late) {
  errors.push(file);
  showNotice(
    `Spelet kunde inte starta: filen ${file} ` +
      (late
        ? `har inte kommit fram på ${late} sekunder. Kontrollera nätverket`
        : `gick inte att ladda${detail ? ` (${detail})` : ""}. Kontrollera att den finns bredvid ` +
          "index.html") +
      " och försök igen.",
  );
  const retry = document.getElementById("notice-retry");
  retry.hidden = false;
  retry.onclick = () => location.reload();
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

const kTimeLimit = 10000; // ms each file may take to arrive

const kFonts = [
  { file: "fonts/KrokvallSans-Regular.woff2", weight: "400" },
  { file: "fonts/KrokvallSans-Bold.woff2", weight: "700" },
];
// The game's fonts, each a file and its face, not yet loaded; `root` is the page's address.
export function gameFonts(root) {
  return kFonts.map(({ file, weight }) => ({
    file,
    face: new FontFace(kFontFace, `url(${new URL(file, root).href})`, { weight }),
  }));
}

const kGameScript = "krokvall.js";
const kGameWasm = "krokvall.wasm";

// `loading`, failing with `late` (seconds) past the limit.
function inTime(loading) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject({ late: kTimeLimit / 1000 }), kTimeLimit);
  });
  return Promise.race([loading, late]).finally(() => clearTimeout(timer));
}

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
    gameFonts(document.baseURI).map(async ({ file, face }) => {
      try {
        await inTime(face.load());
      } catch (error) {
        throw Object.assign(new Error(file), { late: error.late });
      }
      document.fonts.add(face);
    }),
  );
}

function fetchAndCompile(options) {
  return fetch(kGameWasm, { credentials: "same-origin", ...options }).then((response) => {
    if (!response.ok) {
      throw new Error(`HTTP ${response.status}`);
    }
    return WebAssembly.compileStreaming(response);
  });
}

// The caches of the page's service worker (service-worker.js), whose names it begins with.
const kOfflineCaches = "krokvall-";

// The game's WebAssembly, fetched and compiled while the fonts and the game's script load. One
// that does not compile may have come from the service worker's cache, kept from a broken load:
// the cache is dropped, and the file asked of the server; the worker fills its cache again.
function compileWasm() {
  return inTime(
    fetchAndCompile().catch(async (error) => {
      if (!(error instanceof WebAssembly.CompileError) || typeof caches !== "object") {
        throw error;
      }
      for (const name of await caches.keys()) {
        if (name.startsWith(kOfflineCaches)) {
          await caches.delete(name);
        }
      }
      return fetchAndCompile({ cache: "reload" });
    }),
  );
}

// The module takes its compiled .wasm through this hook, so that a failed or stalled load names
// the file.
function wasmHook(compiling) {
  return (imports, receive) => {
    compiling
      .then((module) => WebAssembly.instantiate(module, imports))
      .then((instance) => receive(instance))
      .catch((error) => loadFailed(kGameWasm, error.message, error.late));
    return {};
  };
}

// The game's module once everything has loaded, or null when something could not (the page then
// says what).
export async function loadGame() {
  scriptRuns();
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
  // Everything loads at once; a failure is named in this order.
  const compiling = compileWasm();
  compiling.catch(() => {}); // named when the module asks for it
  const fonts = loadFonts();
  const script = inTime(loadScript(kGameScript));
  script.catch(() => {});
  try {
    await fonts;
  } catch (error) {
    loadFailed(error.message, null, error.late);
    return null;
  }
  try {
    await script;
  } catch (error) {
    loadFailed(kGameScript, null, error.late);
    return null;
  }
  try {
    return await window.createKrokvall({ instantiateWasm: wasmHook(compiling), onAbort: stopped });
  } catch (error) {
    stopped(error);
    return null;
  }
}
