// Keeps the page playable without a network. On its first visit the page installs this worker,
// which stores every file of the page in a cache named after the build; from then on the worker
// answers the page's requests from that cache. A new build has a new name, so the browser installs
// the new worker on the next visit, which fills its own cache, takes over and deletes the old one.
//
// The worker stores a file only as the build made it: each request names the file's hash
// (`integrity`), and the browser refuses an answer that differs, such as a file that a host is
// still copying. It answers only with content that has that hash too, since whatever else runs on
// the page's origin may write into its cache: each copy is checked when the worker first reads
// it, and kept in memory for the worker's later answers; a copy that differs is asked of the
// server again (offline, of the browser's own cache), checked alike, and put in its place.
// Without a whole copy from either, the player is told so. A cache that lost files, or holds one
// that differs, or was deleted, is filled again on the next visit with a network.

// Filled in by the build: the hash of the page's files, their names, and each file's hash.
const kBuild = "unbuilt";
const kFiles = [];
const kIntegrity = {};

const kCachePrefix = "krokvall-";
const kCache = kCachePrefix + kBuild;
const kDigest = "SHA-256"; // the hash that `integrity` names
const kIntegrityPrefix = "sha256-";

// A file of the build asked of the server again, not of the browser's cache, which may hold the
// last build's, and answered only with the build's own content; with `cache` "force-cache", of
// the browser's cache, whatever its age, as the server last sent it.
function request(file, cache = "no-cache") {
  return new Request(file, { cache, integrity: kIntegrity[file] });
}

// The file of the build that a request asks for, or undefined.
const kAddresses = new Map(kFiles.map((file) => [new URL(file, self.location.href).href, file]));
function listedFile(url) {
  const address = new URL(url);
  address.search = "";
  address.hash = "";
  return kAddresses.get(address.href);
}

// Whether `body` is the file's content as the build made it.
async function isBuilds(file, body) {
  const digest = new Uint8Array(await crypto.subtle.digest(kDigest, body));
  return kIntegrityPrefix + btoa(String.fromCharCode(...digest)) === kIntegrity[file];
}

// Whether `response` (whose body it reads) holds the file as the build made it.
async function asBuilt(file, response) {
  return response.ok && isBuilds(file, await response.arrayBuffer());
}

// The files of the build whose cached copies this worker has read and found whole, each with its
// content and its answer's status and headers, for as long as the worker runs: later answers come
// from here, checked already, whatever is written into the cache meanwhile (the visit's filling
// of the cache checks the cache itself).
const gChecked = new Map();

// The cache's copy of a file of the build as an answer, when it holds the build's content;
// otherwise undefined.
async function checkedCopy(file) {
  let checked = gChecked.get(file);
  if (checked === undefined) {
    // Looked up by name: the page drops the cache when a file of it does not work.
    const stored = await caches.match(file, { cacheName: kCache });
    if (!stored?.ok) {
      return undefined;
    }
    const body = await stored.arrayBuffer();
    if (!(await isBuilds(file, body))) {
      return undefined;
    }
    const { status, statusText, headers } = stored;
    checked = { body, init: { status, statusText, headers: [...headers] } };
    gChecked.set(file, checked);
  }
  return new Response(checked.body, checked.init);
}

// A file of the build asked of the server, or, when that fails (offline, or the server has
// another build's file by that name), of the browser's cache as the server last sent it; kept
// when it came, in place of any copy the cache held. Throws when it does not come as the build
// made it.
async function fetchAndKeep(file) {
  let response;
  try {
    response = await fetch(request(file));
  } catch {
    response = await fetch(request(file, "force-cache"));
  }
  if (response.ok) {
    const cache = await caches.open(kCache);
    await cache.put(file, response.clone());
  }
  return response;
}

// Every file of the build that the cache lacks, or holds with other content, asked of the server
// again once the visit's page has been answered; a file that does not come as the build made it
// stays out, and the next visit tries again. The files it lacks are asked for at once; the copies
// it holds are checked one at a time, so that the page's own requests, each checked as it is
// answered, come first.
async function fillCache(answered) {
  await answered.catch(() => {});
  const cache = await caches.open(kCache);
  const held = new Set((await cache.keys()).map((stored) => stored.url));
  const isHeld = (file) => held.has(new URL(file, self.location.href).href);
  const fetching = Promise.all(
    kFiles.filter((file) => !isHeld(file)).map((file) => fetchAndKeep(file).catch(() => {})),
  );
  for (const file of kFiles.filter(isHeld)) {
    const stored = await cache.match(file);
    if (stored && !(await asBuilt(file, stored))) {
      await fetchAndKeep(file).catch(() => {});
    }
  }
  await fetching;
}

const kUnavailable = 503;
const kNoticeTitle = "Krokvall av Lindeborr";
const kOffline =
  "saknas eller är skadad, och utan nätverk går den inte att hämta igen. Anslut till nätverket " +
  "och ladda om sidan.";

// What the player sees in place of a file that neither the cache nor the network has whole: for
// the page itself a page that says so, for a file of the page a failed answer, which the page
// names the file for.
function notice(file, navigating) {
  if (!navigating) {
    return new Response(`Den sparade kopian av filen ${file} ${kOffline}`, {
      status: kUnavailable,
      headers: { "Content-Type": "text/plain; charset=utf-8" },
    });
  }
  const page =
    '<!doctype html><html lang="sv"><head><meta charset="utf-8">' +
    '<meta name="viewport" content="width=device-width, initial-scale=1">' +
    `<title>${kNoticeTitle}</title></head>` +
    '<body style="font: 16px sans-serif; margin: 2em; max-width: 40em">' +
    `<p id="notice-text">Spelet kunde inte starta: den sparade kopian av sidan ${kOffline}</p>` +
    '<p><a href="">Försök igen</a></p></body></html>';
  return new Response(page, {
    status: kUnavailable,
    headers: { "Content-Type": "text/html; charset=utf-8" },
  });
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(kCache);
      await cache.addAll(kFiles.map((file) => request(file)));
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
  const navigating = event.request.mode === "navigate";
  if (file === undefined) {
    if (navigating) {
      event.waitUntil(fillCache(Promise.resolve()));
    }
    return;
  }
  const answer = (async () => {
    const copy = await checkedCopy(file).catch(() => undefined);
    if (copy) {
      return copy;
    }
    try {
      return await fetchAndKeep(file);
    } catch {
      // Neither the server nor the browser has it as the build made it.
    }
    try {
      // The server's file as it is now, another build's: the page of that build, whose own
      // worker then takes over.
      return await fetch(new Request(event.request, { cache: "no-store" }));
    } catch {
      return notice(file, navigating);
    }
  })();
  event.respondWith(answer);
  if (navigating) {
    // Each visit puts back whatever the cache lost, or holds changed.
    event.waitUntil(fillCache(answer));
  }
});
