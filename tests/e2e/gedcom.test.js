'use strict';
// GEDCOM against the real host: a file in UTF-16 taken in through /api/import, another family of
// the same file chosen, the tree written back out through /api/export and read in again.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { startHost, ROOT } = require('./host.js');
const FT = require(path.join(ROOT, 'web', 'tree.js'));

// Two families: the Levi family of five and the Cohen family of three.
const FILE = [
  '0 HEAD', '1 GEDC', '2 VERS 5.5.1', '1 CHAR UNICODE',
  '0 @C1@ INDI', '1 NAME דוד /כהן/ ז"ל', '0 @C2@ INDI', '1 NAME מרים /כהן/', '0 @C3@ INDI', '1 NAME דינה /כהן/',
  '1 BIRT', '2 DATE @#DHEBREW@ 15 NSN 5785',
  '0 @L1@ INDI', '1 NAME יעקב /לוי/', '1 NOTE <p>רועה צאן</p>', '0 @L2@ INDI', '1 NAME לאה /לוי/',
  '0 @L3@ INDI', '1 NAME ראובן /לוי/', '1 BIRT', '2 DATE ABT 1900', '0 @L4@ INDI', '1 NAME שמעון /לוי/',
  '0 @L5@ INDI', '1 NAME לוי /לוי/',
  '0 @FC@ FAM', '1 HUSB @C1@', '1 WIFE @C2@', '1 CHIL @C3@',
  '0 @FL@ FAM', '1 HUSB @L1@', '1 WIFE @L2@', '1 CHIL @L3@', '1 CHIL @L4@', '1 CHIL @L5@',
  '0 TRLR', ''].join('\r\n');

function utf16le(text) {
  return Buffer.concat([Buffer.from([0xFF, 0xFE]), Buffer.from(text, 'utf16le')]);
}

async function json(reply) {
  assert.strictEqual(reply.status, 200, reply.body.toString());
  return JSON.parse(reply.body.toString('utf8'));
}

// The people of a stored tree as "name honour (dates) [note]", family members in walk order,
// each union's spouse after a "+".
async function people(host, id) {
  const doc = await json(await host.call('/api/tree', { id }));
  const out = [];
  const walk = (pid, depth) => {
    const p = doc.people[pid];
    out.push('  '.repeat(depth) + [p.name, p.honor, p.dates && '(' + p.dates + ')', p.note && '[' + p.note + ']']
      .filter(Boolean).join(' '));
    for (const uid of p.unions) {
      const u = doc.unions[uid];
      if (u.b) out.push('  '.repeat(depth) + '+ ' + doc.people[u.b].name);
      for (const kid of u.kids) walk(kid, depth + 1);
    }
  };
  walk(doc.root, 0);
  return out;
}

test('a GEDCOM file imported, another family chosen, exported and imported again', async () => {
  const host = await startHost({ browser: 'stub' });
  try {
    const first = await json(await host.call('/api/import', utf16le(FILE)));
    assert.deepStrictEqual(Object.keys(first),
      ['id', 'title', 'people', 'modified', 'family', 'imported', 'left', 'damaged', 'shortened', 'families', 'photos']);
    assert.strictEqual(first.title, 'משפחת לוי');
    assert.strictEqual(first.people, 5);
    assert.strictEqual(first.imported, 5);
    assert.strictEqual(first.left, 3);
    assert.strictEqual(first.family, 'L1');
    assert.deepStrictEqual(first.families, [
      { key: 'L1', name: 'יעקב לוי + לאה לוי', people: 5, cards: 5 },
      { key: 'C1', name: 'דוד כהן + מרים כהן', people: 3, cards: 3 },
    ]);
    assert.deepStrictEqual(await people(host, first.id),
      ['יעקב לוי [רועה צאן]', '+ לאה לוי', '  ראובן לוי (בערך 1900)', '  שמעון לוי', '  לוי לוי']);

    // The page asks for another family of the same file, then drops the first tree.
    const second = await json(await host.call('/api/import?family=C1', utf16le(FILE)));
    assert.strictEqual(second.family, 'C1');
    assert.strictEqual(second.title, 'משפחת כהן');
    assert.strictEqual(second.imported, 3);
    assert.strictEqual(second.left, 5);
    assert.deepStrictEqual(await people(host, second.id),
      ['דוד כהן ז"ל', '+ מרים כהן', '  דינה כהן (ט"ו בניסן תשפ"ה)']);
    assert.strictEqual((await host.call('/api/tree/delete', { id: first.id })).status, 200);

    const missing = await host.call('/api/import?family=NOBODY', utf16le(FILE));
    assert.strictEqual(missing.status, 400);
    assert.strictEqual(missing.body.toString(), 'המשפחה לא נמצאה בקובץ\n');

    const exported = await json(await host.call('/api/export', { id: second.id, format: 'gedcom' }));
    assert.strictEqual(exported.name, 'משפחת כהן.ged');
    assert.strictEqual(exported.path, host.join(host.paths.output, 'משפחת כהן.ged'));
    const written = fs.readFileSync(host.onDisk(exported.path), 'utf8');
    assert.match(written, /^0 HEAD\r\n1 SOUR ZORVANDEL\r\n/);
    assert.match(written, /\r\n2 VERS 5\.5\.1\r\n2 FORM LINEAGE-LINKED\r\n1 CHAR UTF-8\r\n/);
    assert.match(written, /\r\n2 DATE @#DHEBREW@ 15 NSN 5785\r\n/);

    const again = await json(await host.call('/api/import', fs.readFileSync(host.onDisk(exported.path))));
    assert.strictEqual(again.title, 'משפחת כהן');
    assert.strictEqual(again.left, 0);
    assert.deepStrictEqual(await people(host, again.id), await people(host, second.id));

    const trees = await json(await host.call('/api/trees'));
    assert.strictEqual(trees.length, 2);
  } finally {
    await host.stop();
  }
});

test('the sample tree, made by the tree library, exported as GEDCOM and imported back is the same tree', async () => {
  const host = await startHost({ browser: 'stub' });
  try {
    const id = await json(await host.call('/api/tree/new-id'));
    const tree = FT.blank(id);
    FT.parseList(tree, ['אברהם + שרה', '    יצחק + רבקה', '        יעקב + רחל', '            יוסף + אסנת',
      '                מנשה', '                אפרים', '            בנימין', '        עשו', '    ישמעאל'].join('\n') + '\n');
    tree.title = 'משפחת אבותינו';
    tree.subtitle = 'עץ לדוגמה. אפשר למחוק ולהתחיל לבנות את שלכם';
    // Details of every kind the page writes: honours, dates with a Hebrew date appended, notes.
    const byName = (name) => Object.keys(tree.people).find((pid) => tree.people[pid].name === name);
    Object.assign(tree.people[byName('אברהם')], { honor: 'ע"ה', dates: 'תר"ס - תשמ"ה', note: 'אבי האומה' });
    Object.assign(tree.people[byName('רחל')], { honor: 'ז"ל', dates: '1950 · ג\' בניסן תש"י' });
    Object.assign(tree.people[byName('יוסף')], { dates: '15.3.1985', note: 'משנה למלך' });
    assert.strictEqual((await host.call('/api/tree/save', JSON.stringify(tree))).status, 200);

    const exported = await json(await host.call('/api/export', { id, format: 'gedcom' }));
    assert.strictEqual(exported.name, 'משפחת אבותינו.ged');
    const written = fs.readFileSync(host.onDisk(exported.path), 'utf8');
    assert.strictEqual((written.match(/^0 @I\d+@ INDI\r$/gm) || []).length, 13);
    assert.strictEqual((written.match(/^0 @F\d+@ FAM\r$/gm) || []).length, 4);
    // No sex is known in a tree made here: written as undetermined, never guessed from a role.
    assert.strictEqual((written.match(/\r\n1 SEX U\r\n/g) || []).length, 13);
    // The date button's "1950 · ג' בניסן תש\"י" reaches other programs as the Hebrew date.
    assert.match(written, /\r\n1 BIRT\r\n2 DATE @#DHEBREW@ 3 NSN 5710\r\n/);

    const back = await json(await host.call('/api/import', fs.readFileSync(host.onDisk(exported.path))));
    assert.strictEqual(back.title, 'משפחת אבותינו');
    assert.strictEqual(back.people, 13);
    assert.strictEqual(back.left, 0);
    assert.deepStrictEqual(await people(host, back.id), await people(host, id));
    assert.deepStrictEqual((await people(host, back.id)).slice(0, 3),
      ['אברהם ע"ה (תר"ס - תשמ"ה) [אבי האומה]', '+ שרה', '  יצחק']);
  } finally {
    await host.stop();
  }
});
