// The node programs' standard streams are terminals only where node's are:
// Emscripten's node file system takes all three for terminals, so isatty()
// would say yes for a pipe or a file too (and the capture would write its
// progress bar into a log).
addOnPreMain(function () {
  var tty = require('tty');
  for (var fd = 0; fd < 3; ++fd) {
    if (FS.streams[fd]) FS.streams[fd].tty = tty.isatty(fd);
  }
});
