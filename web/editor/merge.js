  // --- A relative's copy comes home: a returned exchange file merged into the tree it came from.

  var FIELD_NAMES = { name: 'שם', honor: 'תואר', dates: 'תאריכים', note: 'הערה', photo: 'תמונה' };

  // People the last merge added, marked in the people list until another tree is opened.
  var addedPeople = new Set();

  // A file that shares person ids with stored trees is a copy coming back: the user says where it
  // goes before anything is stored. Anything else goes to `importNew`, as every import did before.
  function importOrMerge(text, importNew) {
    var theirs = treeInFile(text);
    var ids = theirs ? Object.keys(theirs.people) : [];
    if (!ids.length) {
      importNew();
      return;
    }
    busy('בודקים את הקובץ…');
    // The open tree's last edits go first, so the host counts the people it really holds.
    flush().then(function () {
      return call('/api/trees/shared', ids);
    }).then(function (trees) {
      busy();
      if (Array.isArray(trees) && trees.length) askWhere(theirs, trees, importNew);
      else importNew();
    }).catch(fail);
  }

  // The tree document in a file's text, or null for anything else (a GEDCOM file, broken JSON).
  function treeInFile(text) {
    var t;
    try {
      t = JSON.parse(text);
    } catch (err) {
      return null;
    }
    var isObject = function (x) { return !!x && typeof x === 'object' && !Array.isArray(x); };
    return isObject(t) && isObject(t.people) ? t : null;
  }

  // "הקובץ "משפחת כהן" מ-12.5.2024": the file by its title and the day it was last changed there.
  function fileLabel(theirs) {
    var title = shownTitle(theirs.title);
    var when = typeof theirs.modified === 'number' && isFinite(theirs.modified) ? new Date(theirs.modified) : null;
    var date = when && !isNaN(when.getTime()) ? when.toLocaleDateString('he-IL') : '';
    return 'הקובץ ' + quoted(title) + (date ? ' מ-' + date : '');
  }

  function askWhere(theirs, trees, importNew) {
    $('backP').textContent = 'ב' + fileLabel(theirs) + ' יש אנשים שכבר נמצאים אצלכם. במיזוג נכנס לעץ שלכם ' +
      'כל מה שנוסף בקובץ, ושום דבר שלכם לא נמחק.';
    var list = $('backList');
    list.replaceChildren();
    trees.forEach(function (head, i) {
      var button = el('button', i === 0 ? 'btn btn--gold' : 'btn');
      button.type = 'button';
      button.appendChild(el('span', '', 'מיזוג לתוך ' + quoted(shownTitle(head.title))));
      button.appendChild(el('small', '', 'בשני העצים: ' + FT.peopleText(head.shared)));
      button.addEventListener('click', function () {
        closeDialog($('backDlg'));
        mergeInto(head, theirs);
      });
      list.appendChild(button);
    });
    var apart = el('button', 'btn', 'פתיחה כעץ חדש');
    apart.type = 'button';
    apart.addEventListener('click', function () {
      closeDialog($('backDlg'));
      importNew();
    });
    list.appendChild(apart);
    openDialog($('backDlg'), list.firstElementChild);
  }

  // The merge is one edit: one undo step takes it all back, and one save stores it.
  function mergeInto(head, theirs) {
    var ready = S.tree && S.tree.id === head.id ? flush() : openTree(head.id);
    ready.then(function () {
      if (!S.tree || S.tree.id !== head.id) return;   // it could not be opened; openTree said why
      var merged = FT.merge(S.tree, theirs);
      var report = merged.report;
      addedPeople = new Set(report.people);
      // A file merged before brings nothing: no edit, no undo step, no save.
      if (report.people.length || report.unions.length || report.filled.length) {
        change(function (t) {
          t.root = merged.doc.root;
          t.people = merged.doc.people;
          t.unions = merged.doc.unions;
        });
      } else {
        drawList();
      }
      toast('מיזגנו לעץ את ' + fileLabel(theirs));
      showReport(report);
    });
  }

  // --- The report.

  // "ו" joins a word, "ו-" a number.
  function andThen(text) {
    return (/^\d/.test(text) ? 'ו-' : 'ו') + text;
  }

  function familiesText(n) {
    return n === 1 ? 'משפחה אחת' : n + ' משפחות';
  }

  function reportLines(report) {
    var people = report.people.length, families = report.unions.length;
    var lines = [];
    if (people && families) lines.push('נוספו לעץ: ' + FT.peopleText(people) + ' ' + andThen(familiesText(families)) + '.');
    else if (people) lines.push('נוספו לעץ: ' + FT.peopleText(people) + '.');
    else if (families) lines.push('נוספו לעץ: ' + familiesText(families) + '.');
    else lines.push('אין בקובץ אנשים חדשים.');
    if (report.filled.length) lines.push('פרטים שהיו ריקים אצלכם והושלמו מהקובץ: ' + report.filled.length + '.');
    if (report.differences.length) {
      lines.push('פרטים שונים בקובץ: ' + report.differences.length + '. השארנו את שלכם, ואפשר לקחת את מה שבקובץ.');
    }
    if (report.moved.length) {
      lines.push('במקום אחר בקובץ: ' + FT.peopleText(report.moved.length) + '. אצלכם הן נשארו במקומן.');
    }
    if (report.skipped) {
      lines.push('לא נכנסו: ' + FT.peopleText(report.skipped) + ' מהקובץ, שאין להן מקום בעץ שלכם.');
    }
    return lines;
  }

  function personName(id) {
    var p = own(S.tree.people, id) ? S.tree.people[id] : null;
    return FT.isolate((p && p.name) || 'ללא שם');
  }

  // A field's value as the report shows it: a photo as a small picture, other text as it is.
  function valueCell(field, value) {
    var cell = el('td');
    if (field === 'photo' && /^data:image\//i.test(value)) {
      var img = el('img', 'mpic');
      img.src = value;
      img.alt = 'תמונה';
      cell.appendChild(img);
    } else {
      cell.textContent = FT.isolate(value);
    }
    return cell;
  }

  function showReport(report) {
    var summary = $('mergeSum');
    summary.replaceChildren();
    reportLines(report).forEach(function (line) { summary.appendChild(el('p', '', line)); });
    drawDifferences(report.differences);
    drawMoved(report.moved);
    openDialog($('mergeDlg'));
  }

  function drawDifferences(diffs) {
    var rows = $('mergeRows');
    rows.replaceChildren();
    $('mergeDiffs').hidden = !diffs.length;
    $('mergeAll').hidden = !diffs.length;
    $('mergeAll').disabled = false;
    var lines = diffs.map(function (d) {
      var row = el('tr');
      row.appendChild(el('td', '', personName(d.id)));
      row.appendChild(el('td', '', FIELD_NAMES[d.field] || d.field));
      var mineCell = valueCell(d.field, d.mine);
      row.appendChild(mineCell);
      row.appendChild(valueCell(d.field, d.theirs));
      var take = el('button', 'mini', 'לקחת מהקובץ');
      take.type = 'button';
      take.setAttribute('aria-label', 'לקחת מהקובץ: ' + (FIELD_NAMES[d.field] || d.field) + ' של ' + personName(d.id));
      var cell = el('td');
      cell.appendChild(take);
      row.appendChild(cell);
      rows.appendChild(row);
      var line = { diff: d, row: row, mineCell: mineCell, button: take, taken: false };
      take.addEventListener('click', function () { takeTheirs([line]); });
      return line;
    });
    $('mergeAll').onclick = function () {
      takeTheirs(lines.filter(function (line) { return !line.taken; }));
    };
  }

  // One edit for the lines taken together, so one undo gives them back.
  function takeTheirs(lines) {
    if (!lines.length || !S.tree) return;
    change(function (t) {
      lines.forEach(function (line) {
        if (own(t.people, line.diff.id)) t.people[line.diff.id][line.diff.field] = line.diff.theirs;
      });
    });
    lines.forEach(function (line) {
      line.taken = true;
      line.mineCell.replaceWith(line.mineCell = valueCell(line.diff.field, line.diff.theirs));
      line.button.textContent = 'נלקח ✓';
      line.button.disabled = true;
    });
    var left = $('mergeRows').querySelector('button:not([disabled])');
    $('mergeAll').disabled = !left;
    (left || $('mergeOk')).focus();
  }

  function placeText(place) {
    var who = FT.isolate(place.name || 'ללא שם');
    if (place.as === 'root') return 'ראש העץ';
    return (place.as === 'spouse' ? 'בן/בת הזוג של ' : 'ילד/ה של ') + who;
  }

  function drawMoved(moved) {
    var list = $('mergeMovedList');
    list.replaceChildren();
    $('mergeMoved').hidden = !moved.length;
    moved.forEach(function (m) {
      list.appendChild(el('li', '', personName(m.id) + ': אצלכם ' + placeText(m.mine) + ', בקובץ ' + placeText(m.theirs)));
    });
  }

  // --- The people list's mark on the people the merge added.

  function markAddedRows(list) {
    if (!addedPeople.size && !list.querySelector('.li.isnew')) return;
    Array.prototype.forEach.call(list.querySelectorAll('.li'), function (row) {
      var isNew = addedPeople.has(row.dataset.id);
      if (isNew === row.classList.contains('isnew')) return;
      row.classList.toggle('isnew', isNew);
      var tag = row.querySelector('.newtag');
      if (!isNew) {
        if (tag) tag.remove();
        return;
      }
      var name = row.querySelector('b');
      if (name) name.after(el('span', 'newtag', 'חדש'));
    });
  }

  function forgetAdded() {
    addedPeople = new Set();
  }
