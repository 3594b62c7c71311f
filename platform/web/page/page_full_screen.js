// vexilune's page, full screen: F11 or Alt+Enter in the program, and the
// bar's button.
'use strict';

(function (page) {
  const stage = document.getElementById('stage');
  const note = (text) => page.note(text);

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => note('The browser refused full screen.'));
    }
  }

  page.toggleFullScreen = toggleFullScreen;
})((window.VexilunePage = window.VexilunePage || {}));
