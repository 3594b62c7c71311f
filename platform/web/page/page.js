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

  // The stage tapped or clicked anywhere (the picture or the black around
  // it): Space on the title (the gesture that opens the sound), a new start
  // on the goodbye.
  $('stage').addEventListener('click', () => {
    if (canvas.hidden) return;
    canvas.focus({ preventScroll: true });
    if (ended !== null) startAgain();
    else if (place === 'title' && /hit space/i.test($('screen-text').textContent)) page.sendKey('Space', ' ');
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

  // --- Where the visitor is: the setup, the title, the show, the goodbye ------
  let place = null;
  let setupSaved = false;
  let setupCancelled = false;
  const touch = page.touchDevice;
  // The help line for each place, in full and short.
  const kHelp = {
    setup: touch ? ['The sound setup: the keys below choose (↑ ↓), take (Enter) and cancel (Esc).', 'Setup: keys below']
      : ['The sound setup: the arrows choose, Enter takes, Esc cancels.', 'Arrows, Enter, Esc'],
    title: touch ? ['Tap the picture to start the show.', 'Tap to start'] : ['Space starts the show, Esc ends it.', 'Space starts, Esc ends'],
    cancelled: touch ? ['The sound setup was cancelled: the show needs it. "Run the setup" runs it again.', 'Setup cancelled']
      : ['The sound setup was cancelled: the show needs it. Enter on "Run the setup" runs it again.', 'Setup cancelled'],
    show: touch ? ['Esc on the keys below ends the show.', 'Esc ends the show'] : ['Esc ends the show; F11 or Alt+Enter: full screen.', 'Esc ends the show'],
  };
  function enter(where) {
    if (place === where || place === 'goodbye') return;
    const from = place;
    place = where;
    if (where === 'title' && from === 'setup' && !setupSaved) {
      setupCancelled = true;
      $('again').textContent = 'Run the setup';
      $('again').hidden = false;
      help(...kHelp.cancelled);
    } else if (where !== 'goodbye') {
      help(...kHelp[where]);
    }
    if (where === 'show') page.announce('The show has started.');
  }
  page.soundMayStart = () => place === 'title';
  page.setupSaved = () => (setupSaved = true);
  function textLines(text) {
    if (/hit space|initializing/i.test(text)) enter('title');
    else if ((place === null || place === 'setup') && /Sound Kit configuration/.test(text)) enter('setup');
  }
  function present(pixels, width, height) {
    page.present(pixels, width, height);
    if (width === 320) enter('show');
  }

  // --- The program's end ---------------------------------------------------------
  let ended = null;
  const storedConfig = storage.load();
  // The stored setup failed: every new start runs the setup again.
  let storedSetupFailed = false;
  function programEnded(status) {
    ended = { status };
    enter('goodbye');
    storedSetupFailed = status !== 0 && storedConfig !== null && /^\s*Sound Error/.test($('screen-text').textContent);
    $('again').textContent = 'Start again';
    $('again').hidden = storedSetupFailed;
    $('forget-again').hidden = !storedSetupFailed;
    $('forget').hidden = storedSetupFailed;
    const again = touch ? 'Tap the picture or Start again' : 'Space or Enter starts it again';
    const againShort = touch ? 'Tap to start again' : 'Space: again';
    if (storedSetupFailed) help('The sound setup kept in this browser did not work: a new start forgets it and runs the setup.', 'The setup did not work');
    else if (setupCancelled) help('The sound setup was cancelled, so the show had no sound card. ' + again + ': the setup runs again.', 'Cancelled. ' + againShort);
    else if (status === 0) help('The show has ended. ' + again + '.', againShort);
    else help('The program ended with an error (the line on the screen says which). ' + again + '.', 'Error. ' + againShort);
  }
  function startAgain() {
    if (storedSetupFailed && !storage.forget()) return;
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
  // The stage changes size with the window, full screen, the note and the
  // on-screen keys.
  if (window.ResizeObserver) new ResizeObserver(() => page.fit()).observe($('stage'));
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
    place: () => place,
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
  help('Loading the show…');
  page.fit();
  page.loadSharp();
  page.start(storedConfig, {
    present,
    textLines: (text, attributes) => {
      page.showDigitsFor(text);
      textLines(text);
      page.screenChanged(text, attributes);
    },
    toggleFullScreen: page.toggleFullScreen,
    audio,
    programEnded,
  });
})((window.VexilunePage = window.VexilunePage || {}));
