// The page kept for playing offline: its service worker (kax-worker.js, made with the site)
// holds this build's files and answers from them when the network does not. Where there are
// no service workers (http: on a LAN address, a private window) or the registration fails, the
// page plays from the network as it would without one. All of it waits for the page's load:
// even a look at navigator.serviceWorker slows the first frame of a first visit.
'use strict';

window.addEventListener('load', () => {
  if (navigator.serviceWorker) {
    navigator.serviceWorker.register('kax-worker.js', { updateViaCache: 'none' }).catch(() => {});
  }
});
