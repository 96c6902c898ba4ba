  // --- The people list. Every family member has a row, in the family's order, but only the rows in
  // the list's view and a few beyond it are in the page: a family of tens of thousands then costs
  // no more to open, redraw and scroll than a family of a few dozen. A row is one line, or two when
  // it names spouses, and each kind has a fixed height, so where every row stands is known without
  // putting it in. The list is one stop for Tab; the arrows, Home, End and the page keys move
  // along its rows.

  var ROW_H = 34;             // a row of one line (the CSS of #list .li says the same)
  var ROW_TWO_H = 50.5;       // a row with the line of spouses
  var ROW_GAP = 2;
  var ROWS_BEYOND = 12;       // rows put in beyond each edge of the view
  var WHOLE_LIST_MAX = 200;   // a list this short goes in whole: there is nothing to save

  var peopleRows = {
    ids: [],                  // family members in the family's order
    gens: [],
    two: new Uint8Array(0),   // 1 where the row has the line of spouses
    at: new Map(),            // id -> its index
    tops: new Float64Array(1),// where each row starts, and after the last one the whole height
    box: null,                // the element that holds the rows, as high as all of them
    els: new Map(),           // id -> { el, shown, index, top } of every row in the page
    scrollTo: '',             // the member whose row to bring into view once the hidden list shows
    memberOf: new Map(),      // spouse id -> the family member of their union, as FT.spouseOf says
    tree: null                // the tree these rows are of: a tree just opened has its list made a
                              // frame after its drawing, and until then the rows are another's
  };

  // The list's height and scroll, read before a redraw changes the page and whenever the list
  // resizes or scrolls: read after a change, they would make the browser lay the page out once more.
  var listView = { h: 0, top: 0, rowsTop: 0 };

  function measureList() {
    var list = $('list');
    listView.h = list.clientHeight;
    listView.top = list.scrollTop;
    listView.rowsTop = peopleRows.box ? peopleRows.box.offsetTop : 0;
  }

  // The family member whose row stands for the selection (a married-in spouse has none of its own).
  function selectedMember() {
    return memberOf(S.sel) || S.sel;
  }

  // FT.spouseOf without looking through every union of a large family each time: the answers are
  // kept with the family's order, which every change of its shape makes again. A person met since
  // (a spouse whose first letters were just typed) is looked for the long way.
  function memberOf(id) {
    if (!id || !S.tree) return '';
    var member = peopleRows.memberOf.get(id);
    if (member !== undefined) return member;
    return peopleRows.at.has(id) ? '' : FT.spouseOf(S.tree, id);
  }

  // Redraws the people list. With `changed`, the ids of the people whose texts alone changed since
  // the last redraw, the order of the family is kept and only their rows are looked at again.
  function drawList(changed) {
    var list = $('list');
    if (!peopleRows.box) {
      list.appendChild(listHead());
      peopleRows.box = el('div', 'rows');
      peopleRows.box.setAttribute('role', 'list');
      list.appendChild(peopleRows.box);
      var again = function () {
        measureList();
        putRows();
      };
      list.addEventListener('scroll', again);
      list.addEventListener('keydown', rowKey);
      new ResizeObserver(function () {
        if (peopleRows.tree !== S.tree) return;
        measureList();
        var index = peopleRows.at.get(peopleRows.scrollTo);
        if (listView.h && index !== undefined) scrollToRow(index);
        else putRows();
      }).observe(list);
    }
    // Rows move only when the order changes or a row gains or loses its line of spouses.
    var moved = !changed;
    if (changed) changed.forEach(function (id) { if (lookAgain(id)) moved = true; });
    else orderRows();
    if (moved) placeRows();
    putRows();
    markCurrentRow(false);
    forgetFindIndex(changed);
  }

  function orderRows() {
    var walked = S.tree ? FT.walk(S.tree) : [];
    var n = walked.length;
    peopleRows.tree = S.tree;
    peopleRows.ids = new Array(n);
    peopleRows.gens = new Array(n);
    peopleRows.two = new Uint8Array(n);
    peopleRows.at = new Map();
    peopleRows.memberOf = new Map();
    var unions = S.tree ? S.tree.unions : {};
    for (var u in unions) {
      var union = unions[u];
      if (!own(unions, u) || !union || typeof union !== 'object' || Array.isArray(union) || typeof union.b !== 'string' || !union.b) continue;
      if (!peopleRows.memberOf.has(union.b)) peopleRows.memberOf.set(union.b, typeof union.a === 'string' ? union.a : '');
    }
    for (var i = 0; i < n; i++) {
      peopleRows.ids[i] = walked[i].id;
      peopleRows.gens[i] = walked[i].gen;
      peopleRows.at.set(walked[i].id, i);
      peopleRows.two[i] = spouseNames(walked[i].id).length ? 1 : 0;
    }
  }

  // A person's texts show on their own row and, for a married-in spouse, on their family member's.
  // True when a row's height changed.
  function lookAgain(id) {
    var moved = false;
    [id, memberOf(id)].forEach(function (one) {
      var i = one ? peopleRows.at.get(one) : undefined;
      if (i === undefined) return;
      var two = spouseNames(one).length ? 1 : 0;
      if (two !== peopleRows.two[i]) moved = true;
      peopleRows.two[i] = two;
    });
    return moved;
  }

  function placeRows() {
    var n = peopleRows.ids.length, tops = new Float64Array(n + 1), y = 0;
    for (var i = 0; i < n; i++) {
      tops[i] = y;
      y += (peopleRows.two[i] ? ROW_TWO_H : ROW_H) + ROW_GAP;
    }
    tops[n] = n ? y - ROW_GAP : 0;
    peopleRows.tops = tops;
    peopleRows.box.style.height = tops[n] + 'px';
  }

  // The first row at or below a height in the list of rows.
  function rowAt(y) {
    var lo = 0, hi = peopleRows.ids.length;
    while (lo < hi) {
      var mid = (lo + hi) >> 1;
      if (peopleRows.tops[mid + 1] - ROW_GAP <= y) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  // The rows in the list's view, [first, last); all of a short list, and around the current row
  // while the list is not shown.
  function rowsInView() {
    var n = peopleRows.ids.length;
    if (n <= WHOLE_LIST_MAX) return [0, n];
    if (!listView.h) {
      var at = peopleRows.at.get(selectedMember()) || 0;
      return [Math.max(0, at - ROWS_BEYOND), Math.min(n, at + ROWS_BEYOND)];
    }
    var top = listView.top - listView.rowsTop;
    return [Math.max(0, rowAt(top) - ROWS_BEYOND), Math.min(n, rowAt(top + listView.h) + 1 + ROWS_BEYOND)];
  }

  // Makes the page hold the rows in view, and the row that has the focus wherever it stands. A row
  // already in the page that shows the same stays as it is.
  function putRows() {
    if (!peopleRows.box || !S.tree || peopleRows.tree !== S.tree) return;
    var range = rowsInView();
    var wanted = [];
    for (var i = range[0]; i < range[1]; i++) wanted.push(i);
    var focused = document.activeElement;
    var focusedId = focused && focused.classList.contains('li') && peopleRows.box.contains(focused) ? focused.dataset.id : '';
    var f = focusedId ? peopleRows.at.get(focusedId) : undefined;
    if (f !== undefined && (f < range[0] || f >= range[1])) {
      wanted.push(f);
      wanted.sort(function (a, b) { return a - b; });
    }
    var current = selectedMember(), n = peopleRows.ids.length, keep = new Map();
    var items = wanted.map(function (index) {
      var id = peopleRows.ids[index];
      var shown = rowShown(id, peopleRows.gens[index]);
      var old = peopleRows.els.get(id);
      var item = old && sameRow(old.shown, shown) ? old : { el: listItem(shown), shown: shown, index: -1, top: -1 };
      if (item.index !== index) {
        item.index = index;
        item.el.setAttribute('aria-posinset', String(index + 1));
      }
      // A row above that gained or lost its line of spouses moves this one.
      if (item.top !== peopleRows.tops[index]) {
        item.top = peopleRows.tops[index];
        item.el.style.top = item.top + 'px';
      }
      item.el.setAttribute('aria-setsize', String(n));
      var row = item.el.firstChild;
      if (id === current) row.setAttribute('aria-current', 'true');
      else row.removeAttribute('aria-current');
      keep.set(id, item);
      return item;
    });
    // The rows that leave go first, so that a row kept is never taken out and put back: a row
    // moved in the page loses the click whose press came before a scroll moved it.
    peopleRows.els.forEach(function (item, id) {
      if (keep.get(id) !== item) item.el.remove();
    });
    peopleRows.els = keep;
    var at = peopleRows.box.firstChild;
    items.forEach(function (item) {
      if (item.el === at) at = at.nextSibling;
      else peopleRows.box.insertBefore(item.el, at);
    });
    if (focusedId && document.activeElement !== focused) {
      var again = keep.get(focusedId);
      if (again) again.el.firstChild.focus({ preventScroll: true });
    }
    markTabStop();
    markAddedRows(peopleRows.box);
  }

  function listItem(shown) {
    var item = el('div');
    item.setAttribute('role', 'listitem');
    var row = listRow(shown);
    if (shown.spouses.length) row.classList.add('two');
    item.appendChild(row);
    return item;
  }

  // The list is one stop for Tab: the row that has the focus, else the current row when it is in
  // the page, else the first in view.
  function markTabStop() {
    var focused = document.activeElement;
    var stop = focused && focused.classList.contains('li') && peopleRows.box.contains(focused) ? focused :
      peopleRows.box.querySelector('.li[aria-current="true"]');
    if (!stop) {
      var first = rowsInView()[0];
      var item = peopleRows.els.get(peopleRows.ids[first]);
      stop = item ? item.el.firstChild : null;
    }
    peopleRows.els.forEach(function (item) { item.el.firstChild.tabIndex = -1; });
    if (stop) stop.tabIndex = 0;
  }

  function listHead() {
    var head = el('div', 'lh');
    head.appendChild(el('b', '', 'המשפחה'));
    var quick = el('button', 'mini', '⚡ הוספה מרשימה');
    quick.type = 'button';
    quick.title = 'הוספת ילדים, נכדים ונינים לאדם שנבחר, בהקלדה מהירה';
    quick.addEventListener('click', function () {
      var target = own(S.tree.people, S.sel) && !memberOf(S.sel) ? S.sel : S.tree.root;
      openList(target || '');
    });
    head.appendChild(quick);
    return head;
  }

  function spouseNames(id) {
    return FT.unionsOf(S.tree, id).map(function (u) {
      var spouse = u.b && S.tree.people[u.b];
      return spouse && spouse.name ? spouse.name : '';
    }).filter(Boolean);
  }

  // What a row shows.
  function rowShown(id, gen) {
    var p = S.tree.people[id];
    return { id: id, gen: gen, name: p.name, honor: p.honor, spouses: spouseNames(id) };
  }

  function sameRow(a, b) {
    return a.id === b.id && a.gen === b.gen && a.name === b.name && a.honor === b.honor &&
      a.spouses.length === b.spouses.length && a.spouses.every(function (name, i) { return name === b.spouses[i]; });
  }

  // Generations are indented up to this depth; a deeper row says its generation instead, so a
  // family of eighty generations keeps every row inside the column.
  var INDENT_LEVELS = 8;

  function listRow(shown) {
    var row = el('button', 'li');
    row.type = 'button';
    row.dataset.id = shown.id;
    row.style.paddingInlineStart = (8 + 16 * Math.min(shown.gen, INDENT_LEVELS)) + 'px';
    var line = el('span', 'ln');
    if (shown.gen > INDENT_LEVELS) line.appendChild(el('span', 'gen', 'דור ' + (shown.gen + 1)));
    else if (shown.gen > 0) line.appendChild(el('span', 'dot'));
    line.appendChild(el('b', '', FT.isolate(shown.name || 'ללא שם')));
    if (shown.honor) line.appendChild(document.createTextNode(' ' + shown.honor));
    row.appendChild(line);
    var spouses = shown.spouses.map(FT.andName).join(', ');
    if (spouses) row.appendChild(el('small', '', spouses));
    // A name cut short by the column shows whole on hover; a screen reader reads the text itself.
    row.title = (shown.name || 'ללא שם') + (shown.honor ? ' ' + shown.honor : '') + (spouses ? '\n' + spouses : '');
    row.addEventListener('click', function () { select(shown.id, true); });
    return row;
  }

  // Scrolls the list as little as needed to show a row whole, and puts in the rows now in view.
  function scrollToRow(index) {
    var list = $('list');
    // A list hidden behind search results shows the row once it is back.
    peopleRows.scrollTo = list.clientHeight ? '' : peopleRows.ids[index];
    if (peopleRows.ids.length > WHOLE_LIST_MAX && list.clientHeight) {
      var top = peopleRows.box.offsetTop + peopleRows.tops[index];
      var bottom = top + (peopleRows.two[index] ? ROW_TWO_H : ROW_H);
      if (top < list.scrollTop) list.scrollTop = top;
      else if (bottom > list.scrollTop + list.clientHeight) list.scrollTop = bottom - list.clientHeight;
      measureList();
      putRows();
    }
    var item = peopleRows.els.get(peopleRows.ids[index]);
    if (item) item.el.firstChild.scrollIntoView({ block: 'nearest' });
  }

  // The row of the selected member is marked as current; a selection also brings it into view,
  // a redraw leaves the list where the user scrolled it.
  function markCurrentRow(scroll) {
    var current = selectedMember();
    peopleRows.els.forEach(function (item, id) {
      var row = item.el.firstChild;
      if (id === current) row.setAttribute('aria-current', 'true');
      else row.removeAttribute('aria-current');
    });
    var index = current ? peopleRows.at.get(current) : undefined;
    if (scroll && index !== undefined) scrollToRow(index);
    markTabStop();
  }

  // The arrows move the focus one row, the page keys a view's worth, Home and End to the ends;
  // Enter or Space on a row selects its person, as a click does.
  function rowKey(e) {
    var row = e.target.closest && e.target.closest('.li');
    if (!row || !peopleRows.box.contains(row) || e.altKey || e.ctrlKey || e.metaKey) return;
    var index = peopleRows.at.get(row.dataset.id), n = peopleRows.ids.length;
    var page = Math.max(1, Math.floor(listView.h / (ROW_H + ROW_GAP)) - 1);
    var next = { ArrowDown: index + 1, ArrowUp: index - 1, PageDown: index + page, PageUp: index - page, Home: 0, End: n - 1 }[e.key];
    if (next === undefined || index === undefined) return;
    e.preventDefault();
    next = Math.max(0, Math.min(n - 1, next));
    scrollToRow(next);
    var item = peopleRows.els.get(peopleRows.ids[next]);
    if (!item) return;
    peopleRows.els.forEach(function (other) { other.el.firstChild.tabIndex = -1; });
    item.el.firstChild.tabIndex = 0;
    item.el.firstChild.focus({ preventScroll: true });
  }
