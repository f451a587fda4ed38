// Keeps the playground working offline: every file the page asks its own folder for is kept,
// and served from what was kept when the network fails. The network comes first, so that a
// published update is seen at once.
//
// The files the page loaded before this worker took charge of it (the page itself, its
// modules, velk.wasm, the gallery, and csound.js when the first Play came that early) never
// passed through it: the page names them in a message once the worker is active, and they are
// kept from the browser's own cache. Nothing is fetched that the page did not fetch itself, so
// Csound still comes only with the first Play.
const CACHE = 'velk-playground-1';

self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

const ours = (url) => new URL(url).origin === self.location.origin;

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !ours(request.url)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch (error) {
      const kept = await cache.match(request, { ignoreSearch: true });
      if (kept) return kept;
      throw error;
    }
  })());
});

// {keep: [url, ...]}: the files the page has loaded, kept if they are not kept yet.
self.addEventListener('message', (event) => {
  const urls = event.data && Array.isArray(event.data.keep) ? event.data.keep.filter((u) => typeof u === 'string') : [];
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    for (const url of urls) {
      const plain = url.replace(/#.*$/, '');
      try {
        if (!ours(plain) || await cache.match(plain, { ignoreSearch: true })) continue;
        const response = await fetch(plain, { cache: 'force-cache' });
        if (response.ok) await cache.put(plain, response);
      } catch {
        // Not an address, or offline already: kept the next time the page fetches it.
      }
    }
  })());
});
