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

  // The union that lists pid among its kids: the first in the member order of the unions object.
  function parentUnion(t, pid) {
    if (typeof pid !== 'string' || pid === '') return '';
    var unions = records(t, 'unions');
    for (var id in unions) {
      if (!own(unions, id) || !isRecord(unions[id])) continue;
      if (listOf(unions[id].kids).indexOf(pid) >= 0) return id;
    }
    return '';
  }

  // For a married-in spouse, the family member of the first union that names them as b.
  function spouseOf(t, pid) {
    if (typeof pid !== 'string' || pid === '') return '';
    var unions = records(t, 'unions');
    for (var id in unions) {
      if (!own(unions, id) || !isRecord(unions[id])) continue;
      if (unions[id].b === pid) return typeof unions[id].a === 'string' ? unions[id].a : '';
    }
    return '';
  }

  // A new generation above the root: the old root becomes the only child of the new person.
  function addParents(t, name) {
    var id = person(t, name);
    var u = unionOf(t, union(t, id, ''));
    u.kids.push(t.root);
    t.root = id;
    return id;
  }

  function deleteUnionsOf(t, pid) {
    var p = personOf(t, pid);
    var ids = listOf(p && p.unions);
    for (var i = 0; i < ids.length; i++) if (unionOf(t, ids[i])) delete t.unions[ids[i]];
  }

  // The root can go only when it leaves exactly one child to take its place.
  function removeRoot(t, root) {
    var kids = kidsOf(t, root);
    var heir = kids.length === 1 ? kids[0] : '';
    if (!heir || heir === root || !personOf(t, heir)) return false;
    var family = new Set(walk(t).map(function (e) { return e.id; }));
    var us = unionsOf(t, root);
    for (var i = 0; i < us.length; i++) {
      // A broken document may name a family member (even the heir) as a spouse; they stay.
      if (hasSpouse(us[i]) && !family.has(us[i].b)) delete t.people[us[i].b];
    }
    deleteUnionsOf(t, root);
    delete t.people[root];
    t.root = heir;
    return true;
  }

  // Every union that names the spouse loses them; the unions keep their children.
  function removeSpouse(t, pid) {
    var unions = records(t, 'unions');
    for (var id in unions) {
      if (own(unions, id) && isRecord(unions[id]) && unions[id].b === pid) unions[id].b = '';
    }
    delete t.people[pid];
    return true;
  }

  // The person and everyone below them: the part of the walk under pid, so neither a cycle nor a
  // child listed twice can reach up into the rest of the family. A person the walk never meets
  // (only in a broken document) takes with them whoever below them the walk never meets either.
  function branchOf(t, pid) {
    var entries = walk(t);
    var family = new Set();
    var at = -1;
    for (var i = 0; i < entries.length; i++) {
      family.add(entries[i].id);
      if (entries[i].id === pid) at = i;
    }
    var branch = [];
    if (at >= 0) {
      branch.push(pid);
      for (var j = at + 1; j < entries.length && entries[j].gen > entries[at].gen; j++) branch.push(entries[j].id);
    } else {
      var seen = new Set(family);
      seen.add(pid);
      var todo = [pid];
      while (todo.length) {
        var id = todo.pop();
        branch.push(id);
        todo.push.apply(todo, unseenKids(t, id, seen));
      }
    }
    return { branch: new Set(branch), family: family };
  }

  function removeBranch(t, pid) {
    var found = branchOf(t, pid);
    found.branch.forEach(function (id) {
      var us = unionsOf(t, id);
      for (var i = 0; i < us.length; i++) {
        var b = us[i].b;
        if (hasSpouse(us[i]) && (found.branch.has(b) || !found.family.has(b))) delete t.people[b];
      }
    });
    found.branch.forEach(function (id) {
      deleteUnionsOf(t, id);
      delete t.people[id];
    });
    var up = parentUnion(t, pid);
    if (up) t.unions[up].kids = t.unions[up].kids.filter(function (k) { return k !== pid; });
    return true;
  }

  function remove(t, pid) {
    if (!personOf(t, pid)) return false;
    if (pid === t.root) return removeRoot(t, pid);
    if (spouseOf(t, pid)) return removeSpouse(t, pid);
    return removeBranch(t, pid);
  }

  // Swaps a child with its neighbour in its own union; never across unions or past either end.
  function move(t, pid, dir) {
    var up = parentUnion(t, pid);
    if (!up) return false;
    var kids = t.unions[up].kids;
    var i = kids.indexOf(pid);
    var j = i + dir;
    if (!(j >= 0 && j < kids.length)) return false;
    kids[i] = kids[j];
    kids[j] = pid;
    return true;
  }

  // --- Names and honours.

  var HONORS = ['', 'ז"ל', 'ע"ה', 'זצ"ל', 'זצוק"ל', 'הי"ד', 'שליט"א', "שיחי'", "תחי'"];

  // Whitespace, one honour taken literally, optional whitespace, the end of the text.
  var HONOR_RE = new RegExp('\\s+(' + HONORS.slice(1).map(function (h) {
    return h.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  }).join('|') + ')\\s*$');

  // The pattern runs only on the last characters of a trimmed text: on a whole text a long run of
  // whitespace would make the search quadratic, and one whitespace character before the longest
  // honour is all the pattern needs to see (the text before it is trimmed anyway).
  var HONOR_TAIL = 1 + Math.max.apply(null, HONORS.map(function (h) { return h.length; }));

  var FIELD_MAX = 80;

  function textOf(x) {
    return typeof x === 'string' ? x : '';
  }

  // "name honour (dates)": the dates are the last bracketed group when the text ends with it, the
  // honour the last one when whitespace stands before it.
  function parseName(text) {
    var s = (text == null ? '' : String(text)).trim();
    var dates = '';
    if (s.endsWith(')')) {
      var close = s.length - 1;
      var open = s.indexOf('(', s.lastIndexOf(')', close - 1) + 1);
      if (open >= 0 && open < close) {
        dates = s.slice(open + 1, close).trim();
        s = s.slice(0, open).trim();
      }
    }
    var honor = '';
    var tailAt = Math.max(0, s.length - HONOR_TAIL);
    var m = HONOR_RE.exec(s.slice(tailAt));
    if (m) {
      honor = m[1];
      s = s.slice(0, tailAt + m.index).trim();
    }
    return { name: s.slice(0, FIELD_MAX), honor: honor, dates: dates.slice(0, FIELD_MAX) };
  }

  // The quick list's field setter: writes only what a line can say about a person.
  function setFields(t, pid, fields) {
    var p = t.people[pid];
    p.name = fields.name;
    p.honor = fields.honor;
    p.dates = fields.dates;
  }

  // --- The quick list.

  var INDENT_WEIGHT = { ' ': 1, '\t': 4, '-': 1, '*': 1, '\u2022': 1, '\u2013': 1 };
  // Pieces are cut at every + and &; the whitespace around them goes with the trimming of each
  // piece, which keeps the cut linear on long runs of whitespace.
  var PIECE_SEP = /[+&]/;

  // Each line is a person (children indented under their parent) with spouses joined by + or &.
  // A line's parent is the nearest earlier line indented less; lines with none go under `under`,
  // else become the root, else children of the root.
  function parseList(t, text, under) {
    var lines = (text == null ? '' : String(text)).replace(/\r/g, '').split('\n');
    var stack = [];
    var added = 0;
    for (var n = 0; n < lines.length; n++) {
      var line = lines[n];
      if (line.trim() === '') continue;
      var indent = 0;
      var k = 0;
      while (k < line.length && own(INDENT_WEIGHT, line[k])) indent += INDENT_WEIGHT[line[k++]];
      var pieces = line.slice(k).split(PIECE_SEP).filter(function (p) { return p.trim() !== ''; });
      if (!pieces.length) continue;
      while (stack.length && stack[stack.length - 1].indent >= indent) stack.pop();
      var parent = stack.length ? stack[stack.length - 1].id : under;
      var pid;
      if (parent) {
        pid = addChild(t, parent, '', '');
      } else if (!rootOf(t)) {
        pid = person(t, '');
        t.root = pid;
      } else {
        pid = addChild(t, t.root, '', '');
      }
      setFields(t, pid, parseName(pieces[0]));
      for (var s = 1; s < pieces.length; s++) setFields(t, addSpouse(t, pid, ''), parseName(pieces[s]));
      added++;
      stack.push({ indent: indent, id: pid });
    }
    return { added: added };
  }

  function label(p) {
    var name = textOf(p.name);
    var honor = textOf(p.honor);
    var dates = textOf(p.dates);
    return (honor ? name + ' ' + honor : name).trim() + (dates ? ' (' + dates + ')' : '');
  }

  // Four spaces a generation; spouses after " + "; unions without a recorded spouse say nothing.
  function toList(t) {
    var entries = walk(t);
    var lines = new Array(entries.length);
    for (var i = 0; i < entries.length; i++) {
      var line = '    '.repeat(entries[i].gen) + label(personOf(t, entries[i].id));
      var us = unionsOf(t, entries[i].id);
      for (var j = 0; j < us.length; j++) {
        var spouse = personOf(t, us[j].b);
        if (spouse) line += ' + ' + label(spouse);
      }
      lines[i] = line;
    }
    return lines.join('\n');
  }

  // ===== drawing: styles, measuring, cards, layouts, composition =====
  // (drawing section: owned by the drawing work)

  var FT = {
    // Members in their fixed order. Each section uncomments its own entries as it defines them.
    HONORS: HONORS,
    // THEMES: THEMES,
    blank: blank,
    person: person,
    union: union,
    unionsOf: unionsOf,
    kidsOf: kidsOf,
    spouseOf: spouseOf,
    parentUnion: parentUnion,
    addChild: addChild,
    addSpouse: addSpouse,
    addParents: addParents,
    remove: remove,
    move: move,
    walk: walk,
    count: count,
    parseList: parseList,
    toList: toList,
    parseName: parseName,
    // render: render
  };

  root.FT = FT;
  if (typeof module === 'object' && module && module.exports) module.exports = FT;
})(typeof globalThis !== 'undefined' ? globalThis : this);
