// vexilune's page, full screen: F11 or Alt+Enter in the program, and the
// bar's button.
'use strict';

(function (page) {
  // The picture goes full screen with its on-screen keys and its bar.
  const show = document.getElementById('show');
  const note = (text) => page.note(text);

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (show.requestFullscreen) {
      show.requestFullscreen().catch(() => note('The browser refused full screen.'));
    }
  }

  page.toggleFullScreen = toggleFullScreen;
})((window.VexilunePage = window.VexilunePage || {}));
