// vexilune's page: SOUND.CFG kept in the browser's storage, as hex under one
// key.
'use strict';

(function (page) {
  const kStorageKey = 'vexilune/SOUND.CFG';
  const note = (text) => page.note(text);

  const storage = {
    load() {
      try {
        const hex = window.localStorage.getItem(kStorageKey);
        if (hex === null) return null;
        if (!/^([0-9a-f]{2})+$/i.test(hex)) {
          window.localStorage.removeItem(kStorageKey);
          note('The sound setup kept in this browser could not be read, so the page dropped it: the setup runs again.');
          return null;
        }
        return Uint8Array.from(hex.match(/../g), (pair) => parseInt(pair, 16));
      } catch (error) {
        this.refused();
        return null;
      }
    },
    save(bytes) {
      try {
        window.localStorage.setItem(kStorageKey, Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join(''));
        note('The sound setup is saved in this browser.');
      } catch (error) {
        this.refused();
      }
    },
    forget() {
      try {
        window.localStorage.removeItem(kStorageKey);
        note('The sound setup is forgotten: it runs again on the next start.');
        return true;
      } catch (error) {
        this.refused();
        return false;
      }
    },
    refused() {
      note('This browser does not let the page keep the sound setup, so it runs again on every visit.');
    },
  };

  page.storage = storage;
})((window.VexilunePage = window.VexilunePage || {}));
