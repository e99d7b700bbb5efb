// The page kept for playing offline: its service worker (kax-worker.js, made with the site)
// holds this build's files and answers from them when the network does not. It is registered
// once the page has loaded, so that keeping the files does not slow its start; where there
// are no service workers (http: on a LAN address, a private window) or the registration fails,
// the page plays from the network as it would without one.
'use strict';

if (navigator.serviceWorker) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('kax-worker.js', { updateViaCache: 'none' }).catch(() => {});
  });
}
