// vexilune's page, loading: the program's script, its wasm and the data files
// fetched at once with a progress bar, and the program started with them.
'use strict';

(function (page) {
  const kDataFiles = ['vexilune.mod', 'vexilune.fnt'];
  // What the bar counts: the wasm and the data files.
  const kLoaded = ['vexilune.wasm', ...kDataFiles];
  // A file from which nothing has come for this long is given up.
  const kStallMs = window.vexiluneStallMs || 20000;
  const $ = (id) => document.getElementById(id);
  const showMessage = (text) => page.showMessage(text);

  // --- Loading -----------------------------------------------------------------
  // Bytes of the wasm and the data files as they arrive, for the bar,
  // against the sizes the server promises for them: its Content-Length for
  // bytes it sends as they are; for bytes it compresses (Content-Encoding)
  // that is the compressed size while what arrives is counted decompressed,
  // so there, and before a file's answer has come, the sizes the build wrote
  // into the page count. The bar shows no more than it knows and never goes
  // back; without a size for every file it shows what came, and moves.
  const builtSizes = new Map(($('progress').dataset.sizes || '').split(/\s+/).filter((pair) => /^[^=]+=\d+$/.test(pair))
    .map((pair) => [pair.split('=')[0], Number(pair.split('=')[1])]));
  const arriving = new Map();
  let shownFraction = 0;
  function showProgress() {
    let got = 0;
    let total = 0;
    let known = true;
    for (const name of kLoaded) {
      const file = arriving.get(name) || { got: 0, total: builtSizes.get(name) || 0 };
      got += file.got;
      if (file.total > 0) total += Math.max(file.total, file.got);
      else known = false;
    }
    if (page.failed() || got === 0) return;
    const progress = $('progress');
    progress.hidden = false;
    if (known && total > 0) {
      shownFraction = Math.max(shownFraction, Math.min(got / total, 1));
      progress.value = shownFraction;
      $('progress-text').textContent = `${Math.round((shownFraction * total) / 1024)} of ${Math.round(total / 1024)} KB`;
    } else {
      progress.removeAttribute('value');
      $('progress-text').textContent = `${Math.round(got / 1024)} KB so far`;
    }
  }

  class LoadError extends Error {}

  // The file's bytes; an error that names it and says what went wrong.
  function loadFile(name) {
    const controller = new AbortController();
    let timer = 0;
    const wait = () => {
      clearTimeout(timer);
      timer = setTimeout(() => controller.abort(), kStallMs);
    };
    wait();
    const file = { got: 0, total: 0 };
    return fetch(name, { signal: controller.signal })
      .then((response) => {
        if (!response.ok) throw new LoadError(name + ' (the server answered ' + response.status + ')');
        const sent = Number(response.headers.get('Content-Length')) || 0;
        file.total = sent > 0 && !response.headers.get('Content-Encoding') ? sent : builtSizes.get(name) || 0;
        arriving.set(name, file);
        showProgress();
        if (!response.body) return response.arrayBuffer();
        const reader = response.body.getReader();
        const chunks = [];
        const read = () =>
          reader.read().then(({ done, value }) => {
            if (done) return chunks;
            wait();
            chunks.push(value);
            file.got += value.length;
            showProgress();
            return read();
          });
        return read().then((parts) => {
          const bytes = new Uint8Array(file.got);
          let at = 0;
          for (const part of parts) {
            bytes.set(part, at);
            at += part.length;
          }
          return bytes.buffer;
        });
      })
      .then(
        (buffer) => {
          clearTimeout(timer);
          return buffer;
        },
        (error) => {
          clearTimeout(timer);
          if (error instanceof LoadError) throw error;
          if (controller.signal.aborted) {
            throw new LoadError(name + ': nothing came from the server for ' + Math.round(kStallMs / 1000) + ' s');
          }
          throw new LoadError(name + ' (the server did not answer)');
        });
  }

  const cannotLoad = (error) => showMessage('The show cannot start: the page could not load ' + error.message + '. Reloading the page may help.');

  function installFiles(Module, files, config) {
    Module.addRunDependency('data files');
    files.then((buffers) => {
      buffers.forEach((buffer, i) => Module.FS.writeFile(kDataFiles[i], new Uint8Array(buffer)));
      if (config) Module.FS.writeFile('SOUND.CFG', config);
      // The setup writes SOUND.CFG beside itself and renames it into place;
      // the program's file calls reach the file system through FS.rename.
      const rename = Module.FS.rename;
      Module.FS.rename = (from, to) => {
        rename(from, to);
        if (/(^|\/)sound\.cfg$/i.test(to)) {
          page.storage.save(Module.FS.readFile(to));
          page.setupSaved();
        }
      };
      Module.removeRunDependency('data files');
    }, cannotLoad);
  }

  // Starts the program with the SOUND.CFG kept in the browser (or none);
  // `hooks` are what the program calls on the page (web_library.js).
  function start(config, hooks) {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      showMessage('This browser cannot run WebAssembly, which the show needs. A current Firefox, Chrome, Edge or Safari can.');
      return;
    }
    // Opened from the disk, the browser gives the page none of its files.
    if (window.location.protocol === 'file:') {
      showMessage('This page needs a web server: opened from the disk, the browser refuses it its files. ' +
        'Start serve.sh (Linux, macOS) or serve.bat (Windows), beside index.html: it serves this folder and opens the page.');
      return;
    }
    // Everything at once: the program's script, its wasm and the data files.
    const wasm = loadFile('vexilune.wasm');
    const files = Promise.all(kDataFiles.map(loadFile));
    wasm.catch(cannotLoad);
    // Said when the program asks for them (installFiles), or not at all if
    // the wasm failed first.
    files.catch(() => {});
    const Module = {
      page: hooks,
      preRun: [() => installFiles(Module, files, config)],
      // The page fetches the wasm itself: the loader would wait for ever on a
      // request that fails, and a host may serve .wasm under any type.
      instantiateWasm: (imports, receive) => {
        wasm.then((bytes) =>
          WebAssembly.instantiate(bytes, imports).then(
            (result) => receive(result.instance),
            (error) => showMessage('The show cannot start: this browser could not run vexilune.wasm (' + error.message + ').')),
        () => {});
        return {};
      },
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      onAbort: (what) => {
        showMessage('The show stopped: the program could not run (' + what + '). Reloading the page may help.');
      },
    };
    window.Module = Module;
    const script = document.createElement('script');
    script.src = 'vexilune.js';
    const timer = setTimeout(() => cannotLoad(new LoadError('vexilune.js: nothing came from the server for ' + Math.round(kStallMs / 1000) + ' s')), kStallMs);
    script.onload = () => clearTimeout(timer);
    script.onerror = () => {
      clearTimeout(timer);
      cannotLoad(new LoadError('vexilune.js from the server'));
    };
    document.body.appendChild(script);
  }

  page.start = start;
})((window.VexilunePage = window.VexilunePage || {}));
