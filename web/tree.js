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
    claimKids(t, unionsOf(t, pid), seen, out);
    return out;
  }

  // unseenKids for the unions us of one person, appending to out.
  function claimKids(t, us, seen, out) {
    for (var i = 0; i < us.length; i++) {
      var kids = listOf(us[i].kids);
      for (var j = 0; j < kids.length; j++) {
        var k = kids[j];
        if (!personOf(t, k)) continue;
        var before = seen.size;
        seen.add(k); // one lookup for test and mark: the walk of a large family is mostly this
        if (seen.size !== before) out.push(k);
      }
    }
  }

  // --- Ids: time in base 36, a page-long counter, four random digits; one space for people and unions.

  var idCounter = 0;
  var idClock = -1;
  var idClockText = '';

  function uid() {
    idCounter = (idCounter + 1) % 1000000;
    var now = Date.now();
    if (now !== idClock) {
      idClock = now;
      idClockText = now.toString(36);
    }
    return idClockText + idCounter.toString(36) + Math.random().toString(36).slice(2, 6);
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
    visitFamily(t, new Set(), function (id, gen) {
      out.push({ id: id, gen: gen });
    });
    return out;
  }

  // Calls visit(id, generation, unions of the person) for each family member in walk order,
  // leaving every family member in seen. The list of unions is reused from one call to the next.
  // The lookups of personOf, unionsOf and claimKids are written out here, with the document's
  // people and unions taken once: every redraw walks the whole family, twice.
  function visitFamily(t, seen, visit) {
    var root = rootOf(t);
    if (!root) return;
    var people = records(t, 'people');
    var unions = records(t, 'unions');
    seen.add(root);
    var ids = [root];
    var gens = [0];
    var us = [];
    var kids = [];
    while (ids.length) {
      var id = ids.pop();
      var gen = gens.pop();
      var uids = people[id].unions;
      us.length = 0;
      if (Array.isArray(uids)) {
        for (var i = 0; i < uids.length; i++) {
          var uid = uids[i];
          if (typeof uid === 'string' && own(unions, uid) && isRecord(unions[uid])) us.push(unions[uid]);
        }
      }
      visit(id, gen, us);
      kids.length = 0;
      for (var j = 0; j < us.length; j++) {
        var ks = us[j].kids;
        if (!Array.isArray(ks)) continue;
        for (var q = 0; q < ks.length; q++) {
          var k = ks[q];
          if (typeof k !== 'string' || !own(people, k) || !isRecord(people[k])) continue;
          var before = seen.size;
          seen.add(k);
          if (seen.size !== before) kids.push(k);
        }
      }
      for (var m = kids.length - 1; m >= 0; m--) {
        ids.push(kids[m]);
        gens.push(gen + 1);
      }
    }
  }

  // Family members plus the spouses of their unions. A spouse id is counted once even when a
  // broken document names it in two unions or also has it as a family member.
  function count(t) {
    var counted = new Set();
    var spouses = [];
    var gens = 0;
    visitFamily(t, counted, function (id, gen, us) {
      if (gen + 1 > gens) gens = gen + 1;
      for (var i = 0; i < us.length; i++) if (hasSpouse(us[i])) spouses.push(us[i].b);
    });
    // Added only after the walk, which must not take a spouse for a family member already met.
    for (var j = 0; j < spouses.length; j++) counted.add(spouses[j]);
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
    var family = new Set();
    visitFamily(t, family, function () {});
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
    var family = new Set();
    var entries = [];
    visitFamily(t, family, function (id, gen) {
      entries.push({ id: id, gen: gen });
    });
    var at = -1;
    for (var i = 0; i < entries.length && at < 0; i++) if (entries[i].id === pid) at = i;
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
        var kids = unseenKids(t, id, seen);
        for (var k = 0; k < kids.length; k++) todo.push(kids[k]);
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

  // The first max UTF-16 units of s, one fewer when the cut would split a surrogate pair: half a
  // character is no text at all, and JSON and XML writers refuse it.
  function cutText(s, max) {
    if (s.length <= max) return s;
    var code = s.charCodeAt(max - 1);
    return s.slice(0, code >= 0xD800 && code <= 0xDBFF ? max - 1 : max);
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
    return { name: cutText(s, FIELD_MAX), honor: honor, dates: cutText(dates, FIELD_MAX) };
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
      // The line's person is new and has no unions yet, so each spouse opens the next union, as
      // addSpouse would do after looking through all of them: on one line of thousands of "&"
      // that look would make the line take quadratic time.
      for (var s = 1; s < pieces.length; s++) {
        var spouse = person(t, '');
        union(t, pid, spouse);
        setFields(t, spouse, parseName(pieces[s]));
      }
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
    var lines = [];
    visitFamily(t, new Set(), function (id, gen, us) {
      var line = '    '.repeat(gen) + label(personOf(t, id));
      for (var j = 0; j < us.length; j++) {
        var spouse = personOf(t, us[j].b);
        if (spouse) line += ' + ' + label(spouse);
      }
      lines.push(line);
    });
    return lines.join('\n');
  }

  // ===== drawing: styles, measuring, cards, layouts, composition =====
  // Every drawing function returns a piece of SVG text; the pieces are joined with no separators.

  var SERIF = "David, 'Frank Ruhl Libre', 'Times New Roman', serif";
  var THEMES = {
    scroll: {
      font: SERIF, bg: '#f2e3c2', ink: '#3b2410', soft: '#7a5530', card: '#fbf3df', cardLine: '#8a5a2b',
      line: '#7a4f24', lineW: 2.4, title: '#4a2a0c', accent: '#a5671f', curve: true
    },
    royal: {
      font: SERIF, bg: '#0b1d4d', ink: '#ffffff', soft: '#c7d2ec', card: '#12296a', cardLine: '#f0c04f',
      line: '#d9a034', lineW: 1.8, title: '#f0c04f', accent: '#f0c04f', curve: false
    },
    modern: {
      font: "'Segoe UI', Arial, sans-serif", bg: '#ffffff', ink: '#1f2937', soft: '#6b7280', card: '#ffffff',
      cardLine: '#cbd5e1', line: '#94a3b8', lineW: 1.6, title: '#0f172a', accent: '#2563eb', curve: false,
      // Having `gens` is what makes a style colour its cards by generation.
      gens: ['#2563eb', '#059669', '#d97706', '#db2777', '#7c3aed', '#0891b2', '#65a30d']
    }
  };

  var NO_NAME = 'ללא שם';
  var GAP_X = 22, GAP_Y = 54, SPINE = 20;
  var ROW_LIMITS = [0, 10, 8, 6, 5, 4, 3, 2];   // 0: every family in one row

  // Default number form: the shortest text that reads back as the same value.
  function num(v) { return String(v); }

  // Translations, baselines and connector points carry exactly one decimal, half away from zero.
  // toFixed rounds the exact binary value and breaks ties away from zero, as wanted.
  function one(v) {
    var s = v.toFixed(1);
    return s === '-0.0' ? '0.0' : s;
  }

  // One canvas context for the life of the page; its font is set only when it changes,
  // since setting it makes the browser parse the font text again.
  var measureCtx = null, measureFont = '';
  function textW(s, size, bold, font) {
    s = s == null ? '' : String(s);
    if (typeof document === 'undefined') return s.length * size * 0.56;
    if (!measureCtx) measureCtx = document.createElement('canvas').getContext('2d');
    var f = (bold ? '700 ' : '400 ') + size + 'px ' + font;
    if (f !== measureFont) { measureCtx.font = f; measureFont = f; }
    return measureCtx.measureText(s).width;
  }

  // Characters that XML 1.0 forbids would make the whole drawing unreadable as an image or
  // a print page, so they are dropped along with the escaping.
  // Half of a surrogate pair without its other half is no character either.
  var XML_BAD = new RegExp('[\\u0000-\\u0008\\u000B\\u000C\\u000E-\\u001F\\uFFFE\\uFFFF]|' +
    '[\\uD800-\\uDBFF](?![\\uDC00-\\uDFFF])|(?<![\\uD800-\\uDBFF])[\\uDC00-\\uDFFF]', 'g');
  var ESC_ANY = new RegExp('[&<>"]|' + XML_BAD.source);
  function esc(s) {
    if (s == null) return '';
    s = String(s);
    if (!ESC_ANY.test(s)) return s;
    return s.replace(XML_BAD, '').replace(/&/g, '&amp;').replace(/</g, '&lt;')
      .replace(/>/g, '&gt;').replace(/"/g, '&quot;');
  }

  // --- Texts that join Hebrew words with names, titles and numbers.

  // Letters of the scripts written left to right. A text holding one is set apart (first strong
  // isolate ... pop directional isolate) inside the drawing's and the page's right-to-left lines,
  // so a Latin name cannot carry a neighbouring "ו", count or quotation mark over to its own side.
  // A text in Hebrew alone is left as it is, character for character.
  var LTR_LETTER = /[A-Za-z\u00C0-\u024F\u0370-\u03FF\u0400-\u04FF]/;
  function isolate(s) {
    s = s == null ? '' : String(s);
    return LTR_LETTER.test(s) ? '\u2068' + s + '\u2069' : s;
  }

  // "ו" before a name, as Hebrew writes it before a foreign word: "ו-Mary".
  function andName(s) {
    return LTR_LETTER.test(s) ? 'ו-' + isolate(s) : 'ו' + s;
  }

  // Counts as Hebrew says them: one is written as a word, after the noun.
  function peopleText(n) {
    return n === 1 ? 'נפש אחת' : n + ' נפשות';
  }

  function gensText(n) {
    return n === 1 ? 'דור אחד' : n + ' דורות';
  }

  function full(p, and) {
    var s = textOf(p.name) || NO_NAME;
    var honor = textOf(p.honor);
    s = and ? andName(s) : isolate(s);
    return honor ? s + ' ' + honor : s;
  }

  // A photo is a picture carried inside the document. Any other source (an address on the web,
  // a file path) would make the page fetch it when a relative's file is opened, so it is not drawn.
  var PICTURE = /^data:image\//i;
  function photoOf(p) {
    var s = textOf(p.photo);
    return PICTURE.test(s) ? s : '';
  }

  function spouseIn(t, u) {
    return u.b ? personOf(t, u.b) : null;
  }

  // `w` is filled in when the card is sized; made present here so the record keeps one shape.
  function row(s, size, bold, color) {
    return { s: s, size: size, bold: bold, color: color, w: 0 };
  }

  function card(t, id, th, opt) {
    var p = personOf(t, id), us = unionsOf(t, id), rows = [row(full(p), 17, true, th.ink)], photos = [];
    var i, s;
    if (opt.spouses) {
      for (i = 0; i < us.length; i++) {
        s = spouseIn(t, us[i]);
        if (s && (textOf(s.name) || textOf(s.honor))) rows.push(row(full(s, true), 14.5, false, th.soft));
      }
    }
    if (opt.dates && textOf(p.dates)) rows.push(row(textOf(p.dates), 11.5, false, th.soft));
    if (opt.notes && textOf(p.note)) {
      rows.push({ s: textOf(p.note), size: 11.5, bold: false, color: th.soft, italic: true, w: 0 });
    }
    if (opt.photos) {
      if (photoOf(p)) photos.push(photoOf(p));
      for (i = 0; i < us.length; i++) {
        s = spouseIn(t, us[i]);
        if (s && photoOf(s)) photos.push(photoOf(s));
      }
    }
    var widest = 0, h = 14;
    for (i = 0; i < rows.length; i++) {
      var r = rows[i];
      r.w = textW(r.s, r.size, r.bold, th.font);
      if (r.w > widest) widest = r.w;
      h += r.size * 1.32;
    }
    if (photos.length) h += 52;
    var w = Math.min(Math.max(widest + 26, 104, photos.length * 52 + 16), 240);
    return { id: id, rows: rows, photos: photos, w: w, h: h };
  }

  function outline(th, gen) {
    return th.gens ? th.gens[gen % th.gens.length] : th.cardLine;
  }

  // The attributes of a row after its baseline depend only on its size, weight, slant and
  // colour, so each combination is written once and reused: a large drawing then leaves far
  // less garbage behind.
  var rowAttrText = new Map();
  function rowAttrs(r, italic) {
    var bySize = rowAttrText.get(r.color);
    if (!bySize) rowAttrText.set(r.color, bySize = new Map());
    var kinds = bySize.get(r.size);
    if (!kinds) bySize.set(r.size, kinds = []);
    var k = (r.bold ? 1 : 0) + (italic ? 2 : 0);
    return kinds[k] || (kinds[k] = '" font-size="' + num(r.size) + '"' + (r.bold ? ' font-weight="700"' : '') +
      (italic ? ' font-style="italic"' : '') + ' fill="' + r.color + '" text-anchor="middle" direction="rtl"');
  }

  function textSVG(r, x, y, maxW, italic) {
    return '<text x="' + num(x) + '" y="' + one(y) + rowAttrs(r, italic && r.italic === true) +
      // A row wider than the room is squeezed in rather than spilling over the frame.
      (r.w > maxW ? ' textLength="' + num(maxW) + '" lengthAdjust="spacingAndGlyphs"' : '') +
      '>' + esc(r.s) + '</text>';
  }

  // Clip ids given out in the drawing being made. Ids from a file may differ only in characters
  // an id cannot hold ("a-1", "a1"), and "a1" with photo 10 would meet "a11" with photo 0; so the
  // photo's number follows a "-", which no cleaned id holds, and a cleaned id met before gets a
  // ".", which none holds either, and a number of its own.
  var clipsUsed = new Set();
  function clipBase(id) {
    var base = 'ph' + String(id).replace(/[^A-Za-z0-9_]/g, ''), unique = base;
    for (var k = 2; clipsUsed.has(unique); k++) unique = base + '.' + k;
    clipsUsed.add(unique);
    return unique;
  }

  function photosSVG(c, line) {
    // A drawing made in pieces gave each card its clip id beforehand, in the order of the whole.
    var n = c.photos.length, start = (c.w - (n * 50 - 6)) / 2, clip = c.clip || clipBase(c.id);
    var out = '';
    for (var i = 0; i < n; i++) {
      var cx = start + i * 50 + 22, cid = clip + '-' + i;
      out += '<clipPath id="' + cid + '"><circle cx="' + num(cx) + '" cy="30" r="22"/></clipPath>' +
        '<image href="' + esc(c.photos[i]) + '" x="' + num(cx - 22) + '" y="8" width="44" height="44"' +
        ' preserveAspectRatio="xMidYMid slice" clip-path="url(#' + cid + ')"/>' +
        '<circle cx="' + num(cx) + '" cy="30" r="22" fill="none" stroke="' + line + '" stroke-width="1.5"/>';
    }
    return out;
  }

  // The frame's attributes after its height, made once for each outline colour of a style.
  var frameAttrText = new Map();
  function frameAttrs(th, line) {
    var f = frameAttrText.get(line), width = th.gens ? '2' : '1.6';
    if (!f || f.card !== th.card || f.width !== width) {
      f = { card: th.card, width: width, text: '" rx="12" fill="' + th.card + '" stroke="' + line + '" stroke-width="' +
        width + '"/>' };
      frameAttrText.set(line, f);
    }
    return f.text;
  }

  function cardSVG(c, x, y, th, gen) {
    var line = outline(th, gen), w = num(c.w), h = num(c.h);
    var out = '<g class="card" data-id="' + esc(c.id) + '" transform="translate(' + one(x) + ',' + one(y) + ')">';
    if (th === THEMES.scroll) {
      out += '<rect x="2" y="3" width="' + w + '" height="' + h + '" rx="12" fill="#6b4318" opacity=".18"/>';
    }
    out += '<rect class="box" x="0" y="0" width="' + w + '" height="' + h + frameAttrs(th, line);
    if (th === THEMES.royal) {
      out += '<rect x="4" y="4" width="' + num(c.w - 8) + '" height="' + num(c.h - 8) +
        '" rx="9" fill="none" stroke="' + line + '" stroke-opacity=".35"/>';
    }
    if (th.gens) out += '<rect x="0" y="0" width="' + w + '" height="5" rx="2.5" fill="' + line + '"/>';
    if (c.photos.length) out += photosSVG(c, line);
    // 12 above the first row, 52 for the photos, size x 1.32 per row: the height the card counted.
    var cur = 8 + (c.photos.length ? 52 : 0) + 4;
    for (var i = 0; i < c.rows.length; i++) {
      var r = c.rows[i];
      cur += r.size * 1.1;
      out += textSVG(r, c.w / 2, cur, c.w - 16, true);
      cur += r.size * 0.22;
    }
    return out + '</g>';
  }

  function listBox(t, ids, th, opt) {
    var o = { spouses: opt.spouses, dates: opt.dates }, cards = [], w = 110, h = 10;
    for (var i = 0; i < ids.length; i++) {
      var c = card(t, ids[i], th, o), lh = 0;
      for (var j = 0; j < c.rows.length; j++) lh += c.rows[j].size * 1.25;
      c.lh = lh + 8;
      if (c.w > w) w = c.w;
      h += c.lh;
      cards.push(c);
    }
    return { list: true, ids: ids.slice(), cards: cards, w: w, h: h + 4 };
  }

  function listSVG(L, x, y, th, gen) {
    var line = outline(th, gen), w = num(L.w);
    var out = '<g transform="translate(' + one(x) + ',' + one(y) + ')">' +
      '<rect x="0" y="0" width="' + w + '" height="' + num(L.h) + '" rx="12" fill="' + th.card +
      '" stroke="' + line + '" stroke-width="1.6"/>';
    if (th.gens) out += '<rect x="0" y="0" width="' + w + '" height="5" rx="2.5" fill="' + line + '"/>';
    var cur = 8;
    for (var i = 0; i < L.cards.length; i++) {
      var c = L.cards[i];
      if (i) {
        out += '<line x1="12" y1="' + num(cur - 2) + '" x2="' + num(L.w - 12) + '" y2="' + num(cur - 2) +
          '" stroke="' + line + '" stroke-opacity=".3"/>';
      }
      out += '<g class="card" data-id="' + esc(c.id) + '"><rect x="4" y="' + num(cur - 3) + '" width="' +
        num(L.w - 8) + '" height="' + num(c.lh) + '" rx="7" fill="transparent" class="box"/>';
      var cur2 = cur;
      for (var j = 0; j < c.rows.length; j++) {
        var r = c.rows[j];
        cur2 += r.size * 1.05;
        out += textSVG(r, L.w / 2, cur2, L.w - 16, false);
        cur2 += r.size * 0.2;
      }
      out += '</g>';
      cur += c.lh;
    }
    return out + '</g>';
  }

  // ----- top-down layout -----

  // Builds every node once, parent before children, with an explicit stack so that a very
  // deep family cannot exhaust the call stack. Cards are made (and measured) here only.
  function buildNodes(t, th, opt) {
    var nodes = [], genH = [], seen = new Set([t.root]);
    // Nodes still to be filled in, with their person ids ("" for a list box, made complete).
    var todo = [treeNode(null, 0)], todoIds = [t.root];
    while (todo.length) {
      var n = todo.pop(), id = todoIds.pop();
      nodes.push(n);
      if (n.c) continue;
      n.c = card(t, id, th, opt);
      if (!(genH[n.gen] >= n.c.h)) genH[n.gen] = n.c.h;
      var ids = unseenKids(t, id, seen), gen = n.gen + 1, i;
      if (opt.compact && ids.length >= 2 && !anyListsKids(t, ids)) {
        n.kids.push(treeNode(listBox(t, ids, th, opt), gen));
        todo.push(n.kids[0]);
        todoIds.push('');
        continue;
      }
      for (i = 0; i < ids.length; i++) n.kids.push(treeNode(null, gen));
      for (i = ids.length - 1; i >= 0; i--) {
        todo.push(n.kids[i]);
        todoIds.push(ids[i]);
      }
    }
    return { nodes: nodes, genH: genH };
  }

  // Every member a node will get, present from the start so that all nodes share one shape.
  function treeNode(c, gen) {
    return { c: c, gen: gen, kids: [], w: 0, h: 0, rows: null, sp: 0, inner: 0, x: 0, y: 0, spineX: 0 };
  }

  // Whether any of these people lists a child in any union, whether or not the child exists.
  function anyListsKids(t, ids) {
    for (var i = 0; i < ids.length; i++) {
      var us = unionsOf(t, ids[i]);
      for (var j = 0; j < us.length; j++) if (listOf(us[j].kids).length) return true;
    }
    return false;
  }

  function slotH(n, genH) {
    return n.c.list ? n.c.h : genH[n.gen];
  }

  // Sizes every subtree under row limit m (0: unlimited), children before parents:
  // in pre-order every child stands after its parent, so walking backwards meets it first.
  // perAt[i] remembers how many children a row of node i held in the last pass, so a family
  // whose rows do not change between passes keeps its row records and is only summed again.
  function measure(nodes, genH, m, perAt) {
    for (var i = nodes.length - 1; i >= 0; i--) {
      var n = nodes[i], K = n.kids.length, j, r;
      if (!K) {
        if (perAt[i] !== 0) {
          n.w = n.c.w; n.h = slotH(n, genH); n.rows = []; n.sp = 0; n.inner = 0;
          perAt[i] = 0;
        }
        continue;
      }
      var per = m ? Math.ceil(K / Math.ceil(K / m)) : K;
      if (perAt[i] !== per) {
        n.rows = [];
        for (j = 0; j < K; j += per) n.rows.push({ kids: n.kids.slice(j, j + per), w: 0, h: 0, top: 0 });
        perAt[i] = per;
      }
      var inner = 0, h = slotH(n, genH);
      for (var q = 0; q < n.rows.length; q++) {
        r = n.rows[q];
        var w = 0, rh = 0;
        for (j = 0; j < r.kids.length; j++) {
          var k = r.kids[j];
          w += k.w + (j ? GAP_X : 0);
          if (k.h > rh) rh = k.h;
        }
        r.w = w; r.h = rh;
        if (w > inner) inner = w;
        h += GAP_Y + rh;
      }
      n.sp = n.rows.length > 1 ? SPINE : 0;
      n.inner = inner;
      n.w = Math.max(n.c.w, inner + n.sp);
      n.h = h;
    }
    return nodes[0];
  }

  // Picks the row limit whose page comes closest to the paper's shape; every step down the
  // list costs 0.04, so a limit that changes nothing never beats the larger one before it.
  function chooseLimit(nodes, genH, opt) {
    var target = opt.aspect ? opt.aspect : 1.414;
    var limits = opt.oneRow ? [0] : ROW_LIMITS, best = -1, bestScore = Infinity;
    var perAt = new Int32Array(nodes.length).fill(-1);
    for (var i = 0; i < limits.length; i++) {
      var top = measure(nodes, genH, limits[i], perAt);
      var score = Math.abs(Math.log((top.w + 140) / (top.h + 260) / target)) + 0.04 * i;
      if (best < 0 || score < bestScore) { best = i; bestScore = score; }
    }
    if (best !== limits.length - 1) measure(nodes, genH, limits[best], perAt);
  }

  function place(nodes, genH) {
    var i, n, j, k;
    nodes[0].x = 0; nodes[0].y = 0;
    // Parents first: each node's x is for now the left edge of its subtree box.
    for (i = 0; i < nodes.length; i++) {
      n = nodes[i];
      if (!n.kids.length) continue;
      var x0 = n.x + (n.w - n.inner - n.sp) / 2 + n.sp, ry = n.y + slotH(n, genH) + GAP_Y;
      for (j = 0; j < n.rows.length; j++) {
        var r = n.rows[j], rx = x0 + (n.inner - r.w) / 2;
        r.top = ry;
        for (k = 0; k < r.kids.length; k++) {
          r.kids[k].x = rx; r.kids[k].y = ry;
          rx += r.kids[k].w + GAP_X;
        }
        ry += r.h + GAP_Y;
      }
      n.spineX = x0 - n.sp / 2;
    }
    // Children first: a parent over one row is centred on its first and last child's cards.
    for (i = nodes.length - 1; i >= 0; i--) {
      n = nodes[i];
      if (n.rows.length === 1) {
        var first = n.kids[0], last = n.kids[n.kids.length - 1];
        var mid = ((first.x + first.c.w / 2) + (last.x + last.c.w / 2)) / 2;
        n.x = mid - n.c.w / 2;
      } else {
        n.x = n.x + (n.w - n.c.w) / 2;
      }
    }
    // Mirror: the first child goes to the right, as Hebrew reads.
    var W = nodes[0].w;
    for (i = 0; i < nodes.length; i++) {
      n = nodes[i];
      n.x = W - n.x - n.c.w;
      if (n.kids.length) n.spineX = W - n.spineX;
    }
  }

  function layoutTree(t, th, opt) {
    var b = buildNodes(t, th, opt);
    chooseLimit(b.nodes, b.genH, opt);
    place(b.nodes, b.genH);
    return { nodes: b.nodes, w: b.nodes[0].w, h: b.nodes[0].h };
  }

  // Likewise the attributes of every connector of one style, remade when the style changes.
  var connectorAttrs = { line: null, lineW: null, text: '' };
  function pathSVG(d, th) {
    var c = connectorAttrs;
    if (c.line !== th.line || c.lineW !== th.lineW) {
      c.line = th.line;
      c.lineW = th.lineW;
      c.text = '" fill="none" stroke="' + th.line + '" stroke-width="' + num(th.lineW) +
        '" stroke-linecap="round" stroke-linejoin="round"/>';
    }
    return '<path d="' + d + c.text;
  }

  function edges(n, th, fy) {
    if (!n.kids.length) return '';
    function pt(x, y) { return one(x) + ',' + one(fy(y)); }
    function seg(x1, y1, x2, y2) { return pathSVG('M' + pt(x1, y1) + ' L' + pt(x2, y2), th); }
    var px = n.x + n.c.w / 2, pb = n.y + n.c.h, out = '', i, k, cx;
    if (n.rows.length === 1) {
      for (i = 0; i < n.kids.length; i++) {
        k = n.kids[i]; cx = k.x + k.c.w / 2;
        var mid = (pb + k.y) / 2;
        out += pathSVG(th.curve
          ? 'M' + pt(px, pb) + ' C' + pt(px, mid) + ' ' + pt(cx, mid) + ' ' + pt(cx, k.y)
          : 'M' + pt(px, pb) + ' L' + pt(px, mid) + ' L' + pt(cx, mid) + ' L' + pt(cx, k.y), th);
      }
      return out;
    }
    // Several rows: a drop from the parent, a spine down its lane and one bar per row.
    var bars = n.rows.map(function (r) { return r.top - GAP_Y / 2; });
    out += seg(px, pb, px, bars[0]) + seg(n.spineX, bars[0], n.spineX, bars[bars.length - 1]);
    for (var j = 0; j < n.rows.length; j++) {
      var r = n.rows[j], lo = n.spineX, hi = n.spineX, drops = '';
      if (j === 0) { lo = Math.min(lo, px); hi = Math.max(hi, px); }
      for (i = 0; i < r.kids.length; i++) {
        k = r.kids[i]; cx = k.x + k.c.w / 2;
        if (cx < lo) lo = cx;
        if (cx > hi) hi = cx;
        drops += seg(cx, bars[j], cx, k.y);
      }
      out += seg(lo, bars[j], hi, bars[j]) + drops;
    }
    return out;
  }

  // ----- fan layout -----

  function layoutFan(t, th, opt) {
    var o = { spouses: opt.spouses, dates: opt.dates }, seen = new Set([t.root]);
    var top = fanNode(t, t.root, 0, th, o), nodes = [top], pids = [t.root], i, j, n, k;
    // Breadth first, each parent's children in order: generation by generation, in angle order.
    for (i = 0; i < nodes.length; i++) {
      n = nodes[i];
      var ids = unseenKids(t, pids[i], seen);
      for (j = 0; j < ids.length; j++) {
        k = fanNode(t, ids[j], n.gen + 1, th, o);
        n.kids.push(k);
        nodes.push(k);
        pids.push(ids[j]);
      }
    }
    var maxH = 0;
    for (i = nodes.length - 1; i >= 0; i--) {
      n = nodes[i];
      if (n.kids.length) for (j = 0; j < n.kids.length; j++) n.leaves += n.kids[j].leaves;
      else n.leaves = 1;
      if (n.c.h > maxH) maxH = n.c.h;
    }
    var step = Math.max(maxH + 40, 110);
    // Each share is split among the children by their leaves, from its start angle on.
    top.a = Math.PI; top.b = 2 * Math.PI;
    for (i = 0; i < nodes.length; i++) {
      n = nodes[i];
      var at = n.a;
      for (j = 0; j < n.kids.length; j++) {
        k = n.kids[j];
        k.a = at;
        at += (n.b - n.a) * k.leaves / n.leaves;
        k.b = at;
      }
    }
    // A ring lies one step beyond the last, or further out when a share is too narrow for its
    // card: the arc of a share at radius r is r x its angle.
    var radius = [0];
    for (i = 1; i < nodes.length; i = j) {
      var g = nodes[i].gen;
      var need = radius[g - 1] + (g === 1 ? top.c.h / 2 + maxH / 2 + 34 : step);
      for (j = i; j < nodes.length && nodes[j].gen === g; j++) {
        need = Math.max(need, (Math.max(nodes[j].c.w, nodes[j].c.h) + 14) / (nodes[j].b - nodes[j].a));
      }
      radius[g] = need;
    }
    var minX = Infinity, maxX = -Infinity, minY = Infinity, maxY = -Infinity;
    for (i = 0; i < nodes.length; i++) {
      n = nodes[i];
      var m = (n.a + n.b) / 2, r = radius[n.gen];
      n.cx = -(Math.cos(m) * r);                // negated: the first child on the right
      n.cy = Math.sin(m) * r;
      minX = Math.min(minX, n.cx - n.c.w / 2); maxX = Math.max(maxX, n.cx + n.c.w / 2);
      minY = Math.min(minY, n.cy - n.c.h / 2); maxY = Math.max(maxY, n.cy + n.c.h / 2);
    }
    // The rings are drawn too: on a lopsided fan the outer ones reach past every card, and the
    // page must hold them inside its frame. Each is a half circle above the centre.
    for (i = 1; i < radius.length; i++) {
      minX = Math.min(minX, -radius[i]); maxX = Math.max(maxX, radius[i]);
      minY = Math.min(minY, -radius[i]);
    }
    for (i = 0; i < nodes.length; i++) {
      n = nodes[i];
      n.x = n.cx - n.c.w / 2 - minX;
      n.y = n.cy - n.c.h / 2 - minY;
    }
    return { nodes: nodes, w: maxX - minX, h: maxY - minY, fan: true, radius: radius, ox: -minX, oy: -minY };
  }

  function fanNode(t, id, gen, th, o) {
    return { c: card(t, id, th, o), gen: gen, kids: [], leaves: 0, a: 0, b: 0, cx: 0, cy: 0, x: 0, y: 0 };
  }

  function fanSVG(L, th) {
    var out = '', i, n;
    for (i = 1; i < L.radius.length; i++) out += ringSVG(L, i, th);
    for (i = 0; i < L.nodes.length; i++) out += fanEdges(L, L.nodes[i], th);
    for (i = 0; i < L.nodes.length; i++) {
      n = L.nodes[i];
      out += cardSVG(n.c, n.x, n.y, th, n.gen);
    }
    return out;
  }

  // The dashed half circle of generation i.
  function ringSVG(L, i, th) {
    var cx0 = L.ox, cy0 = L.oy, r = L.radius[i];
    return '<path d="M' + num(cx0 - r) + ',' + num(cy0) + ' A' + num(r) + ',' + num(r) + ' 0 0 1 ' +
      num(cx0 + r) + ',' + num(cy0) + '" fill="none" stroke="' + th.line +
      '" stroke-opacity=".18" stroke-dasharray="4 6"/>';
  }

  // The curves from one person of the fan to each of their children.
  function fanEdges(L, n, th) {
    var cx0 = L.ox, out = '', x1 = n.x + n.c.w / 2, y1 = n.y + n.c.h / 2;
    for (var j = 0; j < n.kids.length; j++) {
      var k = n.kids[j], x2 = k.x + k.c.w / 2, y2 = k.y + k.c.h / 2;
      var mx = (x1 + x2) / 2, qx = mx + 0.08 * (mx - cx0), qy = (y1 + y2) / 2;
      out += '<path d="M' + one(x1) + ',' + one(y1) + ' Q' + one(qx) + ',' + one(qy) + ' ' + one(x2) + ',' +
        one(y2) + '" fill="none" stroke="' + th.line + '" stroke-width="' + num(th.lineW) +
        '" stroke-linecap="round"/>';
    }
    return out;
  }

  // ----- composing the page -----

  function treeSVG(L, th, up) {
    var Hh = L.h, nodes = L.nodes, out = '', i, n;
    var fy = up ? function (y) { return Hh - y; } : function (y) { return y; };
    for (i = 0; i < nodes.length; i++) out += edges(nodes[i], th, fy);
    if (up) out += trunkSVG(nodes[0], Hh, th);
    for (i = 0; i < nodes.length; i++) {
      n = nodes[i];
      var y = up ? Hh - n.y - n.c.h : n.y;
      out += n.c.list ? listSVG(n.c, n.x, y, th, n.gen) : cardSVG(n.c, n.x, y, th, n.gen);
    }
    return out;
  }

  function trunkSVG(root, tb, th) {
    var tx = root.x + root.c.w / 2, tw = Math.min(70, 0.45 * root.c.w);
    function p(x, y) { return num(x) + ',' + num(y); }
    return '<path d="M' + p(tx - tw / 2, tb + 2) + ' C' + p(tx - tw / 2 + 6, tb + 60) + ' ' + p(tx - tw, tb + 90) +
      ' ' + p(tx - 1.6 * tw, tb + 106) + ' L' + p(tx + 1.6 * tw, tb + 106) + ' C' + p(tx + tw, tb + 90) + ' ' +
      p(tx + tw / 2 - 6, tb + 60) + ' ' + p(tx + tw / 2, tb + 2) + 'Z" fill="' + th.line + '" opacity=".85"/>' +
      '<path d="M' + p(tx - 3 * tw, tb + 106) + ' Q' + p(tx, tb + 92) + ' ' + p(tx + 3 * tw, tb + 106) +
      '" fill="none" stroke="' + th.line + '" stroke-width="3" stroke-linecap="round"/>';
  }

  function ornaments(th, W, H, style) {
    var a = th.accent, out;
    function box(x, y, w, h, rest) {
      return '<rect' + (x === null ? '' : ' x="' + x + '" y="' + y + '"') + ' width="' + w + '" height="' + h + '"' +
        rest + '/>';
    }
    if (style === 'royal') {
      out = '<defs><radialGradient id="glow" cx="50%" cy="0%" r="90%">' +
        '<stop offset="0" stop-color="#1a4fc4" stop-opacity=".55"/>' +
        '<stop offset="1" stop-color="#0b1d4d" stop-opacity="0"/></radialGradient></defs>' +
        box(null, 0, W, H, ' fill="' + th.bg + '"') + box(null, 0, W, H, ' fill="url(#glow)"') +
        box(20, 20, W - 40, H - 40, ' rx="10" fill="none" stroke="' + a + '" stroke-width="2.5"') +
        box(28, 28, W - 56, H - 56, ' rx="6" fill="none" stroke="' + a + '" stroke-opacity=".45"');
      [[28, 28], [W - 28, 28], [28, H - 28], [W - 28, H - 28]].forEach(function (q) {
        out += '<path transform="translate(' + q[0] + ',' + q[1] + ')" d="M0,-9 L9,0 L0,9 L-9,0Z" fill="' + a + '"/>';
      });
      return out;
    }
    if (style === 'modern') return box(null, 0, W, H, ' fill="' + th.bg + '"');
    out = '<defs><filter id="paper" x="0" y="0" width="100%" height="100%">' +
      '<feTurbulence type="fractalNoise" baseFrequency=".9" numOctaves="2" seed="7"/>' +
      '<feColorMatrix values="0 0 0 0 .45  0 0 0 0 .3  0 0 0 0 .12  0 0 0 .09 0"/>' +
      '<feComposite in2="SourceGraphic" operator="in"/></filter>' +
      '<radialGradient id="burn" cx="50%" cy="50%" r="75%">' +
      '<stop offset=".62" stop-color="#f6ead0" stop-opacity="0"/>' +
      '<stop offset="1" stop-color="#b98a4a" stop-opacity=".55"/></radialGradient></defs>' +
      box(null, 0, W, H, ' fill="' + th.bg + '"') + box(null, 0, W, H, ' fill="#000" filter="url(#paper)"') +
      box(null, 0, W, H, ' fill="url(#burn)"') +
      box(22, 22, W - 44, H - 44, ' fill="none" stroke="' + a + '" stroke-width="3"') +
      box(31, 31, W - 62, H - 62, ' fill="none" stroke="' + a + '" stroke-width="1"');
    [[31, 31, 1, 1], [W - 31, 31, -1, 1], [31, H - 31, 1, -1], [W - 31, H - 31, -1, -1]].forEach(function (q) {
      out += '<g transform="translate(' + q[0] + ',' + q[1] + ') scale(' + q[2] + ',' + q[3] + ')" fill="none" stroke="' +
        a + '" stroke-width="1.6"><path d="M0,34 C14,30 30,14 34,0"/><path d="M8,46 C26,40 40,26 46,8"/>' +
        '<circle cx="14" cy="14" r="5" fill="' + a + '"/></g>';
    });
    return out;
  }

  function bannerSVG(th, W, ty, size, titleW) {
    var bw = titleW + 120, bx = (W - bw) / 2, bh = 1.35 * size, by = ty - 1.02 * size;
    var tail = '" fill="#c9a46a" stroke="' + th.accent + '"/>';
    return '<path d="M' + num(bx - 30) + ',' + num(by + 14) + ' l30,-6 v' + num(bh) + ' l-30,6 l14,-' + num(bh / 2) +
      'z' + tail +
      '<path d="M' + num(bx + bw + 30) + ',' + num(by + 14) + ' l-30,-6 v' + num(bh) + ' l30,6 l-14,-' + num(bh / 2) +
      'z' + tail +
      '<rect x="' + num(bx) + '" y="' + num(by) + '" width="' + num(bw) + '" height="' + num(bh) +
      '" fill="#e8d3a6" stroke="' + th.accent + '" stroke-width="1.6"/>';
  }

  function titleSVG(th, style, W, title, sub, size, titleW) {
    var mid = num(W / 2), out = '';
    if (!title) {
      // A subtitle alone takes the band counted for it instead of leaving that band empty.
      return sub ? '<text x="' + mid + '" y="' + one(70 + 0.45 * size) + '" font-size="' + one(0.42 * size) +
        '" fill="' + th.soft + '" text-anchor="middle" direction="rtl">' + esc(isolate(sub)) + '</text>' : '';
    }
    var ty = 70 + 0.95 * size;
    if (style === 'scroll') out += bannerSVG(th, W, ty, size, titleW);
    out += '<text x="' + mid + '" y="' + one(ty) + '" font-size="' + one(size) + '" font-weight="700" fill="' +
      th.title + '" text-anchor="middle" direction="rtl">' + esc(isolate(title)) + '</text>';
    if (sub) {
      out += '<text x="' + mid + '" y="' + one(ty + 0.8 * size) + '" font-size="' + one(0.42 * size) + '" fill="' +
        th.soft + '" text-anchor="middle" direction="rtl">' + esc(isolate(sub)) + '</text>';
    }
    return out;
  }

  function footerSVG(t, th, W, H, opt, extra) {
    var fy = H - 41, mid = num(W / 2), out = '';
    if (opt.stats) {
      var n = count(t), line = peopleText(n.people) + ' · ' + gensText(n.gens);
      if (extra.date) line += ' · ' + extra.date;
      out += '<text x="' + mid + '" y="' + num(fy - 18) + '" font-size="15" fill="' + th.soft +
        '" text-anchor="middle" direction="rtl">' + esc(line) + '</text>';
    }
    return out + '<text x="' + mid + '" y="' + num(fy + 6) + '" font-size="11" fill="' + th.soft +
      '" fill-opacity=".8" text-anchor="middle" direction="rtl">' + esc(extra.credit) + '</text>';
  }

  function drawOptions(t, extra) {
    var opt = {}, show = t.show;
    if (isRecord(show)) {
      for (var k in show) if (own(show, k)) opt[k] = show[k];
    }
    if (extra.aspect) opt.aspect = extra.aspect;
    return opt;
  }

  // Everything of the page but the tree's own pieces: its size, the opening of the outer svg
  // element, the ornaments and title, the opening of the tree group and the footer.
  function frame(t, extra, layout) {
    extra = extra || {};
    var style = own(THEMES, t.style) ? t.style : 'scroll', th = THEMES[style];
    var opt = drawOptions(t, extra);
    if (!rootOf(t)) return null;
    clipsUsed = new Set();
    var fan = t.layout === 'fan', up = t.layout === 'up';
    var L = layout || (fan ? layoutFan(t, th, opt) : layoutTree(t, th, opt));
    var title = textOf(t.title).trim(), sub = textOf(t.subtitle).trim();
    var size = Math.max(34, Math.min(80, L.w / 18));
    var band = title ? 1.5 * size + (sub ? 0.62 * size : 0) + 30 : sub ? 0.62 * size + 30 : 0;
    var trunk = up ? 120 : 0;
    var titleW = textW(title, size, true, th.font);
    var W = Math.round(Math.max(L.w, titleW + 220, 520) + 140);
    var H = Math.round(L.h + 140 + band + trunk + 46);
    var padY = 0, aspect = extra.aspect;
    if (aspect) {
      if (W / H < aspect) {
        W = Math.round(H * aspect);
      } else {
        var nh = Math.round(W / aspect);
        padY = (nh - H) / 2;
        H = nh;
      }
    }
    var ox = 70 + (W - 140 - L.w) / 2, oy = 70 + band + padY;
    return {
      th: th, L: L, fan: fan, up: up, w: W, h: H, ox: ox, oy: oy,
      open: '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="' + W +
        '" height="' + H + '" viewBox="0 0 ' + W + ' ' + H + '" font-family="' + esc(th.font) + '" direction="rtl">',
      deco: ornaments(th, W, H, style) + titleSVG(th, style, W, title, sub, size, titleW),
      group: '<g transform="translate(' + one(ox) + ',' + one(oy) + ')">',
      foot: footerSVG(t, th, W, H, opt, extra)
    };
  }

  var EMPTY_SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200"></svg>';

  function render(t, extra) {
    var f = frame(t, extra);
    if (!f) return { svg: EMPTY_SVG, w: 400, h: 200 };
    var svg = f.open + f.deco + f.group + (f.fan ? fanSVG(f.L, f.th) : treeSVG(f.L, f.th, f.up)) + '</g>' + f.foot +
      '</svg>';
    return { svg: svg, w: f.w, h: f.h };
  }

  // ----- the drawing in pieces, for a viewer that puts in the page only what it shows -----

  // The same drawing as render, as the frame and a list of pieces in the order render writes them.
  // Each piece knows the box it covers in the tree group's units and writes its own text only
  // when asked (svgOf), so a viewer of a large family makes the text of what it shows alone.
  // Joined in order inside the frame, the pieces' texts are render's text exactly.
  // With `before`, the scene of this same tree before an edit, and `changed`, the ids of the people
  // whose texts alone that edit changed (and perhaps the title and subtitle), the scene is made from
  // `before` when it can be: see sceneAfter.
  function scene(t, extra, before, changed) {
    var again = before && changed ? sceneAfter(t, extra, before, changed) : null;
    if (again) return again;
    var f = frame(t, extra);
    if (!f) return { w: 400, h: 200, empty: EMPTY_SVG, pieces: [], cards: new Map() };
    return withPieces(f, t, extra);
  }

  // A frame made into a scene: the pieces of its layout.
  function withPieces(f, t, extra) {
    f.tree = t;
    f.made = madeOf(t, extra);
    f.title = textOf(t.title);
    f.subtitle = textOf(t.subtitle);
    var L = f.L, th = f.th, nodes = L.nodes, pieces = [], i, n;
    f.cards = new Map();   // person id -> its card's box, for finding and picking without the page
    // Photo clip ids in the order render gives them out: node order.
    for (i = 0; i < nodes.length; i++) if (!nodes[i].c.list && nodes[i].c.photos.length) nodes[i].c.clip = clipBase(nodes[i].c.id);
    var pad = th.lineW;
    if (f.fan) {
      for (i = 1; i < L.radius.length; i++) {
        var r = L.radius[i];
        pieces.push(piece('r' + i, 'ring', L.ox - r - 1, L.oy - r - 1, 2 * r + 2, r + 2, i));
      }
      for (i = 0; i < nodes.length; i++) {
        n = nodes[i];
        if (n.kids.length) pieces.push(boxOfPoints('e' + n.c.id, 'fanEdges', n, fanPoints(L, n), pad));
      }
    } else {
      var Hh = L.h;
      for (i = 0; i < nodes.length; i++) {
        n = nodes[i];
        if (n.kids.length) pieces.push(boxOfPoints('e' + keyOf(n), 'edges', n, edgePoints(n, f.up, Hh), pad));
      }
      if (f.up) {
        var root = nodes[0], tx = root.x + root.c.w / 2, tw = Math.min(70, 0.45 * root.c.w);
        pieces.push(piece('t', 'trunk', tx - 3 * tw - 2, Hh, 6 * tw + 4, 110, root));
      }
    }
    for (i = 0; i < nodes.length; i++) {
      n = nodes[i];
      var y = f.up ? L.h - n.y - n.c.h : n.y;
      var p = piece((n.c.list ? 'l' : 'c') + keyOf(n), n.c.list ? 'list' : 'card', n.x - 2, y - 2, n.c.w + 5, n.c.h + 6, n);
      p.at = { x: n.x, y: y };
      p.box = { x: n.x, y: y, w: n.c.w, h: n.c.h };
      p.ids = n.c.list ? n.c.ids : [n.c.id];
      p.line = outline(th, n.gen);
      pieces.push(p);
      if (n.c.list) listBoxes(n.c, n.x, y, f.cards);
      else f.cards.set(n.c.id, { x: n.x, y: y, w: n.c.w, h: n.c.h });
    }
    f.pieces = pieces;
    return f;
  }

  // What a scene was made of, besides the people: a scene made of the same may be reused.
  function madeOf(t, extra) {
    extra = extra || {};
    return JSON.stringify([t.style, t.layout, drawOptions(t, extra), textOf(extra.credit), textOf(extra.date)]);
  }

  // The cards that show the changed people's texts are made again; every other card stays as it
  // was made and measured. While each keeps its size, so does the layout: the other pieces stay as
  // they are, and the frame too unless the title or subtitle changed. A card of a new size has the
  // top-down layout placed again from the cards as they are. Null when the scene must be made anew
  // (the fan, whose rings follow the cards, or a change in photos).
  function sceneAfter(t, extra, before, changed) {
    if (before.empty || before.tree !== t || before.made !== madeOf(t, extra)) return null;
    var L = before.L, th = before.th, opt = drawOptions(t, extra || {});
    // The fan and the list boxes show spouses and dates alone.
    var plain = { spouses: opt.spouses, dates: opt.dates };
    var at = before.pieceOf || (before.pieceOf = piecesByPerson(before.pieces));
    var remade = new Map(), resized = false, i, j;   // piece -> the card or list box made again
    for (i = 0; i < changed.length; i++) {
      var shownOn = cardsShowing(t, changed[i]);
      for (j = 0; j < shownOn.length; j++) {
        var id = shownOn[j], p = before.pieces[at.get(id)];
        if (!p) continue;
        var n = p.of, c;
        if (p.kind === 'card') {
          c = card(t, id, th, L.fan ? plain : opt);
          if (c.photos.length !== n.c.photos.length) return null;
          if (c.w !== n.c.w || c.h !== n.c.h) resized = true;
          c.clip = n.c.clip;
        } else {
          var k = n.c.ids.indexOf(id), old = n.c.cards[k], same = true;
          c = card(t, id, th, plain);
          c.lh = old.lh;
          if (c.w !== old.w || c.rows.length !== old.rows.length) same = false;
          for (var r = 0; r < c.rows.length && same; r++) if (c.rows[r].size !== old.rows[r].size) same = false;
          if (!same) resized = true;
          c = same ? replaced(remade.get(p) || n.c, k, c) : listBox(t, n.c.ids, th, opt);
        }
        remade.set(p, c);
      }
    }
    if (resized && L.fan) return null;
    remade.forEach(function (c, p) {
      p.of.c = c;
      p.svg = null;
    });
    if (resized) {
      var nodes = L.nodes, genH = [];
      // As the nodes were built: each generation's slot is as high as its highest card.
      for (i = 0; i < nodes.length; i++) if (!nodes[i].c.list && !(genH[nodes[i].gen] >= nodes[i].c.h)) genH[nodes[i].gen] = nodes[i].c.h;
      chooseLimit(nodes, genH, opt);
      place(nodes, genH);
      return withPieces(frame(t, extra, { nodes: nodes, w: nodes[0].w, h: nodes[0].h }), t, extra);
    }
    var s = {};
    for (var key in before) if (own(before, key)) s[key] = before[key];
    if (textOf(t.title) !== before.title || textOf(t.subtitle) !== before.subtitle) {
      var f = frame(t, extra, L);
      s.w = f.w; s.h = f.h; s.ox = f.ox; s.oy = f.oy; s.open = f.open; s.deco = f.deco; s.group = f.group; s.foot = f.foot;
      s.title = textOf(t.title); s.subtitle = textOf(t.subtitle);
    }
    return s;
  }

  // A person's texts show on their own card and on the card of each family member they married.
  function cardsShowing(t, id) {
    var out = [id], unions = records(t, 'unions');
    for (var u in unions) {
      if (own(unions, u) && isRecord(unions[u]) && unions[u].b === id && typeof unions[u].a === 'string') out.push(unions[u].a);
    }
    return out;
  }

  // A list box with entry k made again at the same size.
  function replaced(L, k, c) {
    var out = {};
    for (var key in L) if (own(L, key)) out[key] = L[key];
    out.cards = L.cards.slice();
    out.cards[k] = c;
    return out;
  }

  // Person id -> the index of the piece that draws their card or list entry.
  function piecesByPerson(pieces) {
    var at = new Map();
    for (var i = 0; i < pieces.length; i++) {
      var ids = pieces[i].ids;
      if (ids) for (var j = 0; j < ids.length; j++) at.set(ids[j], i);
    }
    return at;
  }

  function piece(key, kind, x, y, w, h, of) {
    return { key: key, kind: kind, x: x, y: y, w: w, h: h, of: of, at: null, box: null, ids: null, line: '', svg: null };
  }

  function keyOf(n) {
    return n.c.list ? n.c.ids[0] : n.c.id;
  }

  // The entries of a list box, each the box that outlines it when selected.
  function listBoxes(L, x, y, cards) {
    var cur = 8;
    for (var i = 0; i < L.cards.length; i++) {
      cards.set(L.cards[i].id, { x: x + 4, y: y + cur - 3, w: L.w - 8, h: L.cards[i].lh });
      cur += L.cards[i].lh;
    }
  }

  // The points a node's connectors pass through, as x, y pairs in the tree group's units.
  function edgePoints(n, up, Hh) {
    var pts = [n.x + n.c.w / 2, n.y + n.c.h];
    if (n.rows.length > 1) pts.push(n.spineX, n.y + n.c.h);
    for (var i = 0; i < n.kids.length; i++) pts.push(n.kids[i].x + n.kids[i].c.w / 2, n.kids[i].y);
    if (up) for (var j = 1; j < pts.length; j += 2) pts[j] = Hh - pts[j];
    return pts;
  }

  function fanPoints(L, n) {
    var pts = [n.x + n.c.w / 2, n.y + n.c.h / 2];
    for (var i = 0; i < n.kids.length; i++) {
      var k = n.kids[i], x2 = k.x + k.c.w / 2, y2 = k.y + k.c.h / 2, mx = (pts[0] + x2) / 2;
      pts.push(x2, y2, mx + 0.08 * (mx - L.ox), (pts[1] + y2) / 2);   // a curve stays inside its points
    }
    return pts;
  }

  function boxOfPoints(key, kind, n, pts, pad) {
    var x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
    for (var i = 0; i < pts.length; i += 2) {
      if (pts[i] < x0) x0 = pts[i];
      if (pts[i] > x1) x1 = pts[i];
      if (pts[i + 1] < y0) y0 = pts[i + 1];
      if (pts[i + 1] > y1) y1 = pts[i + 1];
    }
    return piece(key, kind, x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad, n);
  }

  // The connectors of a piece as plain straight lines, path data alone: how they look from afar.
  function sketchOf(s, p) {
    var n = p.of, out = '', x1, y1, flip = s.up ? s.L.h : 0;
    if (p.kind === 'fanEdges') {
      x1 = n.x + n.c.w / 2; y1 = n.y + n.c.h / 2;
    } else if (p.kind === 'edges') {
      x1 = n.x + n.c.w / 2; y1 = n.y + n.c.h;
    } else {
      return '';
    }
    for (var i = 0; i < n.kids.length; i++) {
      var k = n.kids[i], y2 = p.kind === 'fanEdges' ? k.y + k.c.h / 2 : k.y;
      out += 'M' + one(x1) + ',' + one(flip ? flip - y1 : y1) + 'L' + one(k.x + k.c.w / 2) + ',' + one(flip ? flip - y2 : y2);
    }
    return out;
  }

  // The text of one piece of a scene, made once.
  function svgOf(s, p) {
    if (p.svg !== null) return p.svg;
    var th = s.th, n = p.of;
    if (p.kind === 'card') p.svg = cardSVG(n.c, p.at.x, p.at.y, th, n.gen);
    else if (p.kind === 'list') p.svg = listSVG(n.c, p.at.x, p.at.y, th, n.gen);
    else if (p.kind === 'edges') p.svg = edges(n, th, s.up ? function (y) { return s.L.h - y; } : function (y) { return y; });
    else if (p.kind === 'fanEdges') p.svg = fanEdges(s.L, n, th);
    else if (p.kind === 'ring') p.svg = ringSVG(s.L, n, th);
    else p.svg = trunkSVG(n, s.L.h, th);
    return p.svg;
  }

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
    return { id: unionId, b: b, kids: kids, bare: !hasSpouse(u) && !listOf(u.kids).length };
  }

  // Pairs theirs unions of one person with that person's unions in the merged document: the same
  // id first, then the same spouse, then a shared child, then two unions without a spouse.
  var PAIRING = [
    function (doc, M, t, c) { return t.id === c; },
    function (doc, M, t, c) { return t.b !== '' && unionOf(doc, c).b === t.b; },
    function (doc, M, t, c) { return t.kids.some(function (k) { return M.family.get(k) === c; }); },
    function (doc, M, t, c) { return t.b === '' && !hasSpouse(unionOf(doc, c)); }
  ];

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

  var FT = {
    // Members in their fixed order. Each section uncomments its own entries as it defines them.
    HONORS: HONORS,
    THEMES: THEMES,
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
    isolate: isolate,
    andName: andName,
    peopleText: peopleText,
    gensText: gensText,
    render: render,
    scene: scene,
    svgOf: svgOf,
    sketchOf: sketchOf,
    merge: merge
  };

  root.FT = FT;
  if (typeof module === 'object' && module && module.exports) module.exports = FT;
})(typeof globalThis !== 'undefined' ? globalThis : this);
