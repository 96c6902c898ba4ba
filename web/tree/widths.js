  // ----- text widths: measured, kept and estimated -----

  // Widths are kept by font, size, weight and text: a redraw measures the same names again, and the
  // page's fonts are the system's own, which do not change under a page. Each font has a canvas
  // context of its own, its font set once: setting a context's font makes the browser parse the
  // font text again, and one context flipping between a card's name and date rows measured a
  // quarter slower.
  // The bound holds every text of a family of 100,000 people: one lower had a large family's redraw
  // forget the widths halfway through and measure its names again on every redraw.
  var measured = new Map(), measuredCount = 0, MEASURED_MAX = 400000;
  function textW(s, size, bold, font) {
    s = s == null ? '' : String(s);
    if (typeof document === 'undefined') return s.length * size * 0.56;
    var m = measuring(size, bold, font), w = m.widths.get(s);
    if (w !== undefined) return w;
    if (estimating) {
      pending.push(m, s);
      return estimateOf(m, s);
    }
    return measureExactly(m, s);
  }

  // The measuring record of a font: its text, context, widths and, once estimated, its letters'.
  function measuring(size, bold, font) {
    var bySize = measured.get(font);
    if (!bySize) measured.set(font, bySize = new Map());
    var byWeight = bySize.get(size);
    if (!byWeight) bySize.set(size, byWeight = [null, null]);
    var m = byWeight[bold ? 1 : 0];
    if (!m) {
      m = byWeight[bold ? 1 : 0] = { font: (bold ? '700 ' : '400 ') + size + 'px ' + font, ctx: null, widths: new Map(),
        letters: null };
    }
    return m;
  }

  function contextOf(m) {
    if (!m.ctx) {
      m.ctx = document.createElement('canvas').getContext('2d');
      m.ctx.font = m.font;
    }
    return m.ctx;
  }

  function measureExactly(m, s) {
    var w = contextOf(m).measureText(s).width;
    // The widths are forgotten when they grow past a bound, so a long session cannot fill the
    // memory with them; the records stay, as measuring still under way holds them.
    if (++measuredCount > MEASURED_MAX) {
      measured.forEach(function (bySize) {
        bySize.forEach(function (byWeight) { byWeight.forEach(function (r) { if (r) r.widths.clear(); }); });
      });
      measuredCount = 0;
    }
    m.widths.set(s, w);
    return w;
  }

  // --- Estimated widths, for a first picture of a large family seen from afar, where no text is
  // read: the sum of the text's letters, each measured once in its font, comes within a pixel or
  // so of most names at a fraction of the cost. Estimates are never kept as widths: every drawing
  // made without `estimating` is measured exactly.
  var estimating = false;
  var pending = [], pendingAt = 0;   // record, text, record, text...: estimated, to be measured

  // Letters below this code (Latin, Greek, Cyrillic, Hebrew) are kept in an array by code, -1 for
  // one not measured yet; the rest in a map.
  var LETTERS_LISTED = 0x600;
  function lettersOf(m) {
    if (!m.letters) m.letters = { low: new Float64Array(LETTERS_LISTED).fill(-1), high: new Map() };
    return m.letters;
  }

  function estimateOf(m, s) {
    var low = lettersOf(m).low, w = 0, a;
    for (var i = 0; i < s.length; i++) {
      var code = s.charCodeAt(i);
      if (code < LETTERS_LISTED) {
        a = low[code];
        if (a < 0) low[code] = a = letterW(m, code);
      } else {
        a = m.letters.high.get(code);
        if (a === undefined) m.letters.high.set(code, a = letterW(m, code));
      }
      w += a;
    }
    return w;
  }

  function letterW(m, code) {
    return contextOf(m).measureText(String.fromCharCode(code)).width;
  }

  // The letters measured so far, by font, for the page to keep: given back to a later session with
  // learnLetters, a first picture from afar measures nothing at all. On a page just opened, the first
  // text measured in a font costs tens of milliseconds of loading it, more than the picture's layout.
  // A letter's width is a glyph's of the system's font: a font changed since makes only a first
  // picture's estimate wrong, and every drawing is measured again exactly.
  function knownLetters() {
    var out = [];
    measured.forEach(function (bySize, font) {
      bySize.forEach(function (byWeight, size) {
        byWeight.forEach(function (m, bold) {
          if (!m || !m.letters) return;
          var list = [];
          m.letters.low.forEach(function (w, code) { if (w >= 0) list.push(code, w); });
          m.letters.high.forEach(function (w, code) { list.push(code, w); });
          if (list.length) out.push({ font: font, size: size, bold: bold === 1, letters: list });
        });
      });
    });
    return out;
  }

  // Takes what knownLetters gave, passing over anything that is not a letter's width.
  function learnLetters(known) {
    if (!Array.isArray(known)) return;
    known.forEach(function (entry) {
      if (!entry || typeof entry.font !== 'string' || typeof entry.size !== 'number' || !(entry.size > 0) ||
          typeof entry.bold !== 'boolean' || !Array.isArray(entry.letters)) return;
      var letters = lettersOf(measuring(entry.size, entry.bold, entry.font)), list = entry.letters;
      for (var i = 0; i + 1 < list.length; i += 2) {
        var code = list[i], w = list[i + 1];
        if (typeof code !== 'number' || typeof w !== 'number' || code !== Math.floor(code) || code < 0 ||
            code > 0xFFFF || !(w >= 0 && w < 10000)) continue;
        if (code < LETTERS_LISTED) letters.low[code] = w;
        else letters.high.set(code, w);
      }
    });
  }

  // The scene of a tree, its texts that were never measured given estimated widths. Its member
  // `estimated` says whether any was; measurePending then measures them exactly.
  function sceneEstimated(t, extra) {
    var before = pending.length;
    estimating = true;
    try {
      var s = scene(t, extra);
    } finally {
      estimating = false;
    }
    s.estimated = pending.length !== before;
    return s;
  }

  // Measures the texts that were estimated, until all are (true) or performance.now() reaches
  // `until` (false). Without `until`, all of them.
  var PENDING_STEP = 64;
  function measurePending(until) {
    while (pendingAt < pending.length) {
      for (var k = 0; k < PENDING_STEP && pendingAt < pending.length; k++, pendingAt += 2) {
        var m = pending[pendingAt], s = pending[pendingAt + 1];
        if (!m.widths.has(s)) measureExactly(m, s);
      }
      if (until !== undefined && performance.now() >= until) break;
    }
    if (pendingAt < pending.length) return false;
    pending = [];
    pendingAt = 0;
    return true;
  }
