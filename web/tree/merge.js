  // ===== merge: a relative's copy of the tree brought back into mine =====
  // Two copies alone cannot tell a person deleted in one from a person added in the other, so the
  // merge never deletes: what only theirs has is added where theirs hangs it, what both have keeps
  // mine, and every place where the copies disagree goes into the report. Person and union ids
  // survive an export and an import, so people are matched by id. Neither document is changed.

  var MERGE_FIELDS = ['name', 'honor', 'dates', 'note', 'photo'];

  // An own member even for the key "__proto__", which a plain assignment would take for the
  // object's prototype (JSON.parse makes it an ordinary member).
  function putOwn(obj, key, value) {
    if (key === '__proto__') {
      Object.defineProperty(obj, key, { value: value, enumerable: true, writable: true, configurable: true });
    } else {
      obj[key] = value;
    }
  }

  function copyRecord(r, listKey) {
    var c = {};
    Object.keys(r).forEach(function (k) { putOwn(c, k, r[k]); });
    if (Array.isArray(c[listKey])) c[listKey] = c[listKey].slice();
    return c;
  }

  // A copy of mine to add to: its own people and unions objects, still holding mine's records,
  // which the merge copies only when it changes one (most records of a large tree stay as they are).
  function copyForMerge(t) {
    var out = {};
    if (isRecord(t)) Object.keys(t).forEach(function (k) { putOwn(out, k, t[k]); });
    if (isRecord(out.show)) out.show = copyRecord(out.show, '');
    ['people', 'unions'].forEach(function (key) {
      var from = records(t, key);
      var to = {};
      for (var id in from) if (own(from, id)) putOwn(to, id, from[id]);
      out[key] = to;
    });
    return out;
  }

  // Theirs with every id that is a person on one side and a union on the other renamed, so that an
  // id means one kind of record in both copies. Without a clash, theirs itself (only ever read).
  // A new id is the old one with a letter for its kind added, always the same for the same
  // documents: merged again, the renamed record finds the one the first merge added.
  function unclash(mine, theirs) {
    var mp = records(mine, 'people'), mu = records(mine, 'unions');
    var tp = records(theirs, 'people'), tu = records(theirs, 'unions');
    var personIds = new Map(), unionIds = new Map(), issued = new Set();
    var rename = function (id, letter, otherKind) {
      var to = id + letter;
      while (own(tp, to) || own(tu, to) || own(otherKind, to) || issued.has(to)) to += letter;
      issued.add(to);
      return to;
    };
    Object.keys(tu).forEach(function (id) { if (own(mp, id) || own(tp, id)) unionIds.set(id, rename(id, 'u', mp)); });
    Object.keys(tp).forEach(function (id) { if (own(mu, id)) personIds.set(id, rename(id, 'p', mu)); });
    if (!personIds.size && !unionIds.size) return theirs;
    var P = function (id) { return personIds.get(id) || id; };
    var U = function (id) { return unionIds.get(id) || id; };
    var people = {}, unions = {};
    Object.keys(tp).forEach(function (id) {
      var p = tp[id];
      if (isRecord(p)) {
        p = copyRecord(p, '');
        p.unions = listOf(p.unions).map(U);
      }
      putOwn(people, P(id), p);
    });
    Object.keys(tu).forEach(function (id) {
      var u = tu[id];
      if (isRecord(u)) {
        u = copyRecord(u, '');
        u.a = P(u.a);
        u.b = P(u.b);
        u.kids = listOf(u.kids).map(P);
      }
      putOwn(unions, U(id), u);
    });
    return { root: P(isRecord(theirs) ? theirs.root : ''), people: people, unions: unions };
  }

  // Who stands where, by the walk's own rule that each person is met once and the first claim
  // wins, so a cycle or a child listed twice can neither loop nor be met twice.
  //   family: member -> the union that holds them as a child ("" for the root)
  //   spouses: married-in person -> their union; owner: union -> its member;
  //   unions: member -> their unions; order: members, parents before children.
  function placesOf(t) {
    var at = { family: new Map(), spouses: new Map(), owner: new Map(), unions: new Map(), order: [] };
    var root = rootOf(t);
    if (!root) return at;
    at.family.set(root, '');
    var todo = [root];
    // Not yet met, as a family member or as a spouse, and a person of the document.
    var fresh = function (id) { return !at.family.has(id) && !at.spouses.has(id) && !!personOf(t, id); };
    while (todo.length) {
      var pid = todo.pop();
      at.order.push(pid);
      var mineU = [], kids = [];
      var ids = listOf(personOf(t, pid).unions);
      for (var i = 0; i < ids.length; i++) {
        var unionId = ids[i], u = unionOf(t, unionId);
        if (!u || at.owner.has(unionId)) continue;
        at.owner.set(unionId, pid);
        mineU.push(unionId);
        if (hasSpouse(u) && fresh(u.b)) at.spouses.set(u.b, unionId);
        var ks = listOf(u.kids);
        for (var j = 0; j < ks.length; j++) {
          if (!fresh(ks[j])) continue;
          at.family.set(ks[j], unionId);
          kids.push(ks[j]);
        }
      }
      at.unions.set(pid, mineU);
      for (var k = kids.length - 1; k >= 0; k--) todo.push(kids[k]);
    }
    return at;
  }

  // What one of theirs unions holds, as the walk of theirs claims it.
  function theirUnion(T, TH, unionId) {
    var u = unionOf(T, unionId);
    var b = TH.spouses.get(u.b) === unionId ? u.b : '';
    var kids = listOf(u.kids).filter(function (k, i, all) {
      return TH.family.get(k) === unionId && all.indexOf(k) === i;   // a child listed twice counts once
    });
    return { id: unionId, b: b, kids: kids, bare: isBare(u) };
  }

  // Pairs theirs unions of one person with that person's unions in the merged document: the same
  // id first, then the same spouse, then a shared child, then two empty unions, then two unions
  // without a spouse. An empty union of theirs is merged as one of mine (see mergeUnion), so
  // merged again it finds that one before a union of theirs whose children all went elsewhere
  // can take it.
  var PAIRING = [
    function (doc, M, t, c) { return t.id === c; },
    function (doc, M, t, c) { return t.b !== '' && unionOf(doc, c).b === t.b; },
    function (doc, M, t, c) { return t.kids.some(function (k) { return M.family.get(k) === c; }); },
    function (doc, M, t, c) { return t.bare && isBare(unionOf(doc, c)); },
    function (doc, M, t, c) { return t.b === '' && !hasSpouse(unionOf(doc, c)); }
  ];

  function isBare(u) {
    return !hasSpouse(u) && !listOf(u.kids).length;
  }

  function pairUnions(doc, M, pid, theirs, paired, taken) {
    var candidates = listOf(personOf(doc, pid).unions).filter(function (id) {
      return unionOf(doc, id) && !taken.has(id);
    });
    if (!candidates.length) return;
    for (var r = 0; r < PAIRING.length; r++) {
      for (var i = 0; i < theirs.length; i++) {
        var t = theirs[i];
        if (paired.has(t.id)) continue;
        for (var j = 0; j < candidates.length; j++) {
          var c = candidates[j];
          if (taken.has(c) || !PAIRING[r](doc, M, t, c)) continue;
          paired.set(t.id, c);
          taken.add(c);
          break;
        }
      }
    }
  }

  // New children go among the siblings right after the sibling that comes before them in theirs
  // and stands in mine too; mine's own order is kept.
  function insertKids(u, theirOrder, newKids) {
    if (!Array.isArray(u.kids)) u.kids = [];
    var list = u.kids, cursor = 0;
    for (var i = 0; i < theirOrder.length; i++) {
      var k = theirOrder[i];
      if (newKids.has(k)) {
        list.splice(cursor, 0, k);
        cursor++;
      } else {
        var at = list.indexOf(k);
        if (at >= 0) cursor = at + 1;
      }
    }
  }

  // mine, theirs: tree documents (theirs as read from a file, possibly broken). Returns the merged
  // document (mine's settings and everything of mine, with theirs additions) and a report:
  //   people, unions: ids added; filled: { id, field } taken from theirs into an empty field;
  //   differences: { id, field, mine, theirs }, kept as mine; moved: { id, mine, theirs }, each
  //   side { as: "root" | "child" | "spouse", of: parent or partner id, name }, kept where mine has
  //   it; skipped: people of theirs that hang only under someone mine has elsewhere or not at all.
  function merge(mine, theirs) {
    var doc = copyForMerge(mine);
    var madePeople = new Set(), madeUnions = new Set();   // records of doc that are not mine's
    // A record of doc to write into: mine's own is copied first, so mine never changes.
    var writeOn = function (kind, made, listKey, id) {
      if (!made.has(id)) {
        putOwn(doc[kind], id, copyRecord(doc[kind][id], listKey));
        made.add(id);
      }
      return doc[kind][id];
    };
    var personToChange = function (id) { return writeOn('people', madePeople, 'unions', id); };
    var unionToChange = function (id) { return writeOn('unions', madeUnions, 'kids', id); };
    var minePeople = records(mine, 'people');
    var T = unclash(mine, theirs);
    var freshId = function () {
      var id;
      do { id = uid(); } while (own(doc.people, id) || own(doc.unions, id) || own(records(T, 'people'), id) || own(records(T, 'unions'), id));
      return id;
    };
    var M = placesOf(doc), TH = placesOf(T);
    var report = { people: [], unions: [], filled: [], differences: [], moved: [], skipped: 0 };
    var inMine = function (id) { return own(minePeople, id); };
    var added = new Set();              // theirs family members added
    var paired = new Map();             // theirs union id -> merged union id
    var taken = new Set();              // merged unions already paired

    var mineRoot = rootOf(doc), theirRoot = rootOf(T);
    // Theirs has a generation above mine's root when mine's root hangs in theirs under ancestors
    // that mine does not have at all.
    var above = !!theirRoot && !inMine(theirRoot) && (!mineRoot || (function () {
      if (!TH.family.has(mineRoot)) return false;
      for (var id = mineRoot; ;) {
        var up = TH.family.get(id);
        if (up === '') return id === theirRoot;
        id = TH.owner.get(up);
        if (inMine(id)) return false;
      }
    })());

    function member(id) {
      return M.family.has(id) || added.has(id);
    }

    function nameIn(t, id) {
      var p = personOf(t, id);
      return p ? textOf(p.name) : '';
    }

    function addPerson(id) {
      var p = personOf(T, id);
      var rec = { name: '', honor: '', dates: '', note: '', photo: '', unions: [] };
      MERGE_FIELDS.forEach(function (f) { rec[f] = textOf(p[f]); });
      putOwn(doc.people, id, rec);
      madePeople.add(id);
      report.people.push(id);
    }

    function openUnion(pid, theirId) {
      var id = theirId && !own(doc.people, theirId) && !own(doc.unions, theirId) ? theirId : freshId();
      putOwn(doc.unions, id, { a: pid, b: '', kids: [] });
      madeUnions.add(id);
      var p = personToChange(pid);
      if (!Array.isArray(p.unions)) p.unions = [];
      p.unions.push(id);
      taken.add(id);
      report.unions.push(id);
      if (theirId) paired.set(theirId, id);
      return id;
    }

    // A person theirs places as `as` of `parent` through union `there` (merged id, or none).
    function checkPlace(id, as, there, parent) {
      var mineAs, here;
      if (M.family.has(id)) {
        here = M.family.get(id);
        mineAs = here ? 'child' : 'root';
      } else if (M.spouses.has(id)) {
        here = M.spouses.get(id);
        mineAs = 'spouse';
      } else {
        return;   // a loose record of mine, placed nowhere: nothing to compare with
      }
      if (mineAs === as && here === there) return;
      var mineOf = here ? M.owner.get(here) : '';
      report.moved.push({
        id: id,
        mine: { as: mineAs, of: mineOf, name: nameIn(doc, mineOf) },
        theirs: { as: as, of: parent, name: nameIn(T, parent) }
      });
    }

    function mergeUnion(pid, t) {
      var there = paired.get(t.id);
      var newSpouse = t.b && !inMine(t.b) ? t.b : '';
      var newKids = new Set(t.kids.filter(function (k) { return !inMine(k) || (above && k === mineRoot); }));
      if (!there && (newSpouse || newKids.size || t.bare)) there = openUnion(pid, t.id);
      if (newSpouse) {
        var u = unionToChange(there);
        if (hasSpouse(u)) u = unionOf(doc, openUnion(pid, ''));   // mine has another spouse there
        u.b = newSpouse;
        addPerson(newSpouse);
      } else if (t.b) {
        checkPlace(t.b, 'spouse', there, pid);
      }
      t.kids.forEach(function (k) { if (!newKids.has(k)) checkPlace(k, 'child', there, pid); });
      if (!newKids.size) return;
      insertKids(unionToChange(there), t.kids, newKids);
      newKids.forEach(function (k) {
        if (!inMine(k)) addPerson(k);
        added.add(k);
      });
    }

    if (theirRoot && inMine(theirRoot) && M.spouses.has(theirRoot)) checkPlace(theirRoot, 'root', '', '');
    if (above) {
      addPerson(theirRoot);
      added.add(theirRoot);
      doc.root = theirRoot;
    }
    TH.order.forEach(function (pid) {
      var theirs = TH.unions.get(pid).map(function (id) { return theirUnion(T, TH, id); });
      if (!member(pid)) {
        // Hangs under someone mine does not have as a family member: only what mine has is looked at.
        theirs.forEach(function (t) {
          if (t.b && inMine(t.b)) checkPlace(t.b, 'spouse', undefined, pid);
          t.kids.forEach(function (k) { if (inMine(k)) checkPlace(k, 'child', undefined, pid); });
        });
        return;
      }
      pairUnions(doc, M, pid, theirs, paired, taken);
      theirs.forEach(function (t) { mergeUnion(pid, t); });
    });

    // Fields of everyone both copies have, in mine's order: an empty one takes theirs.
    var compare = function (id) {
      if (!TH.family.has(id) && !TH.spouses.has(id)) return;
      var mp = personOf(doc, id), tp = personOf(T, id);
      for (var i = 0; i < MERGE_FIELDS.length; i++) {
        var f = MERGE_FIELDS[i], mv = textOf(mp[f]), tv = textOf(tp[f]);
        if (!tv || tv === mv) continue;
        if (mv) {
          report.differences.push({ id: id, field: f, mine: mv, theirs: tv });
        } else {
          personToChange(id)[f] = tv;
          report.filled.push({ id: id, field: f });
        }
      }
    };
    M.order.forEach(function (pid) {
      compare(pid);
      M.unions.get(pid).forEach(function (unionId) {
        var b = unionOf(doc, unionId).b;
        if (M.spouses.get(b) === unionId) compare(b);
      });
    });

    var counted = function (id) { if (!own(doc.people, id)) report.skipped++; };
    TH.family.forEach(function (_, id) { counted(id); });
    TH.spouses.forEach(function (_, id) { counted(id); });
    return { doc: doc, report: report };
  }

