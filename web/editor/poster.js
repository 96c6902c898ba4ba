  // --- A poster of sheets from a home printer: the grid, its sheets and the note that speaks of it.
  // The print page lays the sheets out; this part chooses them.

  var POSTER_MARGIN = 10;    // millimetres on each sheet for its label, arrows and cut marks
  var POSTER_OVERLAP = 10;   // millimetres of the drawing that neighbouring sheets both carry
  var POSTER_SIDE_MAX = 8;   // sheets each way
  var posterChoice = null;   // the grid the user picked: { id, sheet, cols, rows }

  function posterSheet() {
    var radio = document.querySelector('#sheets input[name=sheet]:checked');
    return radio ? radio.value : 'A4';
  }

  // The poster of cols by rows sheets, each turned the way that makes the names larger (upright
  // when it makes no difference): the sheet's W and H, and the poster's printed width pw and height ph.
  function posterLayout(sheet, cols, rows) {
    var best = null;
    [[PAPER[sheet].w, PAPER[sheet].h], [PAPER[sheet].h, PAPER[sheet].w]].forEach(function (side) {
      var pw = cols * (side[0] - 2 * POSTER_MARGIN) - (cols - 1) * POSTER_OVERLAP;
      var ph = rows * (side[1] - 2 * POSTER_MARGIN) - (rows - 1) * POSTER_OVERLAP;
      var nameMM = nameHeight(pw, ph);
      if (!best || nameMM > best.nameMM) {
        best = { W: side[0], H: side[1], size: 'poster', margin: POSTER_MARGIN, sheet: sheet, cols: cols, rows: rows,
          pw: pw, ph: ph, nameMM: nameMM };
      }
    });
    return best;
  }

  // The fewest sheets at which names come out readable, and of those grids the one that prints them
  // largest; when no grid gets there, the one that comes closest.
  function defaultGrid(sheet) {
    var readable = null, largest = null;
    for (var cols = 1; cols <= POSTER_SIDE_MAX; cols++) {
      for (var rows = 1; rows <= POSTER_SIDE_MAX; rows++) {
        if (cols * rows < 2) continue;
        var p = posterLayout(sheet, cols, rows);
        if (!largest || p.nameMM > largest.nameMM) largest = p;
        if (p.nameMM < READABLE_MM) continue;
        var fewer = readable && cols * rows < readable.cols * readable.rows;
        var same = readable && cols * rows === readable.cols * readable.rows;
        if (!readable || fewer || (same && p.nameMM > readable.nameMM)) readable = p;
      }
    }
    return readable || largest;
  }

  function posterPaper() {
    var sheet = posterSheet();
    var own = posterChoice && posterChoice.id === S.tree.id && posterChoice.sheet === sheet ? posterChoice : null;
    if (own) return posterLayout(sheet, own.cols, own.rows);
    return defaultGrid(sheet);
  }

  function counted(n, one, many) {
    return n === 1 ? one : n + ' ' + many;
  }

  function posterNote(pp) {
    return 'פוסטר של ' + pp.cols * pp.rows + ' דפי ' + pp.sheet + ', ' + counted(pp.cols, 'טור אחד', 'טורים') + ' ו' +
      (pp.rows === 1 ? 'שורה אחת' : '-' + pp.rows + ' שורות') + ', בגודל של כ-' + Math.round(pp.pw / 10) + '×' +
      Math.round(pp.ph / 10) + ' ס"מ אחרי ההדבקה. ' +
      legibility(pp.nameMM, 'כדאי לבחור יותר דפים או דפים גדולים יותר.');
  }

  // The sheet size and grid show while the poster is the chosen size, set to the poster it will print.
  function showPosterOptions() {
    var on = chosenSize() === 'poster';
    $('posterOpts').hidden = !on;
    if (!on) return;
    var sheet = S.prefs.sheet === 'A3' ? 'A3' : 'A4';
    document.querySelector('#sheets input[value="' + sheet + '"]').checked = true;
    var pp = posterPaper();
    $('pCols').value = String(pp.cols);
    $('pRows').value = String(pp.rows);
  }

  function pickSheet() {
    S.prefs.sheet = posterSheet();
    posterChoice = null;   // a grid picked for one sheet size is no guide for the other
    showPosterOptions();
    noteSize();
    storePrefs();
  }

  // A poster has at least two sheets: one column of one row turns the other select to 2.
  function pickGrid(e) {
    var cols = Number($('pCols').value), rows = Number($('pRows').value);
    if (cols * rows < 2) {
      if (e.target === $('pCols')) rows = 2;
      else cols = 2;
      $('pCols').value = String(cols);
      $('pRows').value = String(rows);
    }
    posterChoice = { id: S.tree.id, sheet: posterSheet(), cols: cols, rows: rows };
    noteSize();
  }

  function bindPoster() {
    document.querySelectorAll('#sheets input[name=sheet]').forEach(function (radio) {
      radio.addEventListener('change', pickSheet);
    });
    $('pCols').addEventListener('change', pickGrid);
    $('pRows').addEventListener('change', pickGrid);
  }
