// vexilune's page: starts the program, and ties together what the page's
// other scripts do (page_*.js: what it says, storage, the picture, full
// screen, the sound, the keys, loading) with the bar and the help line.
'use strict';

(function (page) {
  const kParts = ['note', 'storage', 'present', 'toggleFullScreen', 'audio', 'sendKey', 'start'];
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const missing = kParts.filter((part) => !page[part]);
  if (missing.length > 0) {
    // A script of the page did not come; the loading box's line says so.
    $('stuck').textContent = 'Nothing more has come: the page could not load all its scripts. Reloading the page may help.';
    $('stuck').style.animation = 'none';
    $('stuck').style.visibility = 'visible';
    return;
  }
  const { audio, storage } = page;

  let failed = false;
  page.failed = () => failed;
  page.showMessage = function (text) {
    failed = true;
    $('message-text').textContent = text;
    $('progress').hidden = true;
    $('progress-text').textContent = '';
    $('message').hidden = false;
    canvas.hidden = true;
    page.announce(text);
  };

  // The picture tapped or clicked: Space on the title (the gesture that
  // opens the sound), a new start on the goodbye.
  canvas.addEventListener('click', () => {
    canvas.focus({ preventScroll: true });
    if (ended !== null) startAgain();
    else if (/hit space/i.test($('screen-text').textContent)) page.sendKey('Space', ' ');
  });

  // The help line in full, and in short where the bar is narrow.
  function help(text, short = text) {
    const line = $('help');
    if (line.dataset.text === text) return;
    line.dataset.text = text;
    line.replaceChildren();
    for (const [words, kind] of [[text, 'long'], [short, 'short']]) {
      const span = document.createElement('span');
      span.className = kind;
      span.textContent = words;
      if (kind === 'short') span.setAttribute('aria-hidden', 'true');
      line.appendChild(span);
    }
    line.title = text;
    page.announce(text);
  }

  // --- The program's end ---------------------------------------------------------
  let ended = null;
  const storedConfig = storage.load();
  function programEnded(status) {
    ended = { status };
    const soundError = status !== 0 && storedConfig !== null && /^\s*Sound Error/.test($('screen-text').textContent);
    $('again').hidden = false;
    $('forget-again').hidden = !soundError;
    $('forget').hidden = soundError;
    const again = page.touchDevice ? 'Tap the picture or Start again' : 'Space or Enter starts it again';
    const againShort = page.touchDevice ? 'Tap to start again' : 'Space: again';
    if (soundError) help('The sound setup kept in this browser did not work: forget it and start again to run the setup.', 'The setup did not work');
    else if (status === 0) help('The show has ended. ' + again + '.', againShort);
    else help('The program ended with an error (the line on the screen says which). ' + again + '.', 'Error. ' + againShort);
  }
  function startAgain() {
    window.location.reload();
  }

  // --- The bar ---------------------------------------------------------------
  // A button clicked with the mouse hands the focus back to the picture, so
  // that the keys keep going to the program.
  const backToPicture = (event) => {
    if (event.detail > 0) canvas.focus({ preventScroll: true });
  };
  $('full-screen').addEventListener('click', (event) => {
    backToPicture(event);
    page.toggleFullScreen();
  });
  $('again').addEventListener('click', startAgain);
  $('forget').addEventListener('click', (event) => {
    backToPicture(event);
    storage.forget();
  });
  $('forget-again').addEventListener('click', () => {
    if (storage.forget()) startAgain();
  });
  window.addEventListener('keydown', (event) => {
    if (ended !== null && !event.repeat && (event.code === 'Space' || event.code === 'Enter')) startAgain();
  });
  window.addEventListener('resize', page.fit);
  document.addEventListener('fullscreenchange', page.fit);
  $('stage').addEventListener('pointerdown', () => {
    if (!canvas.hidden) canvas.focus({ preventScroll: true });
  });

  // What the page offers for checking it from outside (tests, benchmarks).
  window.vexilune = {
    audioState: () => (audio.context ? audio.context.state : 'none'),
    audioKind: () => audio.kind || 'none',
    framesPlayed: () => audio.framesPlayed(),
    // The output's clock as the program reads it, and the context's own.
    audioClock: () => (audio.context ? [audio.now(), audio.context.currentTime] : null),
    ended: () => ended,
    screenText: () => $('screen-text').textContent,
    announcements: page.announced,
    repeatsIgnored: page.repeatsIgnored,
    frame: page.frame,
    scaledHere: page.scaledHere,
    softwareRenderer: page.softwareRenderer,
    presented: page.presented,
    firstPictureMs: page.firstPictureMs,
    firstTitleMs: page.firstTitleMs,
  };

  // The script is here: the line for its absence never shows.
  $('stuck').hidden = true;
  $('bar').hidden = false;
  if (page.touchDevice) page.buildTouchKeys();
  page.showDigitsFor('');
  if (page.touchDevice) help('Tap the picture to start the show, Esc to end it.', 'Tap to start, Esc ends');
  else help('Space starts the show, Esc ends it.', 'Space starts, Esc ends');
  page.fit();
  page.loadSharp();
  page.start(storedConfig, {
    present: page.present,
    textLines: (text, attributes) => {
      page.showDigitsFor(text);
      page.screenChanged(text, attributes);
    },
    toggleFullScreen: page.toggleFullScreen,
    audio,
    programEnded,
  });
})((window.VexilunePage = window.VexilunePage || {}));
