// The page's service worker: the game's files from a cache of this version, so that the game
// starts without the network from the second visit on. The build writes the version and the
// files; a new build makes a new worker, which the browser finds on its next check of this file
// (sent to be revalidated every time), installs beside the running one and puts in charge at once,
// so that the next start of the game is the new version.
const version = '@VERSION@';
const cacheName = 'deflect-' + version;
const files = [@FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('deflect-') && n !== cacheName).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  // The page comes under its address with any flags in the query (?args=...): one cached page.
  const lookup = request.mode === 'navigate'
    ? caches.open(cacheName).then((cache) => cache.match('./'))
    : caches.open(cacheName).then((cache) => cache.match(request, { ignoreSearch: true }));
  event.respondWith(lookup.then((hit) => hit || fetch(request)));
});
