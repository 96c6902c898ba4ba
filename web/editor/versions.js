  // --- Earlier versions: the states of the open tree that the host kept, each seen read-only in
  // the dialog's preview and made the tree again on request.

  var shownVersion = null;   // the version in the preview: { time, when }

  function whenText(time) {
    var d = new Date(time);
    return d.toLocaleDateString('he-IL') + ' ' + d.toLocaleTimeString('he-IL', { hour: '2-digit', minute: '2-digit' });
  }

  function openVersions() {
    if (!S.tree) return;
    closeDialog($('outDlg'));
    shownVersion = null;
    $('verList').replaceChildren();
    $('verView').replaceChildren();
    $('verNote').textContent = 'בחרו גרסה כדי לראות אותה.';
    $('verRestore').disabled = true;
    openDialog($('verDlg'));
    var id = S.tree.id;
    // The pending save first: it may keep the state before it as a version.
    flush().then(function () {
      return call('/api/tree/versions', { id: id });
    }).then(function (list) {
      if (S.tree && S.tree.id === id) drawVersions(Array.isArray(list) ? list : []);
    }).catch(fail);
  }

  function drawVersions(list) {
    var box = $('verList');
    box.replaceChildren();
    if (!list.length) {
      box.appendChild(el('div', 'empty', 'עדיין אין גרסאות קודמות. בזמן העבודה על העץ נשמרת גרסה שלו פעם בשעה.'));
      return;
    }
    list.forEach(function (v) {
      var row = el('button', 'li');
      row.type = 'button';
      row.dataset.time = String(v.time);
      row.appendChild(el('b', '', whenText(v.time)));
      row.appendChild(el('small', '', FT.isolate(shownTitle(v.title)) + ' · ' + FT.peopleText(v.people)));
      row.addEventListener('click', function () { showVersion(v); });
      box.appendChild(row);
    });
  }

  function showVersion(v) {
    var id = S.tree.id;
    call('/api/tree/version', { id: id, time: v.time }).then(function (doc) {
      if (!S.tree || S.tree.id !== id || $('verDlg').hidden) return;
      var out = FT.render(completeTree(doc), { credit: CREDIT, date: S.today });
      // The drawing is the only markup the page inserts; the tree library escapes every text in it.
      $('verView').innerHTML = out.svg;
      document.querySelectorAll('#verList .li').forEach(function (row) {
        row.setAttribute('aria-current', String(row.dataset.time === String(v.time)));
      });
      shownVersion = { time: v.time, when: whenText(v.time) };
      $('verNote').textContent = 'כך נראה העץ ב-' + shownVersion.when + '. זו תצוגה בלבד: העץ לא משתנה עד שמשחזרים.';
      $('verRestore').disabled = false;
    }).catch(fail);
  }

  // The host keeps the tree as it stands as a version before the restore, and the page's undo can
  // take the restore back too.
  function restoreVersion() {
    if (!shownVersion || !S.tree) return;
    var id = S.tree.id;
    var time = shownVersion.time;
    $('verRestore').disabled = true;
    flush().then(function () {
      return call('/api/tree/version/restore', { id: id, time: time });
    }).then(function (doc) {
      closeDialog($('verDlg'));
      if (!S.tree || S.tree.id !== id) return;
      snapshot();
      S.tree = completeTree(doc);
      if (!own(S.tree.people, S.sel)) S.sel = S.tree.root || '';
      drawAll(true);
      toast('העץ חזר לגרסה מ-' + whenText(time) + '. המצב שלפני כן נשמר בגרסאות הקודמות.');
    }).catch(function (err) {
      $('verRestore').disabled = false;
      fail(err);
    });
  }

  function bindVersions() {
    $('oVersions').addEventListener('click', openVersions);
    $('verRestore').addEventListener('click', restoreVersion);
  }
