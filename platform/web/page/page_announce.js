// vexilune's page, what it says: the passing note below the picture, and the
// live region that screen readers follow, which says what changed on the
// program's text screen once per change.
'use strict';

(function (page) {
  const $ = (id) => document.getElementById(id);

  // A passing word below the picture.
  let noteTimer = 0;
  function note(text) {
    $('note').textContent = text;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(() => ($('note').textContent = ''), 10000);
  }

  // --- The live region: what changed, once per change ------------------------
  const announced = [];
  function announce(text) {
    if (!text) return;
    announced.push(text);
    $('announce').textContent = text;
  }

  // A text screen's line without its boxes and frames.
  const plain = (line) => line.replace(/[\u2500-\u259f]/g, ' ').replace(/\s+/g, ' ').trim();

  // The words of `line` where it differs from `was`, whole words taken: a
  // field's value as it is typed, a new entry, an error line.
  const boundary = (c) => c === undefined || /[\s\u2500-\u259f]/.test(c);
  function changedWords(was, line) {
    const a = Array.from(was || '');
    const b = Array.from(line);
    let first = 0;
    while (first < b.length && a[first] === b[first]) ++first;
    let last = b.length - 1;
    for (let i = a.length - 1; last >= first && i >= first && a[i] === b[last]; --i) --last;
    if (first > last) return plain(line);
    while (first > 0 && !boundary(b[first - 1])) --first;
    while (last < b.length - 1 && !boundary(b[last + 1])) ++last;
    return plain(b.slice(first, last + 1).join(''));
  }

  let shownLines = null;
  let shownAttributes = null;
  const rowAttributes = (attributes, row) => attributes.subarray(row * 80, row * 80 + 80).join();

  // The lines whose words changed, and of the lines that changed colour only
  // the one that took on the colours another one left (the highlight moved
  // there); a screen that changed all over is read out whole.
  // A line still being written, dot by dot ("[ initializing    ]"), is said
  // once, when its brackets have filled ("[ initializing... ]").
  const stillWriting = (line) => /\s{2,}\]\s*$/.test(line);
  const held = new Set();

  function screenChanged(text, attributes) {
    const lines = text.split('\n').slice(0, 25);
    // What a screen reader reads of the screen: its words, not its frames.
    $('screen-text').textContent = lines.map(plain).join('\n').replace(/\n+$/, '\n');
    const before = shownLines;
    const beforeAttributes = shownAttributes;
    shownLines = lines;
    shownAttributes = attributes;
    if (before === null || beforeAttributes === null) {
      held.clear();
      lines.forEach((line, row) => stillWriting(line) && held.add(row));
      announce(lines.filter((line) => !stillWriting(line)).map(plain).filter(Boolean).join('. '));
      return;
    }
    const worded = [];
    const coloured = [];
    for (let row = 0; row < lines.length; ++row) {
      if (lines[row] !== before[row] && stillWriting(lines[row])) held.add(row);
      else if (lines[row] !== before[row]) worded.push(row);
      else if (rowAttributes(attributes, row) !== rowAttributes(beforeAttributes, row)) coloured.push(row);
    }
    // Of the lines that changed colour only, those now in the colours the
    // fewest lines have: where the highlight went, not where it left.
    const patterns = new Map();
    for (let row = 0; row < lines.length; ++row) {
      const pattern = rowAttributes(attributes, row);
      patterns.set(pattern, (patterns.get(pattern) || 0) + 1);
    }
    const rarest = Math.min(...coloured.map((row) => patterns.get(rowAttributes(attributes, row))));
    const marked = coloured.filter((row) => patterns.get(rowAttributes(attributes, row)) === rarest);
    const said = (row) => {
      if (held.delete(row) || !worded.includes(row)) return plain(lines[row]);
      return changedWords(before[row], lines[row]);
    };
    const rows = worded.concat(marked).sort((a, b) => a - b);
    announce(rows.map(said).filter(Boolean).join('. '));
  }

  page.note = note;
  page.announce = announce;
  page.announced = () => announced.slice();
  page.screenChanged = screenChanged;
})((window.VexilunePage = window.VexilunePage || {}));
