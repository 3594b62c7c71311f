// vexilune's page, the keys: what reaches the program from the keyboard, and
// the on-screen keys of touch screens.
'use strict';

(function (page) {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const touchDevice = window.matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  const fit = () => page.fit();

  // --- Keys ------------------------------------------------------------------
  // The program listens to the whole window. Before it: Tab moves the focus
  // and never reaches it; while a button or link of the page has the focus,
  // the keys are its own (only full screen, F11 or Alt+Enter, still reaches
  // the program), until the picture takes the focus again; and a key already
  // held when the page loaded (the Space that started it again) repeats into
  // nothing until it is pressed afresh.
  const pressedHere = new Set();
  let repeatsIgnored = 0;
  function keyGuard(event) {
    const target = event.target;
    const onControl = target instanceof Element && target !== canvas && target.closest('button, a') !== null;
    const activates = event.code === 'Enter' || event.code === 'NumpadEnter';
    const fullScreen = event.code === 'F11' || (event.altKey && activates);
    if (event.code === 'Tab' || (onControl && !fullScreen)) {
      event.stopImmediatePropagation();
      return;
    }
    if (event.type === 'keyup') {
      pressedHere.delete(event.code);
    } else if (!event.repeat) {
      pressedHere.add(event.code);
    } else if (!pressedHere.has(event.code)) {
      repeatsIgnored += 1;
      event.preventDefault();
      event.stopImmediatePropagation();
    }
  }
  window.addEventListener('keydown', keyGuard, true);
  window.addEventListener('keyup', keyGuard, true);

  // A key as the keyboard would send it, for the on-screen keys and taps.
  function sendKey(code, key) {
    for (const type of ['keydown', 'keyup']) {
      window.dispatchEvent(new KeyboardEvent(type, { code, key, bubbles: true, cancelable: true }));
    }
  }

  const kTouchKeys = [
    ['↑', 'ArrowUp', 'ArrowUp', 'Up'],
    ['↓', 'ArrowDown', 'ArrowDown', 'Down'],
    ['←', 'ArrowLeft', 'ArrowLeft', 'Left'],
    ['→', 'ArrowRight', 'ArrowRight', 'Right'],
    ['Enter', 'Enter', 'Enter'],
    ['Esc', 'Escape', 'Escape'],
    ['Space', 'Space', ' '],
  ];
  const kHexDigits = '0123456789ABCDEF';

  function touchKey(label, code, key, name) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.tabIndex = -1;
    if (name) button.setAttribute('aria-label', name);
    button.dataset.code = code;
    button.addEventListener('click', (event) => {
      event.preventDefault();
      sendKey(code, key);
      canvas.focus({ preventScroll: true });
    });
    return button;
  }

  // The arrows, Enter, Esc and Space; the digits (and A to F) while the
  // setup asks for a number.
  let digitsShown = null;
  function buildTouchKeys() {
    const keys = $('keys');
    for (const [label, code, key, name] of kTouchKeys) keys.appendChild(touchKey(label, code, key, name));
    const digits = document.createElement('span');
    digits.className = 'digits';
    digits.id = 'digits';
    for (const digit of kHexDigits) {
      const code = digit <= '9' ? 'Digit' + digit : 'Key' + digit;
      digits.appendChild(touchKey(digit, code, digit));
    }
    digits.appendChild(touchKey('⌫', 'Backspace', 'Backspace', 'Backspace'));
    keys.appendChild(digits);
    keys.hidden = false;
  }

  function showDigitsFor(text) {
    if (!touchDevice) return;
    const wanted = /HEXADECIMAL/.test(text) ? kHexDigits : /DECIMAL/.test(text) ? '0123456789' : '';
    if (wanted === digitsShown) return;
    digitsShown = wanted;
    const digits = $('digits');
    digits.hidden = wanted === '';
    for (const button of digits.children) {
      button.hidden = button.dataset.code !== 'Backspace' && !wanted.includes(button.textContent);
    }
    fit();
  }

  // The picture tapped or clicked: Space on the title (the gesture that

  page.touchDevice = touchDevice;
  page.sendKey = sendKey;
  page.buildTouchKeys = buildTouchKeys;
  page.showDigitsFor = showDigitsFor;
  page.repeatsIgnored = () => repeatsIgnored;
})((window.VexilunePage = window.VexilunePage || {}));
