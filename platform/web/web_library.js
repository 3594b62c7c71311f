// The program's calls into the page (page.js keeps the page's side as
// Module.page): the canvas, full screen, the end, and the audio output.
mergeInto(LibraryManager.library, {
  vex_present: function (rgba, width, height) {
    Module.page.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
  },
  vex_text_lines: function (utf8, attributes) {
    Module.page.textLines(UTF8ToString(utf8), HEAPU8.slice(attributes, attributes + 80 * 25));
  },
  vex_page_hidden: function () {
    return document.hidden ? 1 : 0;
  },
  vex_toggle_full_screen: function () {
    Module.page.toggleFullScreen();
  },
  vex_user_gesture: function () {
    Module.page.audio.gesture();
  },
  vex_program_ended: function (status) {
    Module.page.programEnded(status);
  },
  vex_audio_available: function () {
    return Module.page.audio.available() ? 1 : 0;
  },
  vex_audio_open: function (host) {
    return Module.page.audio.open(function () { Module._vex_audio_pump(host); }) ? 1 : 0;
  },
  vex_audio_state: function () {
    return Module.page.audio.state();
  },
  vex_audio_rate: function () {
    return Module.page.audio.rate();
  },
  vex_audio_latency_s: function () {
    return Module.page.audio.latency();
  },
  vex_audio_write: function (samples, frames) {
    Module.page.audio.write(HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * 2));
  },
  vex_audio_position: function (out) {
    var p = Module.page.audio.position();
    var i = out >> 3;
    HEAPF64[i] = p.frame;
    HEAPF64[i + 1] = p.at;
    HEAPF64[i + 2] = p.queued;
    HEAPF64[i + 3] = p.now;
  },
  vex_audio_clear: function () {
    Module.page.audio.clear();
  },
  vex_audio_close: function () {
    Module.page.audio.close();
  },
  vex_audio_rest: function () {
    Module.page.audio.rest();
  },
});
