// The tree library: one global FT of plain functions over plain tree documents.
// Loaded by the editor page as it stands and by Node through require().
(function (root) {
  'use strict';

  // ===== model: tree document, operations, names and the quick list =====
  // (model section: owned by the tree model work)

  // --- Safe reading. A document from a relative's file may break every rule the editor keeps
  // (cycles among kids, a child under two parents, members missing or of the wrong type), so the
  // readers look records up only through these helpers and never trust a member's type.

  var NO_RECORDS = Object.freeze({});

  function own(obj, key) {
    return Object.prototype.hasOwnProperty.call(obj, key);
  }

  function isRecord(x) {
    return x !== null && typeof x === 'object' && !Array.isArray(x);
  }

  // The document's people or unions object, or an empty one when it is missing or not an object.
  function records(t, key) {
    return isRecord(t) && isRecord(t[key]) ? t[key] : NO_RECORDS;
  }

  // Own-property lookups, so an id such as "constructor" or "__proto__" finds nothing inherited.
  function personOf(t, id) {
    var people = records(t, 'people');
    return typeof id === 'string' && own(people, id) && isRecord(people[id]) ? people[id] : null;
  }

  function unionOf(t, id) {
    var unions = records(t, 'unions');
    return typeof id === 'string' && own(unions, id) && isRecord(unions[id]) ? unions[id] : null;
  }

  function listOf(x) {
    return Array.isArray(x) ? x : [];
  }

  function hasSpouse(u) {
    return typeof u.b === 'string' && u.b !== '';
  }

  // The root's id when it names a person, else "".
  function rootOf(t) {
    return personOf(t, isRecord(t) ? t.root : '') ? t.root : '';
  }

  // The children of person pid that name a person and are not in seen yet; marks them seen.
  // Every traversal of the family (walk, removal, the layouts) takes children only through this,
  // with the root put into seen first, so it ends on any document and meets each person once:
  // a child listed under two parents stays with whichever parent claims it first.
  function unseenKids(t, pid, seen) {
    var out = [];
    var us = unionsOf(t, pid);
    for (var i = 0; i < us.length; i++) {
      var kids = listOf(us[i].kids);
      for (var j = 0; j < kids.length; j++) {
        var k = kids[j];
        if (!seen.has(k) && personOf(t, k)) {
          seen.add(k);
          out.push(k);
        }
      }
    }
    return out;
  }

  // --- Ids: time in base 36, a page-long counter, four random digits; one space for people and unions.

  var idCounter = 0;

  function uid() {
    idCounter = (idCounter + 1) % 1000000;
    return Date.now().toString(36) + idCounter.toString(36) + Math.random().toString(36).slice(2, 6);
  }

  // The people or unions object to write into; a document from a file may lack it.
  function writable(t, key) {
    if (!isRecord(t[key])) t[key] = {};
    return t[key];
  }

  // --- Making.

  function blank(id) {
    return {
      v: 1,
      id: id,
      title: '',
      subtitle: '',
      modified: Date.now(),
      style: 'scroll',
      layout: 'down',
      show: { dates: true, photos: true, notes: false, compact: true, stats: true, spouses: true },
      root: '',
      people: {},
      unions: {}
    };
  }

  function person(t, name) {
    var id = uid();
    writable(t, 'people')[id] = {
      name: typeof name === 'string' ? name : '',
      honor: '',
      dates: '',
      note: '',
      photo: '',
      unions: []
    };
    return id;
  }

  function union(t, a, b) {
    var id = uid();
    writable(t, 'unions')[id] = { a: a, b: typeof b === 'string' ? b : '', kids: [] };
    var p = personOf(t, a);
    if (p) {
      if (!Array.isArray(p.unions)) p.unions = [];
      p.unions.push(id);
    }
    return id;
  }

  // --- Reading.

  // The document's own Union records (not copies), in the order of the person's unions array.
  function unionsOf(t, pid) {
    var p = personOf(t, pid);
    if (!p) return [];
    var out = [];
    var ids = listOf(p.unions);
    for (var i = 0; i < ids.length; i++) {
      var u = unionOf(t, ids[i]);
      if (u) out.push(u);
    }
    return out;
  }

  function kidsOf(t, pid) {
    var out = [];
    var us = unionsOf(t, pid);
    for (var i = 0; i < us.length; i++) {
      var kids = listOf(us[i].kids);
      for (var j = 0; j < kids.length; j++) out.push(kids[j]);
    }
    return out;
  }

  // Depth first, parents before children, first union's children first. Iterative with an explicit
  // stack, so a family of any depth walks without exhausting the call stack.
  function walk(t) {
    var out = [];
    var root = rootOf(t);
    if (!root) return out;
    var seen = new Set([root]);
    var ids = [root];
    var gens = [0];
    while (ids.length) {
      var id = ids.pop();
      var gen = gens.pop();
      out.push({ id: id, gen: gen });
      var kids = unseenKids(t, id, seen);
      for (var i = kids.length - 1; i >= 0; i--) {
        ids.push(kids[i]);
        gens.push(gen + 1);
      }
    }
    return out;
  }

  // Family members plus the spouses of their unions. A spouse id is counted once even when a
  // broken document names it in two unions or also has it as a family member.
  function count(t) {
    var entries = walk(t);
    var counted = new Set();
    var gens = 0;
    for (var i = 0; i < entries.length; i++) {
      counted.add(entries[i].id);
      if (entries[i].gen + 1 > gens) gens = entries[i].gen + 1;
    }
    for (var e = 0; e < entries.length; e++) {
      var us = unionsOf(t, entries[e].id);
      for (var j = 0; j < us.length; j++) if (hasSpouse(us[j])) counted.add(us[j].b);
    }
    return { people: counted.size, gens: gens };
  }

  // --- Changing.

  // Into the union unionId when it is one of pid's, else into pid's last union (opened when none).
  function addChild(t, pid, unionId, name) {
    if (!unionsOf(t, pid).length) union(t, pid, '');
    var u = unionOf(t, unionId);
    if (!u || u.a !== pid) {
      var us = unionsOf(t, pid);
      u = us[us.length - 1];
    }
    var id = person(t, name);
    if (!Array.isArray(u.kids)) u.kids = [];
    u.kids.push(id);
    return id;
  }

  // Fills the first union that has no spouse, else opens a new union at the end.
  function addSpouse(t, pid, name) {
    var id = person(t, name);
    var us = unionsOf(t, pid);
    for (var i = 0; i < us.length; i++) {
      if (!hasSpouse(us[i])) {
        us[i].b = id;
        return id;
      }
    }
    union(t, pid, id);
    return id;
  }

  // ===== drawing: styles, measuring, cards, layouts, composition =====
  // (drawing section: owned by the drawing work)

  var FT = {
    // Members in their fixed order. Each section uncomments its own entries as it defines them.
    // HONORS: HONORS,
    // THEMES: THEMES,
    blank: blank,
    person: person,
    union: union,
    unionsOf: unionsOf,
    kidsOf: kidsOf,
    // spouseOf: spouseOf,
    // parentUnion: parentUnion,
    addChild: addChild,
    addSpouse: addSpouse,
    // addParents: addParents,
    // remove: remove,
    // move: move,
    walk: walk,
    count: count,
    // parseList: parseList,
    // toList: toList,
    // parseName: parseName,
    // render: render
  };

  root.FT = FT;
  if (typeof module === 'object' && module && module.exports) module.exports = FT;
})(typeof globalThis !== 'undefined' ? globalThis : this);
