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

  function gedcomImported(head) {
    var text = 'העץ ' + quoted(head.title || '') + ' נוסף לעצים שלכם: ' + head.imported + ' אנשים מהקובץ';
    text += head.left ? ', ו-' + head.left + ' אנשים מהקובץ לא נכנסו למשפחה הזאת.' : '.';
    var others = (head.families || []).filter(function (f) { return f.key !== head.family; });
    toast(text, false, others.length ? [{ text: 'בחירת משפחה אחרת', gold: true, action: function () { chooseFamily(head); } }] : undefined);
  }

  function chooseFamily(head) {
    var list = $('famList');
    list.replaceChildren();
    (head.families || []).forEach(function (f) {
      var button = el('button', f.key === head.family ? 'btn btn--gold' : 'btn');
      button.type = 'button';
      button.appendChild(el('span', '', FT.isolate(f.name || 'ללא שם')));
      button.appendChild(el('small', '', FT.peopleText(f.people)));
      if (f.key === head.family) button.setAttribute('aria-current', 'true');
      button.addEventListener('click', function () { drawFamily(head, f.key); });
      list.appendChild(button);
    });
    openDialog($('famDlg'), list.querySelector('[aria-current]'));
  }

  // Another family of the same file takes the place of the one imported first.
  function drawFamily(head, key) {
    closeDialog($('famDlg'));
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
