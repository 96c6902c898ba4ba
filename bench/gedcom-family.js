'use strict';
// A GEDCOM file as another genealogy program writes a large one-name study: one founding couple
// and their descendants over eleven generations, most of them married to someone from outside the
// family, with Hebrew and Latin names, sexes, births and deaths (some in the Hebrew calendar,
// some only "about" a year), places and marriages. A small unrelated family follows, so that the
// file holds more than the one family it opens with.
// Always the same bytes for the same size: the random numbers come from a fixed seed.

const GIVEN = {
  M: ['אברהם', 'יצחק', 'יעקב', 'משה', 'אהרן', 'דוד', 'שלמה', 'יוסף', 'בנימין', 'שמואל', 'מנחם', 'חיים', 'Moshe', 'David',
    'Isaac', 'Samuel', 'Jacob', 'Aaron', 'Joseph', 'Benjamin', 'Mendel', 'Hirsch', 'José', 'Élie'],
  F: ['שרה', 'רבקה', 'רחל', 'לאה', 'מרים', 'חנה', 'אסתר', 'דבורה', 'יהודית', 'צפורה', 'Rivka', 'Leah', 'Sarah', 'Miriam',
    'Hannah', 'Esther', 'Deborah', 'Golda', 'Fanny', 'Perla', 'Anna', 'Zoé'],
};
const OUTSIDE_SURNAMES = ['כהן', 'לוי', 'מזרחי', 'פרץ', 'ביטון', 'אזולאי', 'פרידמן', 'שפירא', 'Friedman', 'Cohen', 'Levy',
  'Goldberg', 'Rosenthal', 'Abutbul', 'Benveniste', 'Dahan', 'Katz', 'Halevi'];
const PLACES = ['וילנה, ליטא', 'Vilna, Lithuania', 'ירושלים', 'Haifa, Israel', 'צפת', 'Brooklyn, New York', 'Odessa',
  'Casablanca, Morocco', 'תל אביב', 'Buenos Aires'];
const MONTHS = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];
const HEBREW_MONTHS = ['TSH', 'CSH', 'KSL', 'TVT', 'SHV', 'ADR', 'NSN', 'IYR', 'SVN', 'TMZ', 'AAV', 'ELL'];
const FAMILY_NAME = 'אלמליח';

// Seeded so the file is the same on every run.
function randomFrom(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// `people` in the large family (exactly), and the text of the whole file.
function familyGedcom(people = 50000, { seed = 21, others = 60 } = {}) {
  const random = randomFrom(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const lines = ['0 HEAD', '1 SOUR OTHERPROGRAM', '2 VERS 9.0', '1 GEDC', '2 VERS 5.5.1', '2 FORM LINEAGE-LINKED',
    '1 CHAR UTF-8'];
  const individuals = [];
  const families = [];

  // A birth in the Gregorian calendar mostly; a tenth in the Hebrew one, a tenth only "about" a year.
  function dateOf(year) {
    const kind = random();
    if (kind < 0.1) return '@#DHEBREW@ ' + (1 + Math.floor(random() * 29)) + ' ' + pick(HEBREW_MONTHS) + ' ' + (year + 3760);
    if (kind < 0.2) return 'ABT ' + year;
    return (1 + Math.floor(random() * 28)) + ' ' + pick(MONTHS) + ' ' + year;
  }

  function person(sex, surname, born) {
    const id = 'I' + (individuals.length + 1);
    const record = ['0 @' + id + '@ INDI', '1 NAME ' + pick(GIVEN[sex]) + ' /' + surname + '/', '1 SEX ' + sex,
      '1 BIRT', '2 DATE ' + dateOf(born), '2 PLAC ' + pick(PLACES)];
    const died = born + 55 + Math.floor(random() * 40);
    if (died < 2024) record.push('1 DEAT', '2 DATE ' + dateOf(died));
    individuals.push(record);
    return { id, sex, born, surname };
  }

  function marry(a, b, year) {
    const id = 'F' + (families.length + 1);
    const husband = a.sex === 'M' ? a : b;
    const wife = husband === a ? b : a;
    const fam = { id, husband: husband.id, wife: wife.id, year, kids: [] };
    families.push(fam);
    return fam;
  }

  // Generation by generation: each descendant marries (most do) someone from outside and has up to
  // six children, until the family holds `people`.
  let count = 0;
  const founder = person('M', FAMILY_NAME, 1640);
  const founderWife = person('F', pick(OUTSIDE_SURNAMES), 1643);
  count = 2;
  let couples = [{ fam: marry(founder, founderWife, 1662), surname: FAMILY_NAME, born: 1640 }];
  let generations = 1;
  while (count < people && couples.length) {
    generations++;
    const next = [];
    for (const couple of couples) {
      const kids = 1 + Math.floor(random() * 6);
      for (let k = 0; k < kids && count < people; k++) {
        const sex = random() < 0.5 ? 'M' : 'F';
        // The youngest are born in the last few years, not in the future.
        const born = Math.min(couple.born + 22 + Math.floor(random() * 12) + k * 2, 2019 + Math.floor(random() * 5));
        const kid = person(sex, couple.surname, born);
        couple.fam.kids.push(kid.id);
        count++;
        if (count < people && random() < 0.82) {
          const spouse = person(sex === 'M' ? 'F' : 'M', pick(OUTSIDE_SURNAMES), born + Math.floor(random() * 7) - 3);
          count++;
          const fam = marry(kid, spouse, Math.min(born + 20 + Math.floor(random() * 8), 2024));
          // Children take their father's name: the family's own through its sons.
          next.push({ fam, surname: sex === 'M' ? couple.surname : spouse.surname, born });
        }
      }
    }
    couples = next;
  }

  // A small family of no relation to the large one.
  const small = person('M', 'Benveniste', 1850);
  const smallWife = person('F', 'Dahan', 1853);
  const smallFam = marry(small, smallWife, 1872);
  for (let k = 2; k < others; k++) smallFam.kids.push(person(random() < 0.5 ? 'M' : 'F', 'Benveniste', 1873 + k).id);

  for (const record of individuals) lines.push(...record);
  for (const fam of families) {
    lines.push('0 @' + fam.id + '@ FAM', '1 HUSB @' + fam.husband + '@', '1 WIFE @' + fam.wife + '@', '1 MARR',
      '2 DATE ' + fam.year);
    for (const kid of fam.kids) lines.push('1 CHIL @' + kid + '@');
  }
  lines.push('0 TRLR', '');
  return { text: lines.join('\r\n'), people: count, generations, founder: founder.id };
}

module.exports = { familyGedcom, FAMILY_NAME };

if (require.main === module) {
  const out = familyGedcom(Number(process.argv[2]) || 50000);
  process.stdout.write(out.text);
  console.error(out.people + ' people in the family, ' + out.generations + ' generations');
}
