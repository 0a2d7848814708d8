'use strict';
// The page's service worker: keeps every file of one build after the first visit, so the game
// starts and plays with no network (the saved progress is in IndexedDB, beside it).
//
// One build, one cache: web/finish_site.py writes the build's stamp and its files with their
// SHA-256 digests here. The worker installs only when every file it fetched has the digest of
// this build (a file of another build, fetched while the site was being replaced, fails the
// install, which the browser tries again at the next visit), and it answers only from its own
// cache, so a page never gets files of two builds. A new build's worker waits until the page
// asks it to take over (the page tells the player a new version is ready); the first one takes
// over at once.
const BUILD = '@BUILD@';
const FILES = @FILES@;  // {"name": "sha-256 in hex"}, relative to the worker's folder
const CACHE = 'traproad-' + BUILD;
const PREFIX = 'traproad-';

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function keep(cache, name) {
  // Checked with the server (a copy the page has just fetched comes from the browser's cache
  // when the server says it is unchanged, so nothing is downloaded twice); the digest check
  // below turns away a copy of any other build.
  const response = await fetch(new Request(name, { cache: 'no-cache' }));
  if (!response.ok) throw new Error(name + ': ' + response.status);
  const body = await response.clone().arrayBuffer();
  const digest = hex(await crypto.subtle.digest('SHA-256', body));
  if (digest !== FILES[name]) throw new Error(name + ' is not of build ' + BUILD);
  await cache.put(name, response);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    await caches.delete(CACHE);  // a half-made cache of an install that failed
    const cache = await caches.open(CACHE);
    await Promise.all(Object.keys(FILES).map((name) => keep(cache, name)));
    if (!self.registration.active) await self.skipWaiting();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '') name = 'index.html';
  if (!(name in FILES)) return;  // not the page's (a test's input script, say): the network's
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(name);
    return kept || fetch(request);
  })());
});
