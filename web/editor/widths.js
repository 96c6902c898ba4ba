  // --- A large family opened: its first picture from estimated widths. Measuring every name of
  // ten thousand people takes most of a second, and from afar, where the cards are shapes, no name
  // is read: the family is laid out from estimates first, drawn, and measured exactly in short
  // tasks while the page answers. Once every width is in, it is laid out and drawn again, the view
  // kept where the user is looking. Anything that shows a name (coming close, selecting, an edit)
  // has the measuring finished first; print, PDF, PNG and files are drawn whole, always measured.

  // Each task of measuring is this long, so that a click or a key waits no longer than that.
  var WIDTHS_SLICE_MS = 8;

  var widthsPending = false;   // measuring in tasks under way

  // The letters measured for estimates are kept in the browser's storage for this page, so that a
  // later start draws its first picture without loading the drawing's fonts (see FT.knownLetters).
  var LETTERS_KEY = 'letterWidths';
  var lettersKept = '';

  function learnKeptLetters() {
    try {
      lettersKept = localStorage.getItem(LETTERS_KEY) || '';
      if (lettersKept) FT.learnLetters(JSON.parse(lettersKept));
    } catch (e) {
      lettersKept = '';   // storage refused or its text unreadable: the letters are measured again
    }
  }

  function keepLetters() {
    try {
      var known = JSON.stringify(FT.knownLetters());
      if (known === lettersKept) return;
      localStorage.setItem(LETTERS_KEY, known);
      lettersKept = known;
    } catch (e) {
      // Storage full or refused: the next start measures its letters again.
    }
  }

  // Whether the drawing of the open tree stands on estimates (none does once the tree is closed).
  function widthsEstimated() {
    return !!(S.tree && shown.scene && shown.scene.estimated && shown.scene.tree === S.tree);
  }

  // The scene of a tree being opened. A family whose names are readable at the fitted zoom is
  // measured at once, as every other drawing is.
  function openingScene(extra) {
    var s = FT.sceneEstimated(S.tree, extra);
    if (!s.estimated) return s;
    S.w = s.w;
    S.h = s.h;
    var v = fitted();
    if (v && v.zoom < SHAPES_BELOW_ZOOM) return s;
    FT.measurePending();
    return FT.scene(S.tree, extra);
  }

  // The canvas says while its drawing stands on estimated widths.
  function markWidths(s) {
    var canvas = $('canvas');
    if (s.estimated) canvas.setAttribute('data-estimated', '');
    else canvas.removeAttribute('data-estimated');
    if (s.estimated && !widthsPending) {
      widthsPending = true;
      // After the first picture is painted, and after the people list and details that follow it.
      afterFrame(function () { laterTask(measureSlice); });
    }
  }

  // A task that waits for input and painting: the browser's background priority where it has one.
  function laterTask(work) {
    if (window.scheduler && typeof window.scheduler.postTask === 'function') {
      window.scheduler.postTask(work, { priority: 'background' });
    } else {
      setTimeout(work, 0);
    }
  }

  function measureSlice() {
    if (!widthsPending) return;
    if (!widthsEstimated()) {
      widthsPending = false;
      return;
    }
    if (!FT.measurePending(performance.now() + WIDTHS_SLICE_MS)) {
      laterTask(measureSlice);
      return;
    }
    widthsPending = false;
    drawExactWidths('');
  }

  // The widths measured out now, before anything shows a name. Returns whether the drawing stood on
  // estimates.
  function measureWidthsOut() {
    if (!widthsEstimated()) return false;
    widthsPending = false;
    FT.measurePending();
    return true;
  }

  // The drawing laid out again with exact widths, now, if it stands on estimates. The view keeps
  // the card of `id` (or, without one, the card nearest the stage's centre) where it is on screen;
  // a view fitted to the drawing is fitted again.
  function exactWidthsNow(id) {
    if (!measureWidthsOut()) return;
    drawExactWidths(id);
  }

  function drawExactWidths(id) {
    var v = fitted();
    var atFit = !!v && Math.abs(v.zoom - S.zoom) < 1e-9 && Math.abs(v.panX - S.panX) < 0.5 &&
      Math.abs(v.panY - S.panY) < 0.5;
    var anchor = atFit ? null : screenPlace(id && shown.scene.cards.has(id) ? id : cardNearCentre());
    var started = performance.now();
    drawPreview(atFit);
    lastDrawMs = performance.now() - started;
    laterTask(keepLetters);
    var now = anchor && screenPlace(anchor.id);
    if (!now) return;
    S.panX += anchor.x - now.x;
    S.panY += anchor.y - now.y;
    applyView();
  }

  // The centre of a person's card in the stage's pixels, by the drawing's layout.
  function screenPlace(id) {
    var s = shown.scene, b = id && s && s.cards && s.cards.get(id);
    if (!b) return null;
    return { id: id, x: S.panX + (s.ox + b.x + b.w / 2) * S.zoom, y: S.panY + (s.oy + b.y + b.h / 2) * S.zoom };
  }

  function cardNearCentre() {
    var s = shown.scene, best = '', bestD = Infinity;
    var cx = (stageBox.w / 2 - S.panX) / S.zoom - s.ox, cy = (stageBox.h / 2 - S.panY) / S.zoom - s.oy;
    s.cards.forEach(function (b, id) {
      var dx = b.x + b.w / 2 - cx, dy = b.y + b.h / 2 - cy, d = dx * dx + dy * dy;
      if (d < bestD) { bestD = d; best = id; }
    });
    return best;
  }
