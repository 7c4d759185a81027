// Installs the page's service worker (service-worker.js), which keeps the game playable without a
// network once it has been visited. Browsers allow one only on a secure origin (HTTPS, or this
// machine's own addresses); anywhere else, or when it fails to install, the page plays as it
// would without one, and there is nothing to tell the player.

// A visit asks at once whether there is a new build, which the browser would do only some seconds
// later: the worker of a new build is then installed while the player plays, and the next visit
// shows the new build. The running page goes on with its own build's files to its end, whichever
// worker answers them, since each file's name carries its content's hash.
if (window.isSecureContext && "serviceWorker" in navigator) {
  navigator.serviceWorker
    .getRegistration()
    .then((registration) => registration?.update())
    .catch(() => {});
  window.addEventListener("load", () => {
    navigator.serviceWorker.register("service-worker.js").catch(() => {});
  });
}
