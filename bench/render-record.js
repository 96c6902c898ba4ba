// Holds FT.render to the very text it wrote before a change to the drawing's code: `record` renders
// a wide table of trees, styles, layouts, display options and page shapes and keeps the documents
// with their drawings; `check` renders the kept documents again with the library as it is now and
// names every drawing that differs, at its first differing character.
// Run: node bench/render-record.js record /tmp/drawings.json   (before the change)
//      node bench/render-record.js check /tmp/drawings.json    (after it, as often as wanted)
// The documents are kept rather than rebuilt because new people get ids from the clock.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const FT = require('../web/tree.js');
const { familyList } = require('./render-family.js');

const FIXTURES = path.join(__dirname, '..', 'tests', 'web', 'fixtures');

function fromList(list, title, subtitle) {
  const t = FT.blank('0123456789abcdef');
  FT.parseList(t, list);
  t.title = title;
  t.subtitle = subtitle;
  return t;
}

// Names that make the drawing escape, isolate, squeeze, slant or drop characters.
const AWKWARD = ['Jean-Luc Picard', '<b>&amp;"\'', 'a\u0000b\u001fc', 'half \ud83d', '\ude00 half', '\u{1F600} שמחה',
  'שם ארוך מאוד מאוד מאוד מאוד מאוד מאוד מאוד מאוד מאוד מאוד', '\uFFFE\uFFFF', '', 'Ωμέγα и Яков'];

function awkward() {
  const t = fromList(familyList(60), 'Family <& "Cohen">', 'קטע ' + AWKWARD[0]);
  Object.keys(t.people).forEach((id, i) => {
    const p = t.people[id];
    if (i % 3 === 0) p.name = AWKWARD[(i / 3) % AWKWARD.length];
    if (i % 4 === 1) p.honor = FT.HONORS[i % FT.HONORS.length];
    if (i % 5 === 2) p.note = 'הערה ' + AWKWARD[i % AWKWARD.length];
    if (i % 7 === 3) p.dates = AWKWARD[i % AWKWARD.length] + ' 1900';
  });
  return t;
}

function photos() {
  const t = fromList(familyList(150), 'תמונות', '');
  Object.keys(t.people).slice(0, 30).forEach((id, i) => {
    t.people[id].photo = i % 5 === 4 ? 'http://example.invalid/a.png' : 'data:image/png;base64,AAA' + (i % 4);
  });
  // Ids that clean to the same clip id.
  const [a, b] = FT.kidsOf(t, t.root);
  for (const [from, to] of [[a, 'a-1'], [b, 'a1']]) {
    const json = JSON.stringify(t).split('"' + from + '"').join('"' + to + '"');
    Object.assign(t, JSON.parse(json));
  }
  return t;
}

function chain(depth) {
  const lines = [];
  for (let g = 0; g < depth; g++) lines.push('    '.repeat(g) + 'דור ' + g + (g % 3 ? '' : ' + בת זוג ' + g));
  return fromList(lines.join('\n'), '', 'שרשרת');
}

function wide() {
  // One parent with many children, some with children of their own: list boxes and rows of every size.
  const lines = ['אב + אם'];
  for (let i = 0; i < 40; i++) {
    lines.push('    ילד ' + i + (i % 4 ? '' : ' + זוג ' + i));
    if (i % 6 === 0) for (let j = 0; j < i % 5 + 1; j++) lines.push('        נכד ' + i + '.' + j);
  }
  return fromList(lines.join('\n'), 'רחב', '');
}

function documents() {
  const read = (name) => JSON.parse(fs.readFileSync(path.join(FIXTURES, name), 'utf8'));
  const one = fromList('יחיד', 'יחיד', '');
  const none = FT.blank('0123456789abcdef');
  return [
    ['sample', fromList(fs.readFileSync(path.join(FIXTURES, 'sample-tree.txt'), 'utf8'), 'משפחת אבותינו', 'עץ לדוגמה')],
    ['fixture family', read('family.json')],
    ['broken', read('broken.json')],
    ['awkward names', awkward()],
    ['photos', photos()],
    ['chain of 80', chain(80)],
    ['wide', wide()],
    ['one person', one],
    ['empty', none],
    ['400 people', fromList(familyList(400), 'משפחת כהן', 'כל הצאצאים')],
    ['3,000 people', fromList(familyList(3000), '', '')],
  ];
}

const STYLES = ['scroll', 'royal', 'modern', 'no such style'];
const LAYOUTS = ['down', 'up', 'fan'];
const SHOWS = [
  ['as kept', null],
  ['everything', { dates: true, photos: true, notes: true, compact: true, stats: true, spouses: true }],
  ['nothing', {}],
  ['not compact', { dates: true, photos: true, notes: true, compact: false, stats: true, spouses: true }],
];
const EXTRAS = [
  ['credit and date', { credit: 'נוצר ב-Zorvandel', date: 'כ"ה בתשרי' }],
  ['A4 landscape', { credit: 'c', aspect: 1.414 }],
  ['tall page', { aspect: 0.5 }],
  ['no extra', undefined],
];

// Every combination for the small trees; the large ones in their default options only.
function cases() {
  const out = [];
  for (const [name, doc] of documents()) {
    const large = Object.keys(doc.people).length > 1000;
    for (const style of STYLES) {
      for (const layout of LAYOUTS) {
        for (const [showName, show] of large ? SHOWS.slice(0, 1) : SHOWS) {
          for (const [extraName, extra] of large ? EXTRAS.slice(0, 2) : EXTRAS) {
            const t = Object.assign({}, doc, { style, layout });
            if (show) t.show = show;
            out.push({ name: [name, style, layout, showName, extraName].join(', '), doc: t, extra });
          }
        }
      }
    }
  }
  const big = fromList(familyList(10000), 'משפחת כהן', 'כל הצאצאים');
  for (const layout of LAYOUTS) {
    out.push({ name: '10,000 people, ' + layout, doc: Object.assign({}, big, { layout }), extra: EXTRAS[0][1] });
  }
  return out;
}

function drawn(c) {
  const r = FT.render(JSON.parse(JSON.stringify(c.doc)), c.extra);
  return { svg: r.svg, w: r.w, h: r.h };
}

function record(file) {
  const kept = cases().map((c) => Object.assign(c, drawn(c)));
  fs.writeFileSync(file, JSON.stringify(kept));
  console.log('recorded ' + kept.length + ' drawings in ' + file);
}

function check(file) {
  const kept = JSON.parse(fs.readFileSync(file, 'utf8'));
  let differ = 0;
  for (const c of kept) {
    const now = drawn(c);
    if (now.svg === c.svg && now.w === c.w && now.h === c.h) continue;
    differ++;
    let at = 0;
    while (at < now.svg.length && now.svg[at] === c.svg[at]) at++;
    console.log('DIFFERS: ' + c.name + ' (' + now.w + ' x ' + now.h + ', was ' + c.w + ' x ' + c.h + ') at ' + at +
      '\n  was: ' + JSON.stringify(c.svg.slice(Math.max(0, at - 60), at + 60)) +
      '\n  now: ' + JSON.stringify(now.svg.slice(Math.max(0, at - 60), at + 60)));
  }
  console.log((differ ? differ + ' of ' : 'all ') + kept.length + ' drawings ' + (differ ? 'differ' : 'the same'));
  process.exitCode = differ ? 1 : 0;
}

const [mode, file] = process.argv.slice(2);
if (mode === 'record' && file) record(file);
else if (mode === 'check' && file) check(file);
else {
  console.error('usage: node bench/render-record.js record|check FILE');
  process.exitCode = 2;
}
