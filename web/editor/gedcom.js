  // --- GEDCOM: families from other genealogy programs in, our trees out to them.

  // The pictures of the GEDZIP imported last, with the tree made of it: another family drawn from
  // the same file in this session finds its photos there too.
  var gedcomPictures = null;   // { id, pictures }

  // Whether the host keeps the GEDCOM file of a tree, by tree id, as last asked.
  var keptFiles = Object.create(null);

  function isGedcomName(name) {
    return /\.(ged|gdz)$/i.test(String(name || ''));
  }

  // The host takes a GEDCOM file of up to 512 MiB (an exchange file far less).
  var GEDCOM_LIMIT = 512 * 1024 * 1024;

  // The file goes to the host as its raw bytes: it may be UTF-16, ANSEL or a single-byte code page.
  // A .ged goes straight from the disk, never read into the page, so a file of hundreds of
  // megabytes is not held here as well. A GEDZIP (.gdz) is opened here: its "gedcom.ged" goes to
  // the host, its pictures become photos.
  function importGedcom(file) {
    if (file.size > GEDCOM_LIMIT) return fail(new Error('הקובץ גדול מדי'));
    busy('פותחים את הקובץ…');
    var opening = /\.gdz$/i.test(file.name) ? file.arrayBuffer().then(function (buffer) {
      var zip = zipEntries(buffer);
      var text = zipEntry(zip, 'gedcom.ged') || Object.keys(zip).filter(function (n) { return /\.ged$/i.test(n); })
        .map(function (n) { return zip[n]; })[0];
      if (!text) throw new Error('בקובץ ה-GEDZIP אין קובץ gedcom.ged');
      return unzip(buffer, text).then(function (bytes) { return { bytes: bytes, pictures: { buffer: buffer, zip: zip } }; });
    }) : Promise.resolve({ bytes: file, pictures: null });
    opening.then(function (opened) {
      return sendGedcom(opened.bytes, '').then(function (head) {
        busy();
        keptFiles[head.id] = true;
        gedcomPictures = opened.pictures ? { id: head.id, pictures: opened.pictures } : null;
        return openTree(head.id).then(function () {
          gedcomImported(head, opened.pictures);
        });
      });
    }).catch(fail);
  }

  // Sends a GEDCOM file (a File or its bytes) to be read, and resolves with the host's reply. The
  // busy layer says how much of the file has gone so far, then that the host is reading it: a large
  // file takes a while at both ends. `family` is the top ancestor's key, or '' for the largest.
  function sendGedcom(body, family) {
    var sending = function (progress) {
      busy('טוענים את הקובץ… ' + (progress && progress.total ? Math.floor(progress.loaded * 100 / progress.total) : 0) + '%');
    };
    return new Promise(function (resolve, reject) {
      var request = new XMLHttpRequest();
      request.open('POST', '/api/import/gedcom' + (family ? '?family=' + encodeURIComponent(family) : ''));
      request.setRequestHeader('X-Token', TOKEN);
      request.setRequestHeader('Content-Type', 'application/octet-stream');
      request.upload.addEventListener('progress', sending);
      request.upload.addEventListener('load', function () { busy('קוראים את הקובץ…'); });
      request.addEventListener('load', function () {
        if (request.status === 200) return resolve(JSON.parse(request.responseText));
        reject(new Error(request.responseText.trim() || 'שגיאה'));
      });
      request.addEventListener('error', function () { reject(new Error('הקשר עם התוכנה נותק')); });
      sending();
      request.send(body);
    });
  }

  // --- Pictures that a GEDCOM file names: inside its GEDZIP, or in a folder of the user's.

  // A zip's files by name, from its central directory: where each one's data starts, how it is
  // packed and its sizes. Fails on what is not a zip this can read.
  function zipEntries(buffer) {
    var view = new DataView(buffer);
    var broken = new Error('קובץ ה-GEDZIP פגום');
    var end = -1;
    for (var i = buffer.byteLength - 22; i >= 0 && i >= buffer.byteLength - 65557; i--) {
      if (view.getUint32(i, true) === 0x06054b50) { end = i; break; }
    }
    if (end < 0) throw broken;
    var count = view.getUint16(end + 10, true);
    var at = view.getUint32(end + 16, true);
    var names = new TextDecoder('utf-8');
    var out = Object.create(null);
    for (var n = 0; n < count; n++) {
      if (at + 46 > buffer.byteLength || view.getUint32(at, true) !== 0x02014b50) throw broken;
      var nameLength = view.getUint16(at + 28, true);
      var skip = nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
      var local = view.getUint32(at + 42, true);
      if (at + 46 + nameLength > buffer.byteLength || local + 30 > buffer.byteLength) throw broken;
      var name = names.decode(new Uint8Array(buffer, at + 46, nameLength));
      var data = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      var packed = view.getUint32(at + 20, true);
      if (view.getUint32(local, true) !== 0x04034b50 || data + packed > buffer.byteLength) throw broken;
      out[name] = { method: view.getUint16(at + 10, true), at: data, packed: packed };
      at += 46 + skip;
    }
    return out;
  }

  function zipEntry(zip, name) {
    return Object.prototype.hasOwnProperty.call(zip, name) ? zip[name] : null;
  }

  // A file's bytes out of the zip: stored as they are, or deflated (the browser inflates them).
  function unzip(buffer, entry) {
    var bytes = new Uint8Array(buffer, entry.at, entry.packed);
    if (entry.method === 0) return Promise.resolve(bytes.slice().buffer);
    if (entry.method !== 8) return Promise.reject(new Error('קובץ ה-GEDZIP דחוס בשיטה שאיננו מכירים'));
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return new Response(stream).arrayBuffer();
  }

  // "./Photos\\a.jpg" and "photos/a.jpg" alike: forward slashes, no leading "./" or "/", any case.
  function picturePath(path) {
    return String(path || '').replace(/\\/g, '/').replace(/^([a-z]:)?\/+/i, '').replace(/^(\.\/)+/, '').toLowerCase();
  }

  function baseName(path) {
    return path.slice(path.lastIndexOf('/') + 1);
  }

  function pictureType(path) {
    var m = /\.(jpe?g|png|gif|webp|bmp)$/i.exec(path);
    return m ? 'image/' + m[1].toLowerCase().replace('jpg', 'jpeg') : '';
  }

  // For each person's picture, the file that holds it: the same path, else a path that ends in
  // it (a folder chosen above the file's own), else the same file name.
  function matchPictures(photos, files) {
    var byPath = new Map(), byName = new Map();
    files.forEach(function (f) {
      byPath.set(f.path, f);
      if (!byName.has(baseName(f.path))) byName.set(baseName(f.path), f);
    });
    var found = [];
    photos.forEach(function (p) {
      var want = picturePath(p.file);
      var hit = byPath.get(want) || files.find(function (f) { return f.path.endsWith('/' + want) || want.endsWith('/' + f.path); }) ||
        byName.get(baseName(want));
      if (hit) found.push({ id: p.id, file: hit });
    });
    return found;
  }

  // The pictures matched as the open tree's photos, in one step the user can undo.
  function applyPictures(treeId, found, read) {
    if (!found.length) return Promise.resolve(0);
    busy('מכינים את התמונות…');
    var photos = {};
    return found.reduce(function (chain, hit) {
      return chain.then(function () {
        return read(hit.file).then(function (blob) { return squarePhoto(blob); })
          .then(function (data) { photos[hit.id] = data; }, function () {});
      });
    }, Promise.resolve()).then(function () {
      busy();
      var ids = Object.keys(photos);
      if (!ids.length || !S.tree || S.tree.id !== treeId) return 0;
      change(function (t) {
        ids.forEach(function (id) { if (own(t.people, id)) t.people[id].photo = photos[id]; });
        t.show.photos = true;
      });
      return ids.length;
    });
  }

  function picturesFromZip(head, pictures) {
    var files = Object.keys(pictures.zip).filter(pictureType).map(function (name) {
      return { path: picturePath(name), entry: pictures.zip[name], type: pictureType(name) };
    });
    return applyPictures(head.id, matchPictures(head.photos || [], files), function (f) {
      return unzip(pictures.buffer, f.entry).then(function (bytes) { return new Blob([bytes], { type: f.type }); });
    });
  }

  // The folder the file's pictures are in, chosen by the user; matched by path, then by name.
  function chooseFolder(head) {
    var input = document.createElement('input');
    input.type = 'file';
    input.multiple = true;
    input.webkitdirectory = true;
    input.addEventListener('change', function () {
      var files = Array.prototype.filter.call(input.files, function (f) { return pictureType(f.name); }).map(function (f) {
        var relative = picturePath(f.webkitRelativePath || f.name);
        return { path: relative, blob: f };  // the chosen folder's own name leads every path
      });
      applyPictures(head.id, matchPictures(head.photos || [], files), function (f) {
        return Promise.resolve(f.blob);
      }).then(picturesAdded).catch(fail);
    });
    input.click();
  }

  function picturesAdded(added) {
    toast(added ? 'נוספו ' + count(added) + ' תמונות לכרטיסים.' : 'לא נמצאו בתיקייה התמונות שהקובץ מזכיר.', !added);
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

  function gedcomImported(head, pictures) {
    if (pictures) {
      picturesFromZip(head, pictures).then(function (added) { gedcomToast(head, added); }).catch(fail);
    } else {
      gedcomToast(head, 0);
    }
  }

  // After an import, or after another family of the file took the tree's place (`head.replaced`).
  function gedcomToast(head, pictured) {
    var photos = head.photos || [];
    var text = (head.replaced ? 'במקום העץ הקודם צויר העץ ' + quoted(head.title || '') + ': '
      : 'העץ ' + quoted(head.title || '') + ' נוסף לעצים שלכם: ') + peopleText(head.imported, head.people);
    text += head.left ? ', ו-' + count(head.left) + ' אנשים מהקובץ לא נכנסו למשפחה הזאת.' : '.';
    if (head.damaged) text += ' ב-' + count(head.damaged) + ' מקומות בקובץ היו אותיות פגומות, והן מסומנות ב-\ufffd.';
    if (head.shortened) text += ' ' + count(head.shortened) + ' שמות ותאריכים ארוכים מ-80 תווים קוצרו.';
    if (pictured) text += ' ' + count(pictured) + ' תמונות נוספו לכרטיסים.';
    if (head.replaced) text += ' אפשר לבטל (↶), והעץ הקודם נשמר גם בגרסאות הקודמות.';
    var buttons = [];
    var others = (head.families || []).filter(function (f) { return f.key !== head.family; });
    if (keptFiles[head.id] && (head.replaced || others.length || head.left)) {
      buttons.push({ text: 'בחירת משפחה אחרת', gold: true, action: openFamilyChoice });
    }
    if (photos.length && !pictured) {
      text += ' בקובץ יש ' + count(photos.length) + ' תמונות של אנשים: אפשר לבחור את התיקייה שבה הן שמורות.';
      buttons.push({ text: 'בחירת תיקיית התמונות', action: function () { chooseFolder(head); } });
    }
    toast(text, false, buttons.length ? buttons : undefined);
  }

  // --- The family choice: for a tree whose GEDCOM file the host keeps, any family of the file, or
  // the family of any one person in it, takes the tree's place as one edit the user can undo.

  var FILE_FOUND_MAX = 50;   // people shown at once; typing more narrows the rest

  // The file as the open choice shows it; `texts` are its people's folded texts, made when first
  // searched.
  var choice = null;   // { id, family, families, people, texts }

  // The tree menu's item, for a tree whose file is kept; asked again each time the menu opens,
  // since a tree restored or imported elsewhere may have gained or lost its file.
  function showFamilyItem() {
    var id = S.tree && S.tree.id;
    if (!id) return;
    $('mFamily').hidden = keptFiles[id] !== true;
    call('/api/gedcom/kept', { id: id }).then(function (reply) {
      keptFiles[id] = reply.kept === true;
      if (S.tree && S.tree.id === id) $('mFamily').hidden = !keptFiles[id];
    }).catch(function () {});
  }

  function openFamilyChoice() {
    if (!S.tree) return;
    var id = S.tree.id;
    busy('קוראים את קובץ ה-GEDCOM…');
    call('/api/gedcom/families', { id: id }).then(function (reply) {
      busy();
      if (!S.tree || S.tree.id !== id) return;
      choice = { id: id, family: reply.family || '', families: reply.families || [], people: reply.people || [], texts: null };
      drawChoice();
    }).catch(fail);
  }

  function drawChoice() {
    var total = choice.people.length;
    $('famP').textContent = 'בקובץ ' + (total === 1 ? 'אדם אחד' : count(total) + ' אנשים') + '. אפשר לצייר במקום העץ ' +
      'הזה את אחת המשפחות הגדולות שבו, או להתחיל מכל אדם בקובץ: העץ יהיה שלו, של בני הזוג שלו ושל צאצאיהם. ' +
      'אפשר לבטל אחר כך, והעץ הנוכחי נשמר גם בגרסאות הקודמות.';
    var list = $('famList');
    list.replaceChildren();
    choice.families.forEach(function (f) {
      var button = el('button', f.key === choice.family ? 'btn btn--gold' : 'btn');
      button.type = 'button';
      button.appendChild(el('span', '', FT.isolate(f.name || 'ללא שם')));
      var size = f.people === 1 ? FT.peopleText(1) : count(f.people) + ' נפשות';
      if (f.cards > f.people) size += ' · ' + count(f.cards) + ' כרטיסים בעץ';
      button.appendChild(el('small', '', size));
      if (f.key === choice.family) button.setAttribute('aria-current', 'true');
      button.addEventListener('click', function () { drawFamily(f.key); });
      list.appendChild(button);
    });
    $('famIn').value = '';
    findInFile();
    openDialog($('famDlg'), list.querySelector('[aria-current]') || $('famIn'));
  }

  // The file's people whose name, honour or dates hold every word typed, matched as the family's
  // own search matches: Hebrew without its marks, Latin in either case, part of a word.
  function findInFile() {
    var words = queryWords($('famIn').value);
    var box = $('famFound');
    box.replaceChildren();
    if (!words.length) {
      $('famCount').textContent = '';
      return;
    }
    if (!choice.texts) {
      choice.texts = choice.people.map(function (p) { return fold([p.name, p.honor, p.dates].join('\n')); });
    }
    var shown = [];
    var total = 0;
    for (var i = 0; i < choice.texts.length; i++) {
      if (!holdsAll(choice.texts[i], words)) continue;
      total++;
      if (shown.length < FILE_FOUND_MAX) shown.push(choice.people[i]);
    }
    $('famCount').textContent = total === 1 ? 'נמצא אחד' : total ? 'נמצאו ' + count(total) : 'לא נמצא';
    shown.forEach(function (p) {
      var row = el('button', 'li');
      row.type = 'button';
      row.dataset.key = p.key;
      row.appendChild(el('span', 'ln', FT.isolate(p.name || 'ללא שם') + (p.honor ? ' ' + p.honor : '')));
      if (p.dates) row.appendChild(el('small', '', FT.isolate(p.dates)));
      if (p.key === choice.family) row.setAttribute('aria-current', 'true');
      row.addEventListener('click', function () { drawFamily(p.key); });
      box.appendChild(row);
    });
    if (total > FILE_FOUND_MAX) box.appendChild(el('p', 'more', 'ועוד ' + count(total - FILE_FOUND_MAX) + '. הקלידו עוד כדי לצמצם.'));
  }

  // Enter takes the first person found; the down arrow walks into the list.
  function fileFindKey(e) {
    var first = $('famFound').querySelector('.li');
    if (e.key === 'Enter' && !e.isComposing) {
      e.preventDefault();
      if (first) drawFamily(first.dataset.key);
    } else if (e.key === 'ArrowDown' && first) {
      e.preventDefault();
      first.focus();
    }
  }

  // The family under the person `key` takes the open tree's place. The host keeps the tree it
  // replaces as an earlier version; here the step goes onto the undo history like any edit, and the
  // new family keeps the look chosen for the one it replaces.
  function drawFamily(key) {
    var id = choice && choice.id;
    closeDialog($('famDlg'));
    if (!S.tree || S.tree.id !== id || key === choice.family) return;
    flush().then(function () {
      busy('מציירים את המשפחה…');
      return call('/api/gedcom/family', { id: id, family: key });
    }).then(function (reply) {
      busy();
      if (!S.tree || S.tree.id !== id) return;
      var before = S.tree;
      var tree = completeTree(reply.tree);
      tree.style = before.style;
      tree.layout = before.layout;
      tree.show = before.show;
      tree.modified = Date.now();
      return longStep(lastDrawMs > SLOW_DRAW_MS, 'מציירים את העץ…', function () {
        snapshot();
        S.tree = tree;
        S.sel = tree.root || '';
        drawAll(true);
        save(false);
      }).then(function () {
        var head = {
          id: id, title: tree.title, people: Object.keys(tree.people).length, family: reply.family, imported: reply.imported,
          left: reply.left, damaged: reply.damaged, shortened: reply.shortened, photos: reply.photos, replaced: true
        };
        gedcomImported(head, gedcomPictures && gedcomPictures.id === id ? gedcomPictures.pictures : null);
      });
    }).catch(fail);
  }

  // The line an export adds for a tree made from a GEDCOM file the host keeps: how many of the
  // file's people the tree, as it stands, leaves out.
  function outsideNote(id) {
    return call('/api/gedcom/outside', { id: id }).then(function (r) {
      if (!r.people) return '';
      var file = ' בקובץ ה-GEDCOM שממנו נבנה העץ';
      if (!r.outside) return r.people === 1 ? ' האדם היחיד' + file + ' נמצא בו.' : ' כל ' + count(r.people) + ' האנשים' + file + ' נמצאים בו.';
      return ' ' + (r.outside === 1 ? 'אדם אחד' : count(r.outside) + ' אנשים') + ' מתוך ' + count(r.people) + file + ' ' +
        (r.outside === 1 ? 'אינו' : 'אינם') + ' בעץ, ולכן גם לא בקובץ שנשמר.';
    });
  }

  // With photos in the tree, the same tree with its photos beside the text (.gdz) is offered too.
  function exportGedcom() {
    var tree = S.tree;
    var pictured = Object.keys(tree.people).some(function (id) { return tree.people[id].photo; });
    exportTree('gedcom', '. אפשר לפתוח אותו בכל תוכנה של אילנות יוחסין.', pictured ? [{
      text: 'שמירה גם עם התמונות (‎.gdz)', action: function () {
        exportTree('gdz', '. זה קובץ GEDZIP: הטקסט והתמונות יחד, לתוכנות שקוראות GEDCOM 7.', [], outsideNote);
      }
    }] : [], outsideNote);
  }

  function bindGedcom() {
    $('oGed').addEventListener('click', exportGedcom);
    $('famIn').addEventListener('input', findInFile);
    $('famIn').addEventListener('keydown', fileFindKey);
  }
