// Runs even from a file, where modules do not.

"use strict";

if (location.protocol === "file:") {
  document.getElementById("notice-text").textContent =
    "Krokvall måste hämtas över HTTP, inte öppnas som fil: starta ./scripts/play-web.sh och " +
    "öppna http://127.0.0.1:8000/.";
  document.querySelector("#notice .late")?.remove();
}
