  // --- GEDCOM: families from other genealogy programs in, our trees out to them.

  // The bytes of the GEDCOM file imported last, so another of its families can be drawn instead.
  var gedcomFile = null;

  function isGedcomName(name) {
    return /\.ged$/i.test(String(name || ''));
  }

  // The file goes to the host as its raw bytes: it may be UTF-16, ANSEL or a single-byte code page.
  function importGedcom(file) {
    var reader = new FileReader();
    reader.onload = function () {
      var bytes = reader.result;
      busy('פותחים את הקובץ…');
      call('/api/import', bytes, true).then(function (head) {
        busy();
        gedcomFile = { bytes: bytes, id: head.id, families: head.families || [] };
        openTree(head.id);
        gedcomImported(head);
      }).catch(fail);
    };
    reader.readAsArrayBuffer(file);
  }

  // Numbers as the page writes them elsewhere: 1,781.
  function count(n) {
    return Number(n || 0).toLocaleString('en-US');
  }

  // People of the file, and the cards of the tree where some of them stand twice: a cousin who
  // married a cousin is a child in one family and a spouse in another.
  function peopleText(people, cards) {
    var text = count(people) + ' אנשים מהקובץ';
    if (cards > people) text += ' (' + count(cards) + ' כרטיסים בעץ: ' + count(cards - people) + ' מהם מופיעים פעמיים, כבני משפחה וגם כבני זוג)';
    return text;
  }

  function gedcomImported(head) {
    var text = 'העץ "' + (head.title || '') + '" נוסף לעצים שלכם: ' + peopleText(head.imported, head.people);
    text += head.left ? ', ו-' + count(head.left) + ' אנשים מהקובץ לא נכנסו למשפחה הזאת.' : '.';
    if (head.damaged) text += ' ב-' + count(head.damaged) + ' מקומות בקובץ היו אותיות פגומות, והן מסומנות ב-\ufffd.';
    if (head.shortened) text += ' ' + count(head.shortened) + ' שמות ותאריכים ארוכים מ-80 תווים קוצרו.';
    var others = (head.families || []).filter(function (f) { return f.key !== head.family; });
    toast(text, false, others.length ? [{ text: 'בחירת משפחה אחרת', gold: true, action: function () { chooseFamily(head); } }] : undefined);
  }

  function chooseFamily(head) {
    var list = $('famList');
    list.replaceChildren();
    (head.families || []).forEach(function (f) {
      var button = el('button', f.key === head.family ? 'btn btn--gold' : 'btn');
      button.type = 'button';
      button.appendChild(el('span', '', f.name || 'ללא שם'));
      var size = count(f.people) + ' נפשות';
      if (f.cards > f.people) size += ' · ' + count(f.cards) + ' כרטיסים בעץ';
      button.appendChild(el('small', '', size));
      if (f.key === head.family) button.setAttribute('aria-current', 'true');
      button.addEventListener('click', function () { drawFamily(head, f.key); });
      list.appendChild(button);
    });
    $('famDlg').hidden = false;
    setTimeout(function () { var first = list.querySelector('button'); if (first) first.focus(); }, 30);
  }

  // Another family of the same file takes the place of the one imported first.
  function drawFamily(head, key) {
    $('famDlg').hidden = true;
    if (key === head.family || !gedcomFile || gedcomFile.id !== head.id) return;
    busy('פותחים את הקובץ…');
    call('/api/import?family=' + encodeURIComponent(key), gedcomFile.bytes, true).then(function (next) {
      busy();
      var replaced = head.id;
      gedcomFile.id = next.id;
      return call('/api/tree/delete', { id: replaced }).catch(function () {}).then(function () {
        openTree(next.id);
        gedcomImported(next);
      });
    }).catch(fail);
  }

  function exportGedcom() {
    exportTree('gedcom', '. אפשר לפתוח אותו בכל תוכנה של אילנות יוחסין.');
  }

  function bindGedcom() {
    $('oGed').addEventListener('click', exportGedcom);
  }
