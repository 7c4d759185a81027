// Plain messages in place of the window: while the game loads, when it cannot run, and once it
// has ended.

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
