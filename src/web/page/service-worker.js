// Keeps the page playable without a network. On its first visit the page installs this worker,
// which stores every file of the page in a cache named after the build; from then on the worker
// answers the page's requests from that cache. A new build has a new name, so the browser installs
// the new worker on the next visit, which fills its own cache, takes over and deletes the old one.
//
// The worker stores a file only as the build made it: each request names the file's hash
// (`integrity`), and the browser refuses an answer that differs, such as a file that a host is
// still copying. A cache that lost files, or was deleted, is filled again on the next visit with
// a network.

// Filled in by the build: the hash of the page's files, their names, and each file's hash.
const kBuild = "unbuilt";
const kFiles = [];
const kIntegrity = {};

const kCachePrefix = "krokvall-";
const kCache = kCachePrefix + kBuild;

// A file of the build asked of the server again, not of the browser's cache, which may hold the
// last build's, and answered only with the build's own content.
function request(file) {
  return new Request(file, { cache: "no-cache", integrity: kIntegrity[file] });
}

// The file of the build that a request asks for, or undefined.
const kAddresses = new Map(kFiles.map((file) => [new URL(file, self.location.href).href, file]));
function listedFile(url) {
  const address = new URL(url);
  address.search = "";
  address.hash = "";
  return kAddresses.get(address.href);
}

// A file of the build asked of the server, and kept when it came; throws when it does not come
// as the build made it, or the network is away.
async function fetchAndKeep(file) {
  const response = await fetch(request(file));
  if (response.ok) {
    const cache = await caches.open(kCache);
    await cache.put(file, response.clone());
  }
  return response;
}

// Every file of the build that the cache lacks, asked of the server again; a file that does not
// come as the build made it stays out, and the next visit tries again.
async function fillCache() {
  const cache = await caches.open(kCache);
  const held = new Set((await cache.keys()).map((stored) => stored.url));
  await Promise.all(
    [...kAddresses]
      .filter(([address]) => !held.has(address))
      .map(([, file]) => fetchAndKeep(file).catch(() => {})),
  );
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(kCache);
      await cache.addAll(kFiles.map(request));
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

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") {
    return;
  }
  const file = listedFile(event.request.url);
  if (event.request.mode === "navigate") {
    // Each visit puts back whatever the cache lost.
    event.waitUntil(fillCache());
  }
  event.respondWith(
    (async () => {
      // Looked up by name each time: the page drops the cache when a file of it does not work.
      const stored = await caches.match(event.request, { cacheName: kCache, ignoreSearch: true });
      if (stored) {
        return stored;
      }
      if (file !== undefined) {
        try {
          return await fetchAndKeep(file);
        } catch {
          // Offline, or the server has another build's file by that name: as it comes.
        }
      }
      return fetch(event.request);
    })(),
  );
});
