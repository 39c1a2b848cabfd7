// The pages' service worker: keeps the built files, so that after one visit the intro, the player and
// the studio open without a network. The network is asked first (a new build is seen at once); the kept
// copy answers when it cannot be reached.
'use strict';

const kCache = 'zelvo-pages';
const kFiles = ['index.html', 'index.js', 'index.wasm.gz', 'index.wasm', 'player.html', 'player.js', 'player.wasm', 'web_audio.js',
                'studio.html', 'studio.js', 'studio.wasm', 'studio-page.js'];

self.addEventListener('install', (event) => {
  // Each file on its own: a build has index.wasm or index.wasm.gz, not both.
  event.waitUntil(caches.open(kCache).then((cache) => Promise.all(kFiles.map((f) => cache.add(f).catch(() => {}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok && response.type === 'basic') {
      const copy = response.clone();
      caches.open(kCache).then((cache) => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, {ignoreSearch: true}).then((kept) => kept || Response.error())));
});
