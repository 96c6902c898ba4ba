  // --- The start screen and the life of a tree.

  var TAGLINE = 'בונים עץ משפחה מעוצב ומדפיסים אותו בכל גודל';
  var IMPORT_MAX = 40000000;
  var SAMPLE = 'אברהם + שרה\n' +
    '    יצחק + רבקה\n' +
    '        יעקב + רחל\n' +
    '            יוסף + אסנת\n' +
    '                מנשה\n' +
    '                אפרים\n' +
    '            בנימין\n' +
    '        עשו\n' +
    '    ישמעאל\n';

  function showStart() {
    var saved = flush();
    S.tree = null;
    S.sel = '';
    $('start').hidden = false;
    $('work').hidden = true;
    document.documentElement.classList.remove('opening');
    $('homeBtn').hidden = true;
    $('undoBtn').hidden = true;
    $('redoBtn').hidden = true;
    $('outBtn').hidden = true;
    $('calBtn').hidden = true;
    $('treeBtn').hidden = true;
    closeTreeMenu(false);
    $('sub').textContent = TAGLINE;
    call('/api/prefs', { last: '' }).catch(function () {});
    return saved.then(function () {
      return call('/api/trees');
    }).then(function (trees) {
      S.trees = trees || [];
      drawTrees();
      return loadDeleted();
    }).catch(fail);
  }

  function drawTrees() {
    var grid = $('trees');
    grid.replaceChildren();
    $('treesCount').textContent = S.trees.length ? '(' + S.trees.length + ')' : '';
    if (!S.trees.length) {
      grid.appendChild(el('div', 'empty', 'עדיין אין עצים. בחרו למעלה איך להתחיל.'));
      return;
    }
    S.trees.forEach(function (head) { grid.appendChild(treeCard(head)); });
  }

  // The card holds two buttons side by side, never one inside the other: opening the tree, and
  // deleting it.
  function treeCard(head) {
    var card = el('div', 'tcard');
    card.dataset.id = head.id;
    var open = el('button', 'topen');
    open.type = 'button';
    open.appendChild(el('b', '', FT.isolate(shownTitle(head.title))));
    var when = new Date(head.modified).toLocaleDateString('he-IL');
    open.appendChild(el('small', '', FT.peopleText(head.people) + ' · ' + when));
    open.addEventListener('click', function () { openTree(head.id); });
    card.appendChild(open);
    var remove = el('button', 'x', '🗑');
    remove.type = 'button';
    remove.title = 'מחיקת העץ';
    remove.setAttribute('aria-label', 'מחיקת ' + FT.isolate(head.title || 'העץ'));
    remove.addEventListener('click', function () { deleteTree(head); });
    card.appendChild(remove);
    return card;
  }

  function deleteTree(head) {
    var text = quoted(head.title || 'העץ') + ' יימחק מהתוכנה. אפשר יהיה לשחזר אותו מ"עצים שנמחקו" במשך 30 יום. ' +
      'קבצים ששמרתם (PDF, תמונות, קבצי שיתוף) לא יימחקו.';
    ask('מחיקת העץ', text, 'מחיקה').then(function (yes) {
      if (!yes) return;
      return call('/api/tree/delete', { id: head.id }).then(function () {
        S.trees = S.trees.filter(function (h) { return h.id !== head.id; });
        drawTrees();
        toast('העץ נמחק', false, [{ text: 'ביטול', gold: true, action: function () {
          hideToast();
          restoreTree({ id: head.id });
        } }]);
        return loadDeleted();
      });
    }).catch(fail);
  }

  function newTree(fill) {
    return call('/api/tree/new-id').then(function (id) {
      var tree = FT.blank(id);
      if (S.prefs.style) tree.style = S.prefs.style;
      fill(tree);
      clearUndo();
      showTree(tree);
      save(true);
    });
  }

  // "משפחת " and the last word of a name; no title for an empty name.
  function familyTitle(name, minWords) {
    var words = String(name || '').trim().split(/\s+/).filter(Boolean);
    return words.length >= minWords ? cut('משפחת ' + words[words.length - 1], 80) : '';
  }

  // The root of a tree that has none, with an empty marriage from the start, so that the spouse's
  // name field is there at once. Returns its id.
  function newRoot(tree, name) {
    var root = FT.person(tree, name);
    tree.root = root;
    FT.union(tree, root, '');
    return root;
  }

  function startEmpty() {
    var question = 'מה שם האבא של המשפחה (הזוג הוותיק ביותר)? את שם האמא מוסיפים מיד אחר כך.';
    ask('עץ חדש', question, 'המשך', '').then(function (answer) {
      if (answer === null) return;
      return newTree(function (tree) {
        var parsed = FT.parseName(answer);
        tree.people[newRoot(tree, parsed.name)].honor = parsed.honor;
        tree.title = familyTitle(parsed.name, 1);
      }).then(function () {
        var spouse = document.querySelector('#det [data-f="spouse"]');
        if (spouse) spouse.focus();
      });
    }).catch(fail);
  }

  function startSample() {
    newTree(function (tree) {
      FT.parseList(tree, SAMPLE, '');
      tree.title = 'משפחת אבותינו';
      tree.subtitle = 'עץ לדוגמה. אפשר למחוק ולהתחיל לבנות את שלכם';
    }).catch(fail);
  }

  // A tree asked for while the page loads, before anyone could click, says that it is opening only
  // if it takes this long: a layer painted for a tree that arrives at once delays its drawing.
  var OPENING_SAID_AFTER_MS = 250;

  // `asked`, when given, is the tree's answer already on its way, asked for as the page loaded.
  function openTree(id, asked) {
    var saying = 0;
    return flush().then(function () {
      if (asked) saying = setTimeout(function () { busy('פותחים…'); }, OPENING_SAID_AFTER_MS);
      else busy('פותחים…');
      return asked || call('/api/tree', { id: id });
    }).then(function (tree) {
      // The layer that says the tree is opening stays up until it is drawn.
      clearTimeout(saying);
      clearUndo();
      showTree(completeTree(tree), true, !!asked);
      busy();
    }).catch(function (err) {
      clearTimeout(saying);
      // The tree named on loading could not be read: the start screen, not an empty window.
      if (!S.tree && $('start').hidden) showStart();
      fail(err);
    });
  }

  // A stored or imported file may lack members the page reads without checking: fill in what a
  // blank tree has and keep everything that is there.
  function completeTree(tree) {
    var blank = FT.blank(typeof tree.id === 'string' ? tree.id : '');
    var out = tree && typeof tree === 'object' && !Array.isArray(tree) ? tree : {};
    Object.keys(blank).forEach(function (key) {
      if (!(key in out) || typeof out[key] !== typeof blank[key] || (out[key] === null) !== (blank[key] === null) ||
          Array.isArray(out[key])) {
        out[key] = blank[key];
      }
    });
    Object.keys(blank.show).forEach(function (key) {
      if (typeof out.show[key] !== 'boolean') out.show[key] = blank.show[key];
    });
    // Plain loops, each member named: this runs on every opening, before the first drawing, while
    // the page's code is still cold; a call per member of every person cost a large family tens of
    // milliseconds, and members looked up by a name from a list a few more.
    var people = out.people, ids = Object.keys(people), i;
    for (i = 0; i < ids.length; i++) {
      var p = people[ids[i]];
      if (!p || typeof p !== 'object' || Array.isArray(p)) p = people[ids[i]] = {};
      if (typeof p.name !== 'string') p.name = '';
      if (typeof p.honor !== 'string') p.honor = '';
      if (typeof p.dates !== 'string') p.dates = '';
      if (typeof p.note !== 'string') p.note = '';
      if (typeof p.photo !== 'string') p.photo = '';
      if (!Array.isArray(p.unions)) p.unions = [];
    }
    var unions = out.unions;
    ids = Object.keys(unions);
    for (i = 0; i < ids.length; i++) {
      var u = unions[ids[i]];
      if (!u || typeof u !== 'object' || Array.isArray(u)) u = unions[ids[i]] = {};
      if (typeof u.a !== 'string') u.a = '';
      if (typeof u.b !== 'string') u.b = '';
      if (!Array.isArray(u.kids)) u.kids = [];
    }
    return out;
  }

  function importFile(file) {
    if (!file) return;
    // A GEDCOM file has a limit of its own, far above an exchange file's.
    if (isGedcomName(file.name)) {
      importGedcom(file);
      return;
    }
    if (file.size > IMPORT_MAX) {
      toast('הקובץ גדול מדי', true);
      return;
    }
    var reader = new FileReader();
    reader.onload = function () {
      importOrMerge(reader.result, function () {
        busy('פותחים את הקובץ…');
        call('/api/import', reader.result, true).then(function (head) {
          busy();
          openTree(head.id);
          toast('העץ ' + quoted(head.title || '') + ' נוסף לעצים שלכם');
        }).catch(fail);
      });
    };
    reader.readAsText(file, 'utf-8');
  }

  // --- Files dropped on the window.

  var dragDepth = 0;

  function hasFiles(e) {
    return !!e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types || [], 'Files') >= 0;
  }

  function endDrag() {
    dragDepth = 0;
    document.body.classList.remove('dragging');
  }

  function dropFile(e) {
    e.preventDefault();
    endDrag();
    var file = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
    if (!file) return;
    if (/\.(etz|json)$/i.test(file.name) || isGedcomName(file.name)) {
      importFile(file);
    } else if (/^image\//.test(file.type) && S.tree && S.sel) {
      setPhoto(file, S.sel);
    } else {
      toast('אפשר לגרור לכאן קובץ עץ משפחה (\u200e.etz), או תמונה של האדם שנבחר', true);
    }
  }

  function bindStart() {
    $('homeBtn').addEventListener('click', showStart);
    $('newEmpty').addEventListener('click', startEmpty);
    $('newList').addEventListener('click', function () { openList(''); });
    $('newSample').addEventListener('click', startSample);
    $('importBtn').addEventListener('click', function () { $('importFile').click(); });
    $('importGedBtn').addEventListener('click', function () { $('importFile').click(); });
    $('importFile').addEventListener('change', function () {
      importFile($('importFile').files[0]);
      $('importFile').value = '';
    });
    window.addEventListener('dragenter', function (e) {
      if (!hasFiles(e)) return;
      dragDepth++;
      document.body.classList.add('dragging');
    });
    window.addEventListener('dragleave', function () {
      if (--dragDepth <= 0) endDrag();
    });
    window.addEventListener('dragover', function (e) { e.preventDefault(); });
    window.addEventListener('drop', dropFile);
  }
