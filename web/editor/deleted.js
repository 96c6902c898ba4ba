  // --- Deleted trees: below the grid of the start screen, each restored or removed for good. The
  // host keeps them for 30 days.

  var deletedTrees = [];

  function loadDeleted() {
    return call('/api/trees/deleted').then(function (list) {
      deletedTrees = Array.isArray(list) ? list : [];
      drawDeleted();
    }).catch(fail);
  }

  function drawDeleted() {
    $('deleted').hidden = !deletedTrees.length;
    $('deletedBtn').textContent = 'עצים שנמחקו (' + deletedTrees.length + ')';
    var list = $('deletedList');
    list.replaceChildren();
    deletedTrees.forEach(function (d) { list.appendChild(deletedRow(d)); });
  }

  function deletedRow(d) {
    var row = el('div', 'drow');
    row.dataset.id = d.id;
    var text = el('div');
    text.appendChild(el('b', '', FT.isolate(shownTitle(d.title))));
    text.appendChild(el('small', '', FT.peopleText(d.people) + ' · נמחק ב-' + new Date(d.deleted).toLocaleDateString('he-IL')));
    row.appendChild(text);
    var back = el('button', 'mini', 'שחזור');
    back.type = 'button';
    back.addEventListener('click', function () { restoreTree(d); });
    var purge = el('button', 'mini btn--bad', 'מחיקה לצמיתות');
    purge.type = 'button';
    purge.addEventListener('click', function () { purgeTree(d); });
    row.appendChild(back);
    row.appendChild(purge);
    return row;
  }

  function toggleDeleted() {
    var list = $('deletedList');
    list.hidden = !list.hidden;
    $('deletedBtn').setAttribute('aria-expanded', String(!list.hidden));
  }

  // Brings a deleted tree back into the grid: the one of that deletion, or, from the delete toast
  // (which knows only the id), the latest deletion of the id.
  function restoreTree(d) {
    var body = d.deleted ? { id: d.id, deleted: d.deleted } : { id: d.id };
    return call('/api/tree/restore', body).then(function (head) {
      return call('/api/trees').then(function (trees) {
        S.trees = trees || [];
        drawTrees();
        toast('העץ ' + quoted(head.title || 'בלי כותרת') + ' חזר לעצים שלכם');
        return loadDeleted();
      });
    }).catch(fail);
  }

  function purgeTree(d) {
    var text = quoted(d.title || 'העץ') + ' יימחק לצמיתות, ואי אפשר יהיה לשחזר אותו.';
    ask('מחיקה לצמיתות', text, 'מחיקה לצמיתות').then(function (yes) {
      if (!yes) return;
      return call('/api/tree/purge', { id: d.id, deleted: d.deleted }).then(function () {
        toast('העץ נמחק לצמיתות');
        return loadDeleted();
      });
    }).catch(fail);
  }

  function bindDeleted() {
    $('deletedBtn').addEventListener('click', toggleDeleted);
  }
