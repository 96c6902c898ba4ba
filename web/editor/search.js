  // --- Search: the people list narrowed to those whose texts hold what is typed.

  var FOUND_MAX = 100;   // rows shown at once; typing more narrows the rest

  // Every family member in the list's order with one folded text of everything the search reads:
  // the name and honour, dates and note, and the same of each spouse. Made again after every change
  // of the family's shape, in the page's idle moments, so that entering the search does not wait
  // for it: a family of 50,000 takes a tenth of a second. What is not made yet when the search
  // needs it is made at once.
  var findIndex = null;
  // The index under way: its entries so far and the next to make. Every new order of the list
  // drops it (see forgetFindIndex), so it always follows the list's present order.
  var indexMaking = null;
  var INDEX_SLICE_MS = 8;   // each idle step short enough that a key pressed meanwhile hardly waits

  // After an edit: the index is made again, or, when only the texts of `changed` people changed,
  // their entries alone are made again.
  function forgetFindIndex(changed) {
    var entries = findIndex || (indexMaking && indexMaking.entries);
    if (changed && entries) {
      var made = findIndex ? entries.length : indexMaking.next;
      changed.forEach(function (id) {
        [id, memberOf(id)].forEach(function (one) {
          var i = one ? peopleRows.at.get(one) : undefined;
          if (i !== undefined && i < made) entries[i] = findEntry(one, peopleRows.gens[i]);
        });
      });
    } else {
      dropFindIndex();
      makeFindIndexWhenIdle();
    }
    if (S.tree && $('findIn').value) runFind();
  }

  function dropFindIndex() {
    findIndex = null;
    indexMaking = null;
  }

  function makeFindIndexWhenIdle() {
    if (findIndex || indexMaking || !S.tree || typeof requestIdleCallback !== 'function') return;
    var making = indexMaking = newIndexMaking();
    requestIdleCallback(function step(deadline) {
      if (indexMaking !== making) return;   // dropped, or finished by a search meanwhile
      makeEntries(making, performance.now() + Math.min(INDEX_SLICE_MS, deadline.timeRemaining()));
      if (making.next < making.entries.length) {
        requestIdleCallback(step);
        return;
      }
      findIndex = making.entries;
      indexMaking = null;
      // The matching itself warmed up too, so the first letter typed costs no more than the rest.
      requestIdleCallback(function () { if (findIndex === making.entries) findMatches('א'); });
    });
  }

  function newIndexMaking() {
    return { entries: new Array(peopleRows.ids.length), next: 0 };
  }

  // Entries made in the list's order until `until` (a time), checked every few dozen entries.
  function makeEntries(making, until) {
    var ids = peopleRows.ids;
    while (making.next < ids.length) {
      making.entries[making.next] = findEntry(ids[making.next], peopleRows.gens[making.next]);
      making.next++;
      if ((making.next & 31) === 0 && performance.now() >= until) return;
    }
  }

  // The whole index, its entries not made yet made now.
  function wholeFindIndex() {
    if (!findIndex) {
      var making = indexMaking || newIndexMaking();
      makeEntries(making, Infinity);
      findIndex = making.entries;
      indexMaking = null;
    }
    return findIndex;
  }

  // Letters compared as a reader would: without niqqud and cantillation marks, final letters as
  // their other forms, geresh and gershayim as the ASCII quotation marks typed for them, Latin
  // letters in either case.
  var MARKS = /[\u0591-\u05BD\u05BF\u05C1\u05C2\u05C4\u05C5\u05C7]/g;
  var FINALS = { 'ך': 'כ', 'ם': 'מ', 'ן': 'נ', 'ף': 'פ', 'ץ': 'צ' };
  var QUOTES = { '\u05F3': "'", '\u2018': "'", '\u2019': "'", '\u05F4': '"', '\u201C': '"', '\u201D': '"' };

  function fold(text) {
    return String(text || '').replace(MARKS, '').toLowerCase()
      .replace(/[ךםןףץ]/g, function (c) { return FINALS[c]; })
      .replace(/[\u05F3\u2018\u2019\u05F4\u201C\u201D]/g, function (c) { return QUOTES[c]; })
      .replace(/\s+/g, ' ');
  }

  function personText(p) {
    return p ? [p.name, p.honor, p.dates, p.note].join('\n') : '';
  }

  function findEntry(id, gen) {
    var texts = [personText(S.tree.people[id])];
    FT.unionsOf(S.tree, id).forEach(function (u) {
      if (u.b) texts.push(personText(S.tree.people[u.b]));
    });
    return { id: id, gen: gen, text: fold(texts.join('\n')) };
  }

  // The words typed, folded; none when only blanks were.
  function queryWords(query) {
    return fold(query).trim().split(' ').filter(Boolean);
  }

  // Whether a folded text holds every word, each anywhere in it: part of a word finds the word.
  function holdsAll(text, words) {
    for (var i = 0; i < words.length; i++) if (text.indexOf(words[i]) < 0) return false;
    return true;
  }

  // The members whose texts hold every word typed, in the list's order.
  function findMatches(query) {
    var words = queryWords(query);
    if (!words.length) return null;
    return wholeFindIndex().filter(function (item) { return holdsAll(item.text, words); });
  }

  function runFind() {
    var matches = findMatches($('findIn').value);
    var found = $('found');
    $('findX').hidden = !$('findIn').value;
    $('list').hidden = !!matches;
    found.hidden = !matches;
    if (!matches) {
      $('findCount').textContent = '';
      found.replaceChildren();
      return;
    }
    $('findCount').textContent = matches.length === 1 ? 'נמצא אחד' : matches.length ? 'נמצאו ' + matches.length : 'לא נמצא';
    var rows = matches.slice(0, FOUND_MAX).map(function (item) {
      var row = listRow(rowShown(item.id, item.gen));
      row.addEventListener('click', function () { chooseFound(item.id); });
      return row;
    });
    if (matches.length > FOUND_MAX) {
      rows.push(el('p', 'more', 'ועוד ' + (matches.length - FOUND_MAX) + '. הקלידו עוד כדי לצמצם.'));
    }
    found.replaceChildren.apply(found, rows);
    markFound();
  }

  function markFound() {
    var current = selectedMember();
    $('found').querySelectorAll('.li').forEach(function (row) {
      if (row.dataset.id === current) row.setAttribute('aria-current', 'true');
      else row.removeAttribute('aria-current');
    });
  }

  function chooseFound(id) {
    select(id, true);
    markFound();
  }

  function findKey(e) {
    if (e.key === 'Enter' && !e.isComposing) {
      e.preventDefault();
      var first = $('found').querySelector('.li');
      if (first) chooseFound(first.dataset.id);
    } else if (e.key === 'Escape' && $('findIn').value) {
      // Clears the search before Escape reaches anything else.
      e.preventDefault();
      e.stopPropagation();
      clearFind();
    } else if (e.key === 'ArrowDown') {
      var row = $('found').querySelector('.li');
      if (row) {
        e.preventDefault();
        row.focus();
      }
    }
  }

  function clearFind() {
    $('findIn').value = '';
    runFind();
    $('findIn').focus();
  }

  // Ctrl+F finds in the family while a tree is open, rather than in the page's text.
  function findShortcut(e) {
    if (!(e.ctrlKey || e.metaKey) || e.altKey || (e.key !== 'f' && e.key !== 'F')) return;
    if (!S.tree || $('work').hidden || topDialog()) return;
    e.preventDefault();
    showSide(true);
    $('findIn').focus();
    $('findIn').select();
  }

  // Another tree starts with no search.
  function resetFind() {
    $('findIn').value = '';
    dropFindIndex();
    runFind();
  }

  function bindSearch() {
    // Entered before the index is whole, the search finishes it at once, so that the first letter
    // typed costs no more than the rest.
    $('findIn').addEventListener('focus', function () {
      if (S.tree && !findIndex) findMatches('א');
    });
    $('findIn').addEventListener('input', runFind);
    $('findIn').addEventListener('keydown', findKey);
    $('findX').addEventListener('click', clearFind);
    document.addEventListener('keydown', findShortcut);
  }
