  // --- Editing, undo and saving.

  var UNDO_MAX = 60;
  var SAVE_DELAY = 700;
  var REDRAW_DELAY = 250;
  var LEAVE_MAX = 65536;   // the most a request that outlives the page may carry

  var dirty = false;
  var saveTimer = 0;
  var redrawTimer = 0;
  var saving = null;       // the save under way, answered or not; the next one waits for it

  // Beside each snapshot of S.undo and S.redo, the note of the texts its step changed when it is a
  // step of typing (see textsNote); null for any other step, and once a typing step changed more.
  var undoNotes = [], redoNotes = [];

  function notesOf(stack) {
    return stack === S.undo ? undoNotes : redoNotes;
  }

  function snapshot(typing) {
    S.undo.push(stateNow());
    undoNotes.push(typing ? textsNote(S.tree) : null);
    if (S.undo.length > UNDO_MAX) {
      S.undo.shift();
      undoNotes.shift();
    }
    // A new edit starts a new history: what was undone can no longer be redone.
    S.redo = [];
    redoNotes = [];
    markHistory();
  }

  function clearUndo() {
    S.undo = [];
    S.redo = [];
    undoNotes = [];
    redoNotes = [];
    // A text made ahead refers to the photos forgotten here.
    dropReadyState();
    forgetPhotos();
    markHistory();
  }

  function markHistory() {
    $('undoBtn').hidden = !S.undo.length;
    $('redoBtn').hidden = !S.redo.length;
  }

  // `drawingFirst`: the tree is being opened, and its drawing goes in before its people list and
  // details (see drawAll).
  // `remembered`: the tree the host already has as the one open last (opened as the page loads),
  // which it is not told again: a request made before the first drawing delays it.
  function showTree(tree, drawingFirst, remembered) {
    forgetAdded();
    S.tree = tree;
    resetFind();
    if (!S.sel || !own(tree.people, S.sel)) S.sel = tree.root || '';
    $('start').hidden = true;
    $('work').hidden = false;
    document.documentElement.classList.remove('opening');
    $('homeBtn').hidden = false;
    $('outBtn').hidden = false;
    $('calBtn').hidden = false;
    $('treeBtn').hidden = false;
    markHistory();
    if (!remembered) call('/api/prefs', { last: tree.id }).catch(function () {});
    drawAll(true, drawingFirst);
    prepareState();
  }

  function own(obj, key) {
    return !!obj && Object.prototype.hasOwnProperty.call(obj, key);
  }

  // With `look`, the edit changes how the tree is drawn and nothing of its people: the list, the
  // search and the count stay as they are, and the drawing is fitted to the stage when `look.fit`.
  function change(edit, look) {
    snapshot();
    edit(S.tree);
    S.tree.modified = Date.now();
    if (look) drawLook(look.fit);
    else drawAll(false);
    save(false);
  }

  // A typing edit: the run's first input takes the snapshot, so one undo takes back the whole run.
  // `write` returns the id of the person whose texts it wrote, "" when it wrote the tree's title or
  // subtitle, and nothing when it changed more than texts; `target` says beforehand which of these
  // it is to write, when that is known.
  function typingEdit(run, write, target) {
    if (!run.started) {
      run.started = true;
      snapshot(true);
    }
    // The key changes the state the last step led to, so its texts go into that step's note.
    var last = undoNotes.length - 1, note = undoNotes[last];
    var noted = !!note && (target === '' || own(S.tree.people, target));
    if (noted) keepTexts(note, S.tree, target);
    else if (note) undoNotes[last] = null;
    // The steps to redo were noted against the state before this key.
    redoNotes.fill(null);
    var who = write(S.tree);
    if (noted && who !== target) undoNotes[last] = null;
    S.tree.modified = Date.now();
    quickRedraw(who);
    save(false, true);
  }

  // What the typing since the last light redraw changed: the texts of these people (and perhaps the
  // title), or, when `typedMore`, anything. Texts alone leave the family's order, its count and the
  // drawing's layout as they were, while the cards keep their sizes.
  var typedPeople = new Set();
  var typedMore = false;

  function quickRedraw(who) {
    if (typeof who !== 'string') typedMore = true;
    else if (who) typedPeople.add(who);
    clearTimeout(redrawTimer);
    redrawTimer = setTimeout(redrawTyped, REDRAW_DELAY);
  }

  function redrawTyped() {
    clearTimeout(redrawTimer);
    if (!S.tree) return;
    var changed = typedMore ? null : Array.from(typedPeople);
    typedPeople = new Set();
    typedMore = false;
    measureSides();
    drawList(changed);
    drawPreview(false, changed);
    drawSummary(!changed);
    prepareState();
  }

  // A drawing that took this long is redrawn behind the busy layer.
  var SLOW_DRAW_MS = 250;
  var lastDrawMs = 0;

  function undo() {
    if (!S.undo.length || !S.tree) return;
    travel(S.undo, S.redo, 'מבטלים…');
  }

  function redo() {
    if (!S.redo.length || !S.tree) return;
    travel(S.redo, S.undo, 'משחזרים…');
  }

  // One step through the history: the state left goes onto the other stack. A person the step
  // brings back (a deletion undone) is selected and shown.
  function travel(from, to, text) {
    var before = S.tree;
    var state = from.pop(), note = notesOf(from).pop();
    // A step of typing puts its texts back in place; any other is made again from its snapshot.
    var inPlace = !!note && textsFit(note, S.tree);
    to.push(stateNow());
    notesOf(to).push(inPlace ? textsNow(note, S.tree) : null);
    if (to.length > UNDO_MAX) {
      to.shift();
      notesOf(to).shift();
    }
    markHistory();
    return longStep(lastDrawMs > SLOW_DRAW_MS, text, function () {
      var texts;
      if (inPlace) {
        texts = putTexts(note, S.tree);
      } else {
        S.tree = stateOf(state);
        texts = typedMore ? null : textsBetween(before, S.tree);
      }
      if (typedMore) texts = null;
      var back = texts ? '' : broughtBack(before, S.tree);
      if (back) S.sel = back;
      else if (!own(S.tree.people, S.sel)) S.sel = S.tree.root || '';
      if (texts) redrawTexts(before, texts);
      else drawAll(false);
      if (back) showSelected();
      save(false);
    });
  }

  // A step that changed texts alone (a typing run undone or done again) is redrawn as typing is:
  // the drawing, the list and the search made from the last ones, which the tree before the step
  // drew exactly as the tree after it but for these texts.
  function redrawTexts(before, ids) {
    ids.forEach(function (id) { typedPeople.add(id); });
    if (shown.scene && shown.scene.tree === before) shown.scene.tree = S.tree;
    if (peopleRows.tree === before) peopleRows.tree = S.tree;
    redrawTyped();
    markControls();
    drawDetails();
  }

  // The people whose texts alone differ between two states of a tree, in the order of its people,
  // where the title and subtitle may differ too; null when anything else does.
  function textsBetween(a, b) {
    var keys = Object.keys(a);
    if (!sameValue(keys, Object.keys(b))) return null;
    for (var k = 0; k < keys.length; k++) {
      var key = keys[k];
      if (key === 'people') continue;
      if (key === 'modified' || key === 'title' || key === 'subtitle') {
        if (typeof a[key] !== typeof b[key]) return null;
      } else if (!sameValue(a[key], b[key])) {
        return null;
      }
    }
    if (!isPlain(a.people) || !isPlain(b.people)) return null;
    var ids = Object.keys(a.people);
    if (!sameValue(ids, Object.keys(b.people))) return null;
    var changed = [];
    for (var i = 0; i < ids.length; i++) {
      var pa = a.people[ids[i]], pb = b.people[ids[i]];
      if (pa === pb || sameValue(pa, pb)) continue;
      if (!isPlain(pa) || !isPlain(pb)) return null;
      var members = Object.keys(pa);
      if (!sameValue(members, Object.keys(pb))) return null;
      for (var m = 0; m < members.length; m++) {
        var name = members[m];
        if (sameValue(pa[name], pb[name])) continue;
        if (PERSON_TEXTS.indexOf(name) < 0 || typeof pa[name] !== 'string' || typeof pb[name] !== 'string') return null;
      }
      changed.push(ids[i]);
    }
    return changed;
  }

  function isPlain(value) {
    return !!value && typeof value === 'object' && !Array.isArray(value);
  }

  // Deep equality of two values as JSON reads them, members in the same order.
  function sameValue(a, b) {
    if (a === b) return true;
    if (!a || !b || typeof a !== 'object' || typeof b !== 'object' || Array.isArray(a) !== Array.isArray(b)) return false;
    if (Array.isArray(a)) {
      if (a.length !== b.length) return false;
      for (var i = 0; i < a.length; i++) if (!sameValue(a[i], b[i])) return false;
      return true;
    }
    var ka = Object.keys(a), kb = Object.keys(b);
    if (ka.length !== kb.length) return false;
    for (var k = 0; k < ka.length; k++) {
      if (ka[k] !== kb[k] || !sameValue(a[ka[k]], b[ka[k]])) return false;
    }
    return true;
  }

  // The first family member, in the list's order, that `after` has and `before` had not.
  function broughtBack(before, after) {
    var walked = FT.walk(after);
    for (var i = 0; i < walked.length; i++) {
      if (!own(before.people, walked[i].id)) return walked[i].id;
    }
    return '';
  }

  // `typing`: the edit is a key of a run of typing. The snapshot made ahead then waits for the run's
  // redraw: started at every key, a large family's would be thrown away unfinished at the next, its
  // garbage collected in the middle of the redraw.
  function save(now, typing) {
    dirty = true;
    if (typing) dropReadyState();
    else prepareState();
    clearTimeout(saveTimer);
    saveTimer = setTimeout(flush, now ? 0 : SAVE_DELAY);
  }

  // One save at a time: an edit made while a save is under way leaves once that one is answered,
  // so the tree file always ends with the last state. Each save sends the tree as it is when it
  // leaves, so the promise settles when the host holds everything edited up to this call.
  function flush() {
    clearTimeout(saveTimer);
    if (!dirty || !S.tree) return saving || Promise.resolve();
    dirty = false;
    var tree = S.tree;
    var before = saving || Promise.resolve();
    var mine = before.then(function () {
      var latest = S.tree && S.tree.id === tree.id ? S.tree : tree;
      tree = latest;
      saveMark('saving');
      // A Blob of the text's bytes, mostly encoded ahead: the browser copies a text body of a large
      // family on the script thread several times slower.
      return call('/api/tree/save', saveBody(latest), true);
    }).then(function () {
      if (saving === mine) saveMark('saved');
    }, function (err) {
      if (S.tree && S.tree.id === tree.id) dirty = true;
      saveMark('failed');
      fail(err);
    }).then(function () {
      if (saving === mine) saving = null;
    });
    saving = mine;
    return mine;
  }

  // Closing the window: the last save goes out as a request that outlives the page when it fits.
  function saveOnLeave() {
    clearTimeout(saveTimer);
    if (!dirty || !S.tree) return;
    var body = saveText(S.tree);
    dirty = false;
    try {
      fetch('/api/tree/save', {
        method: 'POST',
        keepalive: new Blob([body]).size <= LEAVE_MAX,
        headers: { 'X-Token': TOKEN, 'Content-Type': 'application/json' },
        body: body
      }).catch(function () {});
    } catch (err) {
      dirty = true;
    }
  }

  // The header's word on saving: quiet while all is well, and a failure stays in view until a
  // save succeeds.
  var SAVE_MARKS = { saving: 'שומר…', saved: 'נשמר', failed: 'לא נשמר' };
  var markState = '';

  function saveMark(state) {
    if (markState === 'failed' && state === 'saving') return;
    markState = state;
    var mark = $('saveMark');
    mark.textContent = SAVE_MARKS[state] || '';
    mark.className = 'savemark' + (state ? ' is-' + state : '');
    mark.title = state === 'failed' ? 'השינויים האחרונים עדיין לא נשמרו. ננסה שוב בשינוי הבא.' : '';
  }

  // The count of the open tree, made again after anything but typed texts.
  var treeCount = null;

  function drawSummary(recount) {
    if (recount || !treeCount) treeCount = FT.count(S.tree);
    var n = treeCount;
    $('sub').textContent = FT.isolate(shownTitle(S.tree.title)) + ' · ' + FT.peopleText(n.people) + ' · ' +
      FT.gensText(n.gens);
  }

  // With `drawingFirst` (a tree just opened, nothing of it in the page yet) the drawing is put in
  // and painted first, and the count, the people list and the details follow once that frame is
  // out: a large family's drawing shows sooner, and the stage's size does not depend on the side
  // column's contents. The header names the tree from the first frame, before the stage is
  // measured, so it never shows the start screen's line over a tree. Every other redraw changes all
  // parts in one step, so nothing shows half changed.
  function drawAll(fit, drawingFirst) {
    var started = performance.now();
    if (drawingFirst) {
      $('sub').textContent = FT.isolate(shownTitle(S.tree.title));
      measureStage();
      markControls();
      drawPreview(fit, null, true);
      lastDrawMs = performance.now() - started;
      var tree = S.tree;
      afterFrame(function () {
        if (S.tree !== tree) return;
        var sideStarted = performance.now();
        measureList();
        drawSummary(true);
        drawList();
        drawDetails();
        lastDrawMs += performance.now() - sideStarted;
      });
      return;
    }
    measureSides();
    drawSummary(true);
    markControls();
    drawList();
    drawDetails();
    drawPreview(fit);
    lastDrawMs = performance.now() - started;
  }

  // The drawing alone made again, after a change of its style, layout or options. With `fit` the
  // view is fitted before the drawing goes in, so only what the fitted view shows is put in.
  function drawLook(fit) {
    var started = performance.now();
    measureStage();
    markControls();
    // Fitted anew, a large family is seen from afar as one just opened is, and a new style's
    // names are likewise measured after its first picture.
    drawPreview(fit, null, fit);
    lastDrawMs = performance.now() - started;
  }

  // The sizes a redraw reads are read before it changes anything, so the page is laid out once.
  function measureSides() {
    measureList();
    measureStage();
  }

  // The title fields, chips and option boxes follow the tree after every change, undo and opening.
  // Writing a field's own value back leaves its caret where it is.
  function markControls() {
    $('tTitle').value = S.tree.title || '';
    $('tSub').value = S.tree.subtitle || '';
    document.querySelectorAll('#styleChips [data-v]').forEach(function (chip) {
      chip.setAttribute('aria-pressed', String(chip.dataset.v === S.tree.style));
    });
    document.querySelectorAll('#layoutChips [data-v]').forEach(function (chip) {
      chip.setAttribute('aria-pressed', String(chip.dataset.v === S.tree.layout));
    });
    document.querySelectorAll('#opts [data-o]').forEach(function (box) {
      box.checked = S.tree.show[box.dataset.o] === true;
    });
  }

  // The list is not rebuilt for a selection: only its current row moves, which keeps selecting
  // instant in a large family.
  function select(id, centre) {
    // The selected card shows its name: the drawing is measured out first, that card kept in place.
    exactWidthsNow(id);
    S.sel = id;
    markCurrentRow(true);
    drawDetails();
    markSel(centre);
  }

  // Undo (Ctrl+Z, with Shift too) and redo (Ctrl+Y) belong to the tree unless the keyboard is in a
  // text field, a text area or a check box.
  function undoKey(e) {
    if (!(e.ctrlKey || e.metaKey) || e.altKey || !S.tree) return;
    var isUndo = e.key === 'z' || e.key === 'Z';
    var isRedo = e.key === 'y' || e.key === 'Y';
    if (!isUndo && !isRedo) return;
    var t = document.activeElement;
    if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA')) return;
    e.preventDefault();
    if (isUndo) undo();
    else redo();
  }

  function bindEditing() {
    $('undoBtn').addEventListener('click', undo);
    $('redoBtn').addEventListener('click', redo);
    document.addEventListener('keydown', undoKey);
    var titleRun = {};
    var subRun = {};
    $('tTitle').addEventListener('focus', function () { titleRun = {}; });
    $('tSub').addEventListener('focus', function () { subRun = {}; });
    $('tTitle').addEventListener('input', function () {
      if (!S.tree) return;
      typingEdit(titleRun, function (t) { t.title = cut($('tTitle').value, 80); return ''; }, '');
    });
    $('tSub').addEventListener('input', function () {
      if (!S.tree) return;
      typingEdit(subRun, function (t) { t.subtitle = cut($('tSub').value, 120); return ''; }, '');
    });
    window.addEventListener('pagehide', saveOnLeave);
    window.addEventListener('beforeunload', saveOnLeave);
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') flush();
    });
  }
