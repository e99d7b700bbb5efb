// The page's own words in the browser's language: Swedish where the player's first language is
// Swedish (sv, sv-SE, sv-FI), English otherwise. The game's own screens are the game's and
// never change.
'use strict';

(function (page) {
  const words = {
    sv: {
      startKey: 'Tryck på en tangent eller klicka för att börja',
      startTouch: 'Peka på skärmen för att börja',
      sound: '(spelet har ljud)',
      fullScreen: 'Helskärm',
      fullScreenTitle: 'Helskärm: alla tangenter går till spelet',
      playAgain: 'Spela igen',
      ended: (status) => 'Programmet har avslutats (status ' + status + ').',
      missing: (file) => 'Filen ' + file + ' saknas på servern. Ladda om sidan, eller försök senare.',
      damaged: (file) => 'Filen ' + file + ' är skadad. Ladda om sidan, eller försök senare.',
      unreachable: (file) => 'Filen ' + file + ' kunde inte hämtas. Finns det ett nätverk?',
      unsupported: 'Den här webbläsaren kan inte köra spelet (WebAssembly saknas).',
      stopped: (what) => 'kax stannade: ' + what,
      picture: 'KÄX: spelets bild',
      screenText: 'Skärmens text',
      answer: 'Svar',
      keyBar: 'Tangenter',
      // The key bar's keys: what each shows, and what a screen reader says of it.
      keyBarKeys: {
        escape: ['Esc', 'Escape'], insert: ['Ins', 'Insert'], delete: ['Del', 'Delete'],
        home: ['Home', 'Home'], end: ['End', 'End'], left: ['←', 'Vänsterpil'], right: ['→', 'Högerpil'],
        wordLeft: ['Ctrl ←', 'Ctrl+vänsterpil'], wordRight: ['Ctrl →', 'Ctrl+högerpil'],
        cutLine: ['Ctrl End', 'Ctrl+End'], tab: ['Tab', 'Tab'], keyLine: ['Ctrl T', 'Ctrl+T'],
      },
    },
    en: {
      startKey: 'Press a key or click to start',
      startTouch: 'Tap the screen to start',
      sound: '(the game plays with sound)',
      fullScreen: 'Full screen',
      fullScreenTitle: 'Full screen: every key goes to the game',
      playAgain: 'Play again',
      ended: (status) => 'The program has ended (status ' + status + ').',
      missing: (file) => 'The file ' + file + ' is missing from the server. Reload the page, or try again later.',
      damaged: (file) => 'The file ' + file + ' is damaged. Reload the page, or try again later.',
      unreachable: (file) => 'The file ' + file + ' could not be fetched. Is there a network?',
      unsupported: 'This browser cannot run the game (it has no WebAssembly).',
      stopped: (what) => 'kax stopped: ' + what,
      picture: 'KÄX: the game\'s picture',
      screenText: 'The screen\'s text',
      answer: 'Answer',
      keyBar: 'Keys',
      keyBarKeys: {
        escape: ['Esc', 'Escape'], insert: ['Ins', 'Insert'], delete: ['Del', 'Delete'],
        home: ['Home', 'Home'], end: ['End', 'End'], left: ['←', 'Left arrow'], right: ['→', 'Right arrow'],
        wordLeft: ['Ctrl ←', 'Ctrl+Left arrow'], wordRight: ['Ctrl →', 'Ctrl+Right arrow'],
        cutLine: ['Ctrl End', 'Ctrl+End'], tab: ['Tab', 'Tab'], keyLine: ['Ctrl T', 'Ctrl+T'],
      },
    },
  };
  const language = ((navigator.languages && navigator.languages[0]) || navigator.language || '').toLowerCase();
  const lang = language === 'sv' || language.startsWith('sv-') ? 'sv' : 'en';
  page.lang = lang;
  page.words = words[lang];
  document.documentElement.lang = lang;
})(window.kaxPage = {});
