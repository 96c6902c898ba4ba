// The top-down layout with its row-limit search and connectors, and the fan, against figures
// worked out by hand with the width estimate used outside a page (name-only cards 104 x 36.44).
'use strict';
const { test, describe } = require('node:test');
const assert = require('node:assert');
const D = require('./fixtures/internals.js');
const { FT, family, tree, byName } = require('./fixtures/trees.js');
const { tags, numbers } = require('./fixtures/svg.js');

const { THEMES } = D;
const ident = (y) => y;

function near(actual, expected, what, eps) {
  assert.ok(Math.abs(actual - expected) < (eps || 1e-9), (what || '') + ': ' + actual + ' is not ' + expected);
}

function paths(svg) {
  return tags(svg, 'path').map((p) => p.get('d'));
}

describe('top-down layout', () => {
  test('six childless children, compact off: two rows of three', () => {
    const { t } = family(6);
    const L = D.layoutTree(t, THEMES.scroll, {});
    assert.strictEqual(L.w, 376); near(L.h, 217.32, 'height');
    const [top, ...kids] = L.nodes;
    assert.strictEqual(top.x, 136);
    assert.strictEqual(top.gen, 0);
    assert.strictEqual(top.sp, 20);
    assert.strictEqual(top.rows.length, 2);
    assert.deepStrictEqual(kids.map((k) => k.x), [252, 126, 0, 252, 126, 0]);
    assert.deepStrictEqual(kids.map((k) => Number(k.y.toFixed(2))), [90.44, 90.44, 90.44, 180.88, 180.88, 180.88]);
    assert.deepStrictEqual(kids.map((k) => k.gen), [1, 1, 1, 1, 1, 1]);
    assert.strictEqual(top.spineX, 366);

    const d = paths(D.edges(top, THEMES.scroll, ident));
    assert.deepStrictEqual(d, [
      'M188.0,36.4 L188.0,63.4',                       // the parent's drop
      'M366.0,63.4 L366.0,153.9',                      // the spine
      'M52.0,63.4 L366.0,63.4',                        // first row's bar
      'M304.0,63.4 L304.0,90.4', 'M178.0,63.4 L178.0,90.4', 'M52.0,63.4 L52.0,90.4',
      'M52.0,153.9 L366.0,153.9',
      'M304.0,153.9 L304.0,180.9', 'M178.0,153.9 L178.0,180.9', 'M52.0,153.9 L52.0,180.9',
    ]);
    const p = tags(D.edges(top, THEMES.royal, ident), 'path')[0];
    assert.deepStrictEqual(p.attrs, [['d', 'M188.0,36.4 L188.0,63.4'], ['fill', 'none'], ['stroke', '#d9a034'],
      ['stroke-width', '1.8'], ['stroke-linecap', 'round'], ['stroke-linejoin', 'round']]);
    assert.strictEqual(D.edges(kids[0], THEMES.scroll, ident), '');
  });

  test('the same family with compact on is one list box', () => {
    const { t, kids } = family(6, { compact: true });
    const L = D.layoutTree(t, THEMES.scroll, { compact: true });
    assert.strictEqual(L.nodes.length, 2);
    assert.strictEqual(L.nodes[1].c.list, true);
    assert.deepStrictEqual(L.nodes[1].c.ids, kids);
    assert.strictEqual(L.nodes[1].gen, 1);
    assert.strictEqual(L.w, 110); near(L.h, 279.94, 'height');
  });

  test('when a family gets a list box', () => {
    const cases = [
      ['one childless child', 1, null, false],
      ['two childless children', 2, null, true],
      ['a child with a child of its own', 3, (t, ids) => FT.addChild(t, ids[1], '', 'נכד'), false],
      ['a child whose listed child is missing', 3, (t, ids) => { t.unions[FT.union(t, ids[0], '')].kids.push('nobody'); },
        false],
    ];
    for (const [what, n, change, list] of cases) {
      const { t, kids } = family(n, { compact: true });
      if (change) change(t, kids);
      const L = D.layoutTree(t, THEMES.scroll, { compact: true });
      assert.strictEqual(L.nodes.some((x) => x.c.list), list, what);
    }
  });

  test('twelve children wrap under limit 10 into rows of six', () => {
    const L = D.layoutTree(family(12).t, THEMES.scroll, {});
    assert.strictEqual(L.w, 754); near(L.h, 217.32, 'height');
    assert.deepStrictEqual(L.nodes[0].rows.map((r) => r.kids.length), [6, 6]);
  });

  test('rows are as even as the limit allows', () => {
    // A very tall target drives the search to the smallest limit, 2, and a wide one to no limit.
    const cases = [
      [7, 0.05, [2, 2, 2, 1]],
      [10, 0.05, [2, 2, 2, 2, 2]],
      [2, 0.05, [2]],               // nothing wider than the limit: no limit wins
      [12, 50, [12]],
      [7, 0, [4, 3]],               // aspect 0 is the default target 1.414
    ];
    for (const [n, aspect, rows] of cases) {
      const L = D.layoutTree(family(n).t, THEMES.scroll, { aspect });
      assert.deepStrictEqual(L.nodes[0].rows.map((r) => r.kids.length), rows, n + ' at ' + aspect);
    }
    const one = D.layoutTree(family(12).t, THEMES.scroll, { oneRow: true, aspect: 0.05 });
    assert.deepStrictEqual(one.nodes[0].rows.map((r) => r.kids.length), [12]);
  });

  test('a single row: the parent centred over its children, first child at the right', () => {
    const { t, kids } = family(2);
    const L = D.layoutTree(t, THEMES.scroll, {});
    assert.strictEqual(L.w, 230); near(L.h, 126.88, 'height');
    assert.deepStrictEqual(L.nodes.map((n) => n.x), [63, 126, 0]);
    assert.deepStrictEqual(L.nodes.map((n) => n.c.id), [t.root, kids[0], kids[1]]);
    assert.strictEqual(L.nodes[0].sp, 0);
    const cases = [
      ['scroll', ident, ['M115.0,36.4 C115.0,63.4 178.0,63.4 178.0,90.4', 'M115.0,36.4 C115.0,63.4 52.0,63.4 52.0,90.4']],
      ['modern', ident, ['M115.0,36.4 L115.0,63.4 L178.0,63.4 L178.0,90.4',
        'M115.0,36.4 L115.0,63.4 L52.0,63.4 L52.0,90.4']],
      ['scroll', (y) => L.h - y, ['M115.0,90.4 C115.0,63.4 178.0,63.4 178.0,36.4',
        'M115.0,90.4 C115.0,63.4 52.0,63.4 52.0,36.4']],
    ];
    for (const [style, fy, want] of cases) assert.deepStrictEqual(paths(D.edges(L.nodes[0], THEMES[style], fy)), want);
  });

  test('cards of one generation share the tallest slot; nodes in pre-order', () => {
    const t = tree('אברהם', { dates: true });
    const a = FT.addChild(t, t.root, '', 'יצחק');
    const b = FT.addChild(t, t.root, '', 'ישמעאל');
    t.people[b].dates = '1900';
    const a1 = FT.addChild(t, a, '', 'יעקב');
    const b1 = FT.addChild(t, b, '', 'נביות');
    const L = D.layoutTree(t, THEMES.scroll, { dates: true });
    assert.deepStrictEqual(L.nodes.map((n) => n.c.id), [t.root, a, a1, b, b1]);
    const slot = 36.44 + 15.18;
    near(L.nodes[2].y, 36.44 + 54 + slot + 54, 'grandchild under the taller slot');
    near(L.nodes[4].y, L.nodes[2].y, 'both grandchildren on one line');
    near(L.h, 36.44 + 54 + slot + 54 + 36.44, 'height');
  });

  test('children missing from the people are passed over', () => {
    const { t } = family(1);
    FT.unionsOf(t, t.root)[0].kids.push('nobody', 'toString');
    const L = D.layoutTree(t, THEMES.scroll, {});
    assert.strictEqual(L.nodes.length, 2);
  });
});

describe('fan layout', () => {
  test('a root alone is its own card', () => {
    const L = D.layoutFan(tree('אברהם'), THEMES.scroll, {});
    assert.deepStrictEqual(L.radius, [0]);
    assert.strictEqual(L.fan, true);
    assert.strictEqual(L.w, 104); near(L.h, 36.44, 'height');
    assert.strictEqual(L.ox, 52); near(L.oy, 18.22, 'centre');
  });

  test('radii and positions', () => {
    const cases = [
      { what: 'one child straight above', kids: 1, r1: 70.44, c: [[0, -70.44]] },
      { what: 'two children on quarter shares', kids: 2, r1: 118 / (Math.PI / 2),
        c: [[53.1184, -53.1184], [-53.1184, -53.1184]] },
    ];
    for (const c of cases) {
      const { t } = family(c.kids);
      const L = D.layoutFan(t, THEMES.scroll, {});
      near(L.radius[1], c.r1, c.what);
      const top = L.nodes[0];
      L.nodes.slice(1).forEach((n, i) => {
        near(n.x + n.c.w / 2 - L.ox, c.c[i][0], c.what + ' x', 1e-3);
        near(n.y + n.c.h / 2 - L.oy, c.c[i][1], c.what + ' y', 1e-3);
        near(L.cx[i + 1], c.c[i][0], 'cx', 1e-3);
      });
      assert.strictEqual(top.x + top.c.w / 2, L.ox);
    }
  });

  test('shares follow the leaves; a narrow share pushes its ring out', () => {
    const { t, kids } = family(2);
    for (const n of ['א', 'ב', 'ג']) FT.addChild(t, kids[0], '', n);
    const L = D.layoutFan(t, THEMES.scroll, {});
    near(L.radius[1], 118 / (Math.PI / 4), 'generation 1', 1e-9);
    near(L.radius[2], 118 / (Math.PI / 4) + 110, 'generation 2', 1e-9);
    assert.deepStrictEqual(L.nodes.map((n, i) => [n.gen, L.leaves[i]]), [[0, 4], [1, 3], [1, 1], [2, 1], [2, 1], [2, 1]]);
    near(L.b[1] - L.a[1], 3 * Math.PI / 4, 'first share');
    near(L.a[2], L.b[1], 'consecutive shares');
    assert.ok(L.cx[1] > 0 && L.cx[2] < 0, 'the first child on the right');
    // The box holds every card.
    for (const n of L.nodes) assert.ok(n.x >= -1e-9 && n.y >= -1e-9 && n.x + n.c.w <= L.w + 1e-9 && n.y + n.c.h <= L.h + 1e-9);
  });

  test('fan cards never show photos or notes, and a fan never makes list boxes', () => {
    const { t, kids } = family(3);
    Object.assign(t.people[kids[0]], { photo: 'data:image/png;base64,AA', note: 'הערה', dates: '1900' });
    const L = D.layoutFan(t, THEMES.scroll, { photos: true, notes: true, dates: true, compact: true, spouses: true });
    assert.strictEqual(L.nodes.length, 4);
    assert.deepStrictEqual(L.nodes[1].c.rows.map((r) => r.s), [t.people[kids[0]].name, '1900']);
    assert.strictEqual(L.nodes[1].c.photos.length, 0);
    near(L.nodes[1].c.h, 36.44 + 15.18, 'taller card');
  });

  test('the rings are inside the box, so a lopsided fan keeps them inside the frame', () => {
    const { t, kids } = family(2);
    for (const n of ['א', 'ב', 'ג']) FT.addChild(t, kids[0], '', n);
    const L = D.layoutFan(t, THEMES.scroll, {});
    for (const r of L.radius.slice(1)) {
      assert.ok(L.ox - r >= -1e-9 && L.ox + r <= L.w + 1e-9 && L.oy - r >= -1e-9, 'ring of radius ' + r);
    }
    t.layout = 'fan';
    const { svg, w } = FT.render(t, {});
    const [ox] = numbers(svg.match(/<g transform="translate\(([\d.-]+\.\d),/)[1]);
    for (const ring of tags(svg, 'path').filter((p) => / A/.test(p.get('d') || ''))) {
      const [x1, , , , , , , x2] = numbers(ring.get('d'));
      assert.ok(ox + x1 >= 70 - 1e-6 && ox + x2 <= w - 70 + 1e-6, 'ring from ' + (ox + x1) + ' to ' + (ox + x2) + ' on ' + w);
    }
  });

  test('the drawing: rings, connectors from centre to centre, then cards', () => {
    const { t } = family(2);
    t.layout = 'fan';
    const svg = FT.render(t, {}).svg;
    const group = svg.slice(svg.search(/<g transform="translate\([\d.-]+\.\d,/));
    const ring = tags(group, 'path')[0];
    const L = D.layoutFan(t, THEMES.scroll, {});
    const r = L.radius[1];
    assert.deepStrictEqual(numbers(ring.get('d')), [L.ox - r, L.oy, r, r, 0, 0, 1, L.ox + r, L.oy].map((v) => Number(String(v))));
    assert.deepStrictEqual(ring.attrs.slice(1), [['fill', 'none'], ['stroke', '#7a4f24'], ['stroke-opacity', '.18'],
      ['stroke-dasharray', '4 6']]);
    const link = tags(group, 'path')[1];
    const k = L.nodes[1], x2 = k.x + 52, y2 = k.y + 18.22, x1 = L.ox, y1 = L.oy;
    const qx = (x1 + x2) / 2 + 0.08 * ((x1 + x2) / 2 - L.ox);
    assert.strictEqual(link.get('d'), 'M' + x1.toFixed(1) + ',' + y1.toFixed(1) + ' Q' + qx.toFixed(1) + ',' +
      ((y1 + y2) / 2).toFixed(1) + ' ' + x2.toFixed(1) + ',' + y2.toFixed(1));
    assert.deepStrictEqual(link.attrs.slice(1).map((a) => a[0]), ['fill', 'stroke', 'stroke-width', 'stroke-linecap']);
    assert.ok(group.lastIndexOf('<path') < group.indexOf('class="card"'), 'connectors under the cards');
  });
});

describe('documents that break the rules', () => {
  test('cycles and shared children: every family member drawn once, in every shape', () => {
    const t = JSON.parse(require('fs').readFileSync(require('path').join(__dirname, 'fixtures', 'broken.json'), 'utf8'));
    for (const layout of ['down', 'up', 'fan']) {
      for (const compact of [false, true]) {
        t.layout = layout;
        t.show.compact = compact;
        const svg = FT.render(t, {}).svg;
        const ids = tags(svg, 'g').map((g) => g.get('data-id')).filter(Boolean).sort();
        assert.deepStrictEqual(ids, ['a', 'b', 'c', 'r'], layout + (compact ? ' compact' : ''));
      }
    }
  });

  test('a 20,000-generation line draws without exhausting the stack', () => {
    const t = require('./fixtures/trees.js').chain(20000);
    for (const layout of ['down', 'up', 'fan']) {
      t.layout = layout;
      const r = FT.render(t, {});
      assert.ok(r.h > 20000 * 90, layout);
      assert.strictEqual(r.svg.split('class="card"').length - 1, 20000);
    }
  });

  test('names in the sample are found where the layout puts them', () => {
    const t = require('./fixtures/trees.js').sample();
    const L = D.layoutTree(t, THEMES.scroll, t.show);
    const list = L.nodes.find((n) => n.c.list);
    assert.deepStrictEqual(list.c.ids, [byName(t, 'מנשה'), byName(t, 'אפרים')]);
    assert.strictEqual(list.gen, 4);
  });
});

describe('photo clip ids', () => {
  test('stay unique for ids that differ only in removed characters or run into a photo number', () => {
    const photo = 'data:image/png;base64,AA';
    const t = FT.blank('0123456789abcdef');
    const add = (id, under) => {
      t.people[id] = { name: id, honor: '', dates: '', note: '', photo, unions: [] };
      if (under) t.unions['u' + under].kids.push(id);
    };
    add('a1');
    t.root = 'a1';
    t.unions.ua1 = { a: 'a1', b: '', kids: [] };
    t.people.a1.unions.push('ua1');
    for (let i = 0; i < 10; i++) { // eleven photos on one card: numbers 0 to 10
      add('s' + i);
      t.unions['us' + i] = { a: 'a1', b: 's' + i, kids: [] };
      t.people.a1.unions.push('us' + i);
    }
    add('a11', 'a1');  // "pha11" + "0" met "pha1" + "10"
    add('a-1', 'a1');  // cleaned to "a1"
    t.show = { photos: true, spouses: true, compact: false };
    const { svg } = FT.render(t, {});
    const ids = [...svg.matchAll(/ id="([^"]*)"/g)].map((m) => m[1]);
    assert.strictEqual(ids.length, 11 + 1 + 1 + 2, 'every photo has a clip (and the paper filters)');
    assert.strictEqual(new Set(ids).size, ids.length, 'duplicate ids: ' + ids.join(' '));
    const refs = [...svg.matchAll(/clip-path="url\(#([^)]*)\)"/g)].map((m) => m[1]);
    assert.deepStrictEqual(refs, ids.filter((id) => id.startsWith('ph')));
  });
});
