// Keeps the page playable without a network. On its first visit the page installs this worker,
// which stores every file of the page in a cache named after the build; from then on the worker
// answers the page's requests from that cache. A new build has a new name, so the browser installs
// the new worker on the next visit, which fills its own cache, takes over and deletes the old one.

// Filled in by the build: the hash of the page's files, and their names.
const kBuild = "unbuilt";
const kFiles = [];

const kCachePrefix = "krokvall-";
const kCache = kCachePrefix + kBuild;

self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(kCache);
      // Asked of the server again, not of the browser's cache, which may hold the last build's.
      await cache.addAll(kFiles.map((file) => new Request(file, { cache: "no-cache" })));
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name.startsWith(kCachePrefix) && name !== kCache) {
          await caches.delete(name);
        }
      }
      await self.clients.claim();
    })(),
  );
});

// The cache, opened once for all the requests of a visit, which come at once.
let opened = null;

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") {
    return;
  }
  event.respondWith(
    (async () => {
      opened ??= caches.open(kCache);
      const stored = await (await opened).match(event.request, { ignoreSearch: true });
      return stored || fetch(event.request);
    })(),
  );
});
