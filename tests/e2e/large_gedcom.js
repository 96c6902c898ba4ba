'use strict';
// A GEDCOM file larger than an exchange file may be (40 MiB): the Levi family of five, then people
// of no family, each with a line of notes, so the family drawn stays small however large the file.
const LEVI = ['0 HEAD', '1 GEDC', '2 VERS 5.5.1', '1 CHAR UTF-8',
  '0 @L1@ INDI', '1 NAME יעקב /לוי/', '0 @L2@ INDI', '1 NAME לאה /לוי/',
  '0 @L3@ INDI', '1 NAME ראובן /לוי/', '0 @L4@ INDI', '1 NAME שמעון /לוי/', '0 @L5@ INDI', '1 NAME לוי /לוי/',
  '0 @FL@ FAM', '1 HUSB @L1@', '1 WIFE @L2@', '1 CHIL @L3@', '1 CHIL @L4@', '1 CHIL @L5@', ''].join('\r\n');

// The file's bytes, at least `bytes` long, and how many people of no family it holds.
function largeGedcom(bytes) {
  const note = 'נולד בעיירה קטנה, עבד כחייט ועבר לחוף עם משפחתו. '.repeat(4);
  const parts = [Buffer.from(LEVI)];
  let size = parts[0].length;
  let singles = 0;
  while (size < bytes) {
    const records = [];
    for (let i = 0; i < 1000; i++, singles++) {
      records.push(`0 @S${singles}@ INDI\r\n1 NAME אדם ${singles} /בודד/\r\n1 NOTE ${note}\r\n`);
    }
    const chunk = Buffer.from(records.join(''));
    parts.push(chunk);
    size += chunk.length;
  }
  parts.push(Buffer.from('0 TRLR\r\n'));
  return { bytes: Buffer.concat(parts), singles };
}

module.exports = { largeGedcom };
