  // --- The family's calendar: the coming year's yahrzeits and Hebrew birthdays, read by the host
  // from everyone's dates, shown in a dialog, printed on A4 and written as a file for the phone.

  var WEEKDAYS = ['ראשון', 'שני', 'שלישי', 'רביעי', 'חמישי', 'שישי', 'שבת'];
  var OCCASIONS = { yahrzeit: 'יארצייט', birthday: 'יום הולדת עברי' };
  var CAL_PAGE = { w: 210, h: 297, margin: 10 };  // A4, in millimetres
  var CAL_ROW = 6.4;                              // millimetres a row takes on paper
  var CAL_NAME_MAX = 34;                          // characters of a name on paper
  var SVG_NS = 'http://www.w3.org/2000/svg';

  var calendarShown = null;  // the host's last answer: what the dialog shows and the paper prints

  function calendarPeople() {
    return Object.keys(S.tree.people).map(function (id) {
      var p = S.tree.people[id];
      return { id: id, name: p.name || '', honor: p.honor || '', dates: p.dates || '' };
    });
  }

  // "2026-03-11" as the page writes civil dates: "11.3.2026".
  function civilText(iso) {
    var parts = String(iso).split('-');
    return Number(parts[2]) + '.' + Number(parts[1]) + '.' + parts[0];
  }

  function yearsText(n) {
    return n === 1 ? 'שנה' : n === 2 ? 'שנתיים' : n + ' שנים';
  }

  // One anniversary as the columns of the list and of the paper show it.
  function calendarCells(day) {
    return [day.hebrew, civilText(day.date), 'יום ' + WEEKDAYS[day.weekday], day.name, OCCASIONS[day.occasion] || '',
      yearsText(day.years)];
  }

  var CAL_HEADS = ['תאריך עברי', 'תאריך לועזי', 'יום', 'שם', 'מה', 'כמה שנים'];

  function openCalendar() {
    if (!S.tree) return;
    call('/api/calendar', { people: calendarPeople() }).then(function (reply) {
      calendarShown = reply;
      drawCalendar(reply);
      showCalendarTab('days');
      openDialog($('calDlg'), $('calTabDays'));
    }).catch(fail);
  }

  function closeCalendar() {
    closeDialog($('calDlg'));
  }

  function drawCalendar(reply) {
    $('calRange').textContent = 'ימי הזיכרון וימי ההולדת העבריים מ-' + civilText(reply.from) + ' עד ' +
      civilText(reply.until) + ', לפי התאריכים שבעץ.';
    var days = $('calDays');
    days.replaceChildren();
    if (!reply.days.length) {
      days.appendChild(el('p', 'empty', 'אין בשנה הקרובה יארצייט או יום הולדת עברי מתוך התאריכים שבעץ.'));
    } else {
      days.appendChild(calendarTable(reply.days));
    }
    drawUnread(reply.unread);
  }

  function calendarTable(list) {
    var table = el('table', 'cal');
    var head = el('tr');
    CAL_HEADS.forEach(function (text) {
      var th = el('th', '', text);
      th.scope = 'col';
      head.appendChild(th);
    });
    table.appendChild(el('thead')).appendChild(head);
    var body = table.appendChild(el('tbody'));
    var month = '';
    list.forEach(function (day) {
      if (day.month !== month) {
        month = day.month;
        var row = el('tr', 'mon');
        var th = el('th', '', month);
        th.colSpan = CAL_HEADS.length;
        th.scope = 'colgroup';
        row.appendChild(th);
        body.appendChild(row);
      }
      var tr = el('tr');
      tr.dataset.id = day.id;
      calendarCells(day).forEach(function (text) { tr.appendChild(el('td', '', text)); });
      body.appendChild(tr);
    });
    return table;
  }

  function drawUnread(list) {
    $('calTabUnread').textContent = 'תאריכים שלא נקראו (' + list.length + ')';
    var box = $('calUnread');
    box.replaceChildren();
    if (!list.length) {
      box.appendChild(el('p', 'empty', 'כל התאריכים שבעץ נקראו.'));
      return;
    }
    box.appendChild(el('p', 'hint', 'כדי שיופיעו בלוח, כתבו תאריך מלא, למשל 15.3.1985 או כ"ב באדר תשמ"ה; ' +
      'לידה ופטירה עם מקף ביניהם. לחיצה על שם בוחרת אותו בעץ.'));
    list.forEach(function (entry) {
      var p = S.tree.people[entry.id];
      var row = el('button', 'li');
      row.type = 'button';
      row.dataset.id = entry.id;
      row.appendChild(el('b', '', p && p.name ? p.name : 'ללא שם'));
      if (p && p.honor) row.appendChild(document.createTextNode(' ' + p.honor));
      row.appendChild(el('small', '', entry.dates));
      row.addEventListener('click', function () { fixDates(entry.id); });
      box.appendChild(row);
    });
  }

  // The person is selected in the editor with the keyboard in their dates, ready to be fixed.
  function fixDates(id) {
    closeCalendar();
    if (!S.tree || !own(S.tree.people, id)) return;
    select(id, true);
    var dates = $('det').querySelector('[data-f="dates"]');
    if (dates) dates.focus();
  }

  function showCalendarTab(which) {
    var days = which === 'days';
    $('calTabDays').setAttribute('aria-selected', String(days));
    $('calTabUnread').setAttribute('aria-selected', String(!days));
    $('calTabDays').tabIndex = days ? 0 : -1;
    $('calTabUnread').tabIndex = days ? -1 : 0;
    $('calDays').hidden = !days;
    $('calUnread').hidden = days;
  }

  // Arrow keys move between the two tabs, as in every tab list.
  function tabKeys(e) {
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    e.preventDefault();
    var next = e.target === $('calTabDays') ? 'unread' : 'days';
    showCalendarTab(next);
    $(next === 'days' ? 'calTabDays' : 'calTabUnread').focus();
  }

  // --- On paper: the list on A4 sheets, each its own drawing, through the print page.

  function svgNode(tag, attrs, text) {
    var node = document.createElementNS(SVG_NS, tag);
    Object.keys(attrs || {}).forEach(function (key) { node.setAttribute(key, attrs[key]); });
    if (text !== undefined) node.textContent = text;
    return node;
  }

  // Column edges from the right, in millimetres of the printed area.
  var CAL_COLUMNS = [0, 40, 64, 82, 148, 176];

  function sheet(w, h) {
    return svgNode('svg', { viewBox: '0 0 ' + w + ' ' + h, width: w + 'mm', height: h + 'mm',
      direction: 'rtl', 'font-family': 'David, "Frank Ruhl Libre", "Times New Roman", serif' });
  }

  function textAt(svg, x, y, text, attrs) {
    var a = { x: x, y: y, 'text-anchor': 'start', 'font-size': 3.6, fill: '#1c2233' };
    Object.keys(attrs || {}).forEach(function (key) { a[key] = attrs[key]; });
    svg.appendChild(svgNode('text', a, text));
  }

  function cellsAt(svg, w, y, cells, attrs) {
    cells.forEach(function (text, i) {
      if (i === 3 && text.length > CAL_NAME_MAX) text = cut(text, CAL_NAME_MAX - 1) + '…';
      textAt(svg, w - CAL_COLUMNS[i], y, text, attrs);
    });
  }

  // The list's rows laid on as many sheets as they need; the title and the span on the first.
  function calendarSheets(reply, title) {
    var w = CAL_PAGE.w - 2 * CAL_PAGE.margin, h = CAL_PAGE.h - 2 * CAL_PAGE.margin;
    var rows = [];
    var month = '';
    reply.days.forEach(function (day) {
      if (day.month !== month) rows.push({ month: (month = day.month) });
      rows.push({ cells: calendarCells(day) });
    });
    if (!rows.length) rows.push({ note: 'אין בשנה הקרובה יארצייט או יום הולדת עברי מתוך התאריכים שבעץ.' });
    var sheets = [];
    var svg = null, y = 0;
    function newSheet() {
      svg = sheet(w, h);
      sheets.push(svg);
      y = 0;
      if (sheets.length === 1) {
        textAt(svg, w, 9, title, { 'font-size': 8, 'font-weight': 'bold' });
        textAt(svg, w, 16, $('calRange').textContent, { 'font-size': 3.8, fill: '#4a5066' });
        y = 22;
      }
      cellsAt(svg, w, y + 4.5, CAL_HEADS, { 'font-weight': 'bold', 'font-size': 3.4 });
      svg.appendChild(svgNode('line', { x1: 0, x2: w, y1: y + 6.4, y2: y + 6.4, stroke: '#1c2233', 'stroke-width': 0.3 }));
      y += CAL_ROW + 1;
    }
    rows.forEach(function (row) {
      // A month's heading never stands alone at the foot of a sheet.
      var need = row.month ? 2 * CAL_ROW : CAL_ROW;
      if (!svg || y + need > h) newSheet();
      if (row.month) textAt(svg, w, y + 5, row.month, { 'font-size': 4.4, 'font-weight': 'bold', fill: '#8a5a12' });
      else if (row.note) textAt(svg, w, y + 4.5, row.note);
      else cellsAt(svg, w, y + 4.5, row.cells);
      y += CAL_ROW;
    });
    var xml = new XMLSerializer();
    return sheets.map(function (s) { return xml.serializeToString(s); }).join('');
  }

  function printCalendar() {
    if (!calendarShown) return;
    var title = 'לוח המשפחה' + (S.tree.title ? ' · ' + S.tree.title : '');
    var job = { svg: calendarSheets(calendarShown, title), w: CAL_PAGE.w, h: CAL_PAGE.h, margin: CAL_PAGE.margin,
      title: title };
    call('/api/print', job).then(function (reply) {
      window.open(reply.url, '_blank', 'width=1000,height=900');
    }).catch(fail);
  }

  // --- For the phone: ten years of the days as an iCalendar file in the output folder.

  function calendarFile() {
    busy('יוצרים את לוח השנה…');
    call('/api/calendar/ics', { tree: S.tree.id, title: S.tree.title || '', people: calendarPeople() }).then(function (reply) {
      busy();
      closeCalendar();
      saved(reply, '. פתיחת הקובץ מוסיפה לתוכנת לוח השנה את ימי הזיכרון וימי ההולדת של עשר השנים הבאות; ' +
        'אפשר גם לשלוח אותו לטלפון.');
    }).catch(fail);
  }

  function bindCalendar() {
    $('calBtn').addEventListener('click', openCalendar);
    $('calX').addEventListener('click', function () { closeCalendar(); });
    $('calTabDays').addEventListener('click', function () { showCalendarTab('days'); });
    $('calTabUnread').addEventListener('click', function () { showCalendarTab('unread'); });
    $('calTabDays').addEventListener('keydown', tabKeys);
    $('calTabUnread').addEventListener('keydown', tabKeys);
    $('calPrint').addEventListener('click', printCalendar);
    $('calIcs').addEventListener('click', calendarFile);
  }
