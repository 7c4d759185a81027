// Installs the page's service worker (service-worker.js), which keeps the game playable without a
// network once it has been visited. Browsers allow one only on a secure origin (HTTPS, or this
// machine's own addresses); anywhere else, or when it fails to install, the page plays as it
// would without one, and there is nothing to tell the player.

if (window.isSecureContext && "serviceWorker" in navigator) {
  window.addEventListener("load", () => {
    navigator.serviceWorker.register("service-worker.js").catch(() => {});
  });
}
