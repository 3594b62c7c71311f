// The capture for node runs its show in a worker thread: a show run is one
// long synchronous call, and node hears signals only between calls. The main
// thread stays free, notes INT, TERM, HUP, QUIT and USR1 (so USR1 never
// opens node's inspector) in memory the worker shares, and the capture looks
// there between frames as the native capture looks at its signal handler's
// note: it removes its temporaries and ends, and the main thread then ends
// as killed by that signal. A worker that cannot start (too little address
// space for WebAssembly's memory under ulimit -v, say) is one line.
(function () {
  var threads = require('worker_threads');
  if (!threads.isMainThread) {
    var stop = threads.workerData.stop;
    Module['vexiluneStopSignal'] = function () {
      return Atomics.load(stop, 0);
    };
    return;
  }
  var os = require('os');
  var stop = new Int32Array(new SharedArrayBuffer(4));
  var noted = null;
  var names = ['SIGINT', 'SIGTERM', 'SIGHUP', 'SIGQUIT', 'SIGUSR1'];
  names.forEach(function (name) {
    process.on(name, function () {
      if (noted !== null) return;
      noted = name;
      Atomics.store(stop, 0, os.constants.signals[name]);
    });
  });
  var failed = false;
  var worker = new threads.Worker(__filename, {argv: process.argv.slice(2), workerData: {stop: stop}});
  worker.on('error', function (error) {
    failed = true;
    var message = String(error && error.message ? error.message : error).split('\n')[0];
    message = message.replace(/^Aborted\((.*)\)\..*$/, '$1');
    process.stderr.write('vexilune-capture: node could not run the capture: ' + message +
                         (/memory/i.test(message) ? ' (WebAssembly needs about 10 GB of address space: check ulimit -v)' : '') + '\n');
  });
  worker.on('exit', function (code) {
    if (noted === null) {
      process.exit(failed ? 1 : code);
    }
    // USR1 and QUIT cannot be handed back to their defaults here (node
    // keeps USR1 for its inspector): the shell's status for them instead.
    if (noted === 'SIGUSR1' || noted === 'SIGQUIT') process.exit(128 + os.constants.signals[noted]);
    process.removeAllListeners(noted);
    process.kill(process.pid, noted);
  });
  // The module itself runs in the worker only.
  Module['instantiateWasm'] = function () {
    return {};
  };
})();
