// A made-up family for the drawing benchmarks, as one quick-list text so that Node and the page
// build the very same tree: breadth first from one couple, two to four children a couple, most
// children married, dates here and there. Deterministic, so runs compare.
'use strict';

function familyList(people) {
  let seed = 4242;
  const next = (n) => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };
  const kids = [[]];                 // children of each member, by member index
  const married = [true];
  const gen = [0];
  let count = 2;                     // the root couple
  for (let at = 0; count < people; at++) {
    const n = 2 + next(3);
    for (let k = 0; k < n && count < people; k++) {
      const i = gen.length;
      kids[at].push(i);
      kids.push([]);
      gen.push(gen[at] + 1);
      married.push(next(5) !== 0);
      count += married[i] ? 2 : 1;
    }
  }
  const lines = [];
  const stack = [0];
  while (stack.length) {
    const i = stack.pop();
    let line = '    '.repeat(gen[i]) + 'בן משפחה ' + i + ' כהן';
    if (next(3) === 0) line += ' (תר"' + (i % 10) + ' - תש"' + (i % 7) + ')';
    if (married[i]) line += ' + בת זוג ' + i;
    lines.push(line);
    for (let k = kids[i].length - 1; k >= 0; k--) stack.push(kids[i][k]);
  }
  return lines.join('\n') + '\n';
}

module.exports = { familyList };
