// The people list's search on a family of 5,000 in Chromium against the real host: the time of one
// keystroke, from the input to the narrowed list laid out, over a run of typed letters (the field
// entered first, as a user clicks or presses Ctrl+F before typing).
// Run: flock /tmp/zorvandel-port.lock node bench/search.bench.js   (prints figures against goals)
'use strict';
const { openOn, treeFrom, FT } = require('../tests/editor/trees.js');
const { familyList } = require('./render-family.js');

const GOAL_MS = 16;
// Letters typed one at a time, each run starting from an empty field.
const TYPED = ['כהן', 'יעקב', 'שרה לוי', 'נכד', 'א'];

(async () => {
  const t = treeFrom(familyList(5000), { title: 'משפחת כהן' });
  const people = FT.count(t).people;
  const ed = await openOn(t, { viewport: { width: 1400, height: 900 } });
  try {
    const times = await ed.page.evaluate((words) => {
      const field = document.getElementById('findIn');
      field.focus();
      const out = [];
      for (const word of words) {
        field.value = '';
        field.dispatchEvent(new Event('input'));
        for (let i = 1; i <= word.length; i++) {
          const start = performance.now();
          field.value = word.slice(0, i);
          field.dispatchEvent(new Event('input'));
          void document.getElementById('found').getBoundingClientRect();   // style and layout included
          out.push(performance.now() - start);
        }
      }
      return out;
    }, TYPED);
    if (process.env.SHOW) console.log(times.map((t) => t.toFixed(1)).join(" "));
    times.sort((a, b) => a - b);
    const median = times[Math.floor(times.length / 2)];
    const worst = times[times.length - 1];
    const met = worst <= GOAL_MS;
    console.log(('a keystroke in the search, ' + people + ' people (median / worst of ' + times.length + ')').padEnd(64) +
      (median.toFixed(1) + ' / ' + worst.toFixed(1) + ' ms').padStart(18) + '   goal ' + GOAL_MS + ' ms   ' + (met ? 'met' : 'MISSED'));
    if (!met) process.exitCode = 1;
  } finally {
    await ed.close();
  }
})();
