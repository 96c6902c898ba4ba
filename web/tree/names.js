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
    var seen = borrowMarks();
    try {
      visitFamily(t, seen, function (id, gen, us, n) {
        var line = '    '.repeat(gen) + label(personOf(t, id));
        for (var j = 0; j < n; j++) {
          var spouse = personOf(t, us[j].b);
          if (spouse) line += ' + ' + label(spouse);
        }
        lines.push(line);
      });
    } finally {
      returnMarks(seen);
    }
    return lines.join('\n');
  }

