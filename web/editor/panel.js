  // --- The details panel of the selected person.

  var FIELD_MAX = 80;
  var PHOTO_SIDE = 240;
  var PHOTO_QUALITY = 0.86;

  var photoFor = '';
  var fieldCount = 0;

  // A labelled text field of person `who`; its input is a typing edit whose run lasts as long as
  // this panel.
  function field(who, label, value, write, attrs) {
    var box = el('div', 'fld');
    var id = 'f' + (++fieldCount);
    var lab = el('label', '', label);
    lab.htmlFor = id;
    var input = textInput(value, attrs);
    input.id = id;
    var run = {};
    input.addEventListener('input', function () {
      typingEdit(run, function () {
        write(cut(input.value, FIELD_MAX));
        return who;
      }, who);
      liveHeader();
    });
    box.appendChild(lab);
    box.appendChild(input);
    return box;
  }

  function textInput(value, attrs) {
    var input = el('input');
    input.type = 'text';
    input.maxLength = FIELD_MAX;
    input.value = value || '';
    Object.keys(attrs || {}).forEach(function (key) { input.setAttribute(key, attrs[key]); });
    return input;
  }

  function honorSelect(current, pick) {
    var list = el('select');
    list.title = 'תואר אחרי השם';
    list.setAttribute('aria-label', 'תואר אחרי השם');
    FT.HONORS.forEach(function (h) {
      var option = el('option', '', h || '—');
      option.value = h;
      list.appendChild(option);
    });
    list.value = current || '';
    if (list.value !== (current || '')) list.selectedIndex = -1;
    list.addEventListener('change', function () { pick(list.value); });
    return list;
  }

  function nameWithHonor(p) {
    return FT.isolate(p.name || 'ללא שם') + (p.honor ? ' ' + p.honor : '');
  }

  function liveHeader() {
    var heading = $('det').querySelector('h2');
    var p = S.tree && S.tree.people[S.sel];
    if (heading && p) heading.textContent = nameWithHonor(p);
  }

  function actionButton(text, title, act, cls) {
    var button = el('button', cls || 'mini', text);
    button.type = 'button';
    if (title) button.title = title;
    button.addEventListener('click', act);
    return button;
  }

  function linkButton(text, act) {
    return actionButton(text, '', act, 'lnk');
  }

  function drawDetails() {
    var det = $('det');
    det.replaceChildren();
    var id = S.sel;
    var p = S.tree && own(S.tree.people, id) ? S.tree.people[id] : null;
    if (!p) return;
    var member = FT.spouseOf(S.tree, id);
    det.appendChild(el('h2', '', nameWithHonor(p)));
    if (member) det.appendChild(el('div', 'of', 'בן/בת הזוג של ' + FT.isolate(S.tree.people[member].name || '')));

    var nameRow = el('div', 'row');
    nameRow.appendChild(field(id, 'שם', p.name, function (v) { p.name = v; },
      { placeholder: 'שם פרטי ושם משפחה', 'data-f': 'name' }));
    nameRow.appendChild(honorSelect(p.honor, function (h) { change(function () { p.honor = h; }); }));
    nameRow.lastChild.style.alignSelf = 'flex-end';
    det.appendChild(nameRow);

    if (!member) drawSpouses(det, id);

    var datesRow = el('div', 'row');
    datesRow.appendChild(field(id, 'תאריכים', p.dates, function (v) { p.dates = v; },
      { placeholder: 'למשל: תש"ה - תשפ"ג, או: נולד בכ"ה באלול', 'data-f': 'dates' }));
    var convert = actionButton('📅', 'המרה מתאריך לועזי לתאריך עברי', function () { convertDate(id); });
    convert.setAttribute('aria-label', 'המרה מתאריך לועזי לתאריך עברי');
    convert.style.alignSelf = 'flex-end';
    datesRow.appendChild(convert);
    det.appendChild(datesRow);

    det.appendChild(field(id, 'הערה', p.note, function (v) { p.note = v; }, { placeholder: 'למשל: רב העיר, נולד בפולין' }));
    det.appendChild(photoRow(id, p));
    det.appendChild(member ? spouseActions(id, member) : memberActions(id, p));
  }

  function drawSpouses(det, id) {
    var unions = FT.unionsOf(S.tree, id);
    var ids = S.tree.people[id].unions;
    unions.forEach(function (u, i) {
      var box = el('div', 'box');
      box.appendChild(el('span', 'lbl', unions.length > 1 ? 'בן/בת זוג ' + (i + 1) : 'בן/בת זוג'));
      var row = el('div', 'row');
      var spouse = u.b && S.tree.people[u.b];
      var input = textInput(spouse ? spouse.name : '', { placeholder: 'שם בן/בת הזוג', 'data-f': 'spouse' });
      input.setAttribute('aria-label', 'שם בן/בת הזוג');
      var run = {};
      input.addEventListener('input', function () {
        typingEdit(run, function (t) {
          // The first letters of a spouse not yet in the tree bring them in: more than a text.
          var had = !!u.b && own(t.people, u.b);
          var spouse = spouseOfUnion(t, u);
          t.people[spouse].name = cut(input.value, FIELD_MAX);
          return had ? spouse : undefined;
        }, u.b && own(S.tree.people, u.b) ? u.b : undefined);
      });
      row.appendChild(input);
      row.appendChild(honorSelect(spouse ? spouse.honor : '', function (h) {
        change(function (t) { t.people[spouseOfUnion(t, u)].honor = h; });
      }));
      box.appendChild(row);
      var links = el('div', 'links');
      if (spouse) {
        links.appendChild(linkButton('תאריכים, תמונה והערה של בן/בת הזוג', function () { select(u.b, true); }));
      }
      if (unions.length > 1 && !u.kids.length) {
        var unionId = ids[i];
        var drop = linkButton('הסרה', function () { change(function (t) { dropUnion(t, id, unionId); }); });
        drop.style.marginInlineStart = 'auto';
        links.appendChild(drop);
      }
      if (links.childNodes.length) box.appendChild(links);
      det.appendChild(box);
    });
    if (!unions.length) {
      det.appendChild(linkButton('＋ הוספת בן/בת זוג', function () {
        change(function (t) { FT.union(t, id, ''); });
        var first = $('det').querySelector('[data-f="spouse"]');
        if (first) first.focus();
      }));
    }
  }

  // The union's spouse, made with an empty name when the union has none yet.
  function spouseOfUnion(t, u) {
    if (!u.b || !own(t.people, u.b)) u.b = FT.person(t, '');
    return u.b;
  }

  function dropUnion(t, pid, unionId) {
    var u = t.unions[unionId];
    if (u && u.b) delete t.people[u.b];
    var p = t.people[pid];
    p.unions = p.unions.filter(function (x) { return x !== unionId; });
    delete t.unions[unionId];
  }

  function photoRow(id, p) {
    var row = el('div', 'photo');
    if (p.photo) {
      var img = el('img', 'pic');
      img.alt = 'תמונה';
      img.src = p.photo;
      row.appendChild(img);
    } else {
      row.appendChild(el('span', 'nopic', '👤'));
    }
    row.appendChild(actionButton(p.photo ? 'החלפת תמונה' : 'הוספת תמונה', '', function () {
      photoFor = id;
      $('photoFile').click();
    }));
    if (p.photo) {
      row.appendChild(linkButton('הסרה', function () { change(function () { p.photo = ''; }); }));
    }
    return row;
  }

  function spouseActions(id, member) {
    var acts = el('div', 'acts');
    acts.appendChild(actionButton('↩ חזרה ל' + FT.isolate(S.tree.people[member].name || 'בן/בת הזוג'), '', function () {
      select(member, true);
    }));
    acts.appendChild(deleteButton(id));
    return acts;
  }

  function memberActions(id, p) {
    var acts = el('div', 'acts');
    var unions = FT.unionsOf(S.tree, id);
    unions.forEach(function (u, i) {
      var text = '＋ ילד/ה';
      if (unions.length > 1) {
        var spouse = u.b && S.tree.people[u.b];
        text += spouse && spouse.name ? ' עם ' + FT.isolate(spouse.name) : ' (' + (i + 1) + ')';
      }
      var unionId = p.unions[i];
      acts.appendChild(actionButton(text, '', function () { addKid(id, unionId); }));
    });
    if (!unions.length) acts.appendChild(actionButton('＋ ילד/ה', '', function () { addKid(id, ''); }));
    if (unions.length && unions.every(function (u) { return u.b && own(S.tree.people, u.b); })) {
      acts.appendChild(actionButton('＋ נישואין נוספים', 'לבן או בת זוג נוספים, למשל אחרי פטירה', function () {
        change(function (t) { FT.union(t, id, ''); });
      }));
    }
    if (FT.parentUnion(S.tree, id)) {
      acts.appendChild(actionButton('▲', 'להקדים בין האחים', function () { change(function (t) { FT.move(t, id, -1); }); }));
      acts.appendChild(actionButton('▼', 'לאחר בין האחים', function () { change(function (t) { FT.move(t, id, 1); }); }));
    }
    if (id === S.tree.root) {
      acts.appendChild(actionButton('＋ הורים', 'להוסיף את ההורים מעל, והם יהיו ראש העץ', addGenerationAbove));
    }
    acts.appendChild(deleteButton(id));
    return acts;
  }

  function deleteButton(id) {
    var button = actionButton('🗑', 'מחיקה', function () { del(id); }, 'mini btn--bad');
    button.setAttribute('aria-label', 'מחיקה');
    return button;
  }

  function addKid(parent, unionId) {
    var kid = '';
    change(function (t) { kid = FT.addChild(t, parent, unionId, ''); });
    select(kid, true);
    // At once: the panel is drawn, and the first letters typed must land in the new name.
    $('det').querySelector('[data-f="name"]').focus();
  }

  // The first person of an empty tree becomes its root, as in a tree started from the father's name.
  function addFirstPerson() {
    var first = '';
    change(function (t) { first = newRoot(t, ''); });
    select(first, true);
    // At once, not on a timer: the panel is already drawn, and a fast typist's first letters
    // would otherwise go nowhere.
    $('det').querySelector('[data-f="name"]').focus();
  }

  function addGenerationAbove() {
    var root = S.tree.people[S.tree.root];
    ask('הוספת דור מעל', 'מה שם האבא של ' + FT.isolate((root && root.name) || 'האדם הזה') + '?', 'הוספה', '').then(function (answer) {
      if (answer === null || !S.tree) return;
      var parsed = FT.parseName(answer);
      var top = '';
      change(function (t) {
        top = FT.addParents(t, parsed.name);
        t.people[top].honor = parsed.honor;
      });
      select(top, true);
      focusCard();
    });
  }

  function descendants(t, id) {
    var n = 0;
    var todo = FT.kidsOf(t, id);
    var seen = new Set();
    while (todo.length) {
      var kid = todo.pop();
      if (seen.has(kid)) continue;
      seen.add(kid);
      n++;
      todo.push.apply(todo, FT.kidsOf(t, kid));
    }
    return n;
  }

  function del(id) {
    var t = S.tree;
    var p = t.people[id];
    if (!p) return;
    var isRoot = id === t.root;
    var below = descendants(t, id);
    if (isRoot && FT.kidsOf(t, id).length !== 1) {
      toast('את ראש העץ אפשר למחוק רק כשיש לו ילד אחד, שיהיה במקומו. אפשר לשנות את השם במקום למחוק.', true);
      return;
    }
    var text = isRoot ? quoted(p.name) + ' ובן/בת הזוג יוסרו, והילד יהיה ראש העץ.'
      : below ? quoted(p.name) + ' יימחק, יחד עם ' + (below === 1 ? 'צאצא אחד שמתחתיו.' : below + ' צאצאים שמתחתיו.')
      : quoted(p.name || 'ללא שם') + ' יימחק מהעץ.';
    ask('מחיקה', text + ' אפשר לבטל עם "↶ ביטול".', 'מחיקה').then(function (yes) {
      if (!yes || S.tree !== t || !own(t.people, id)) return;
      var member = FT.spouseOf(t, id);
      var parentUnion = FT.parentUnion(t, id);
      var next = member || (parentUnion && t.unions[parentUnion] ? t.unions[parentUnion].a : '');
      change(function (tree) { FT.remove(tree, id); });
      select(next && own(S.tree.people, next) ? next : S.tree.root || '', true);
      // The deleted person's button is gone; the keyboard goes on from the new selection's card.
      focusCard();
    });
  }

  var DATE_RE = /^(\d{1,2})[./-](\d{1,2})[./-](\d{4})$/;

  function convertDate(id) {
    var text = 'כתבו תאריך לועזי (יום.חודש.שנה), והוא יומר לתאריך עברי ויתווסף לשדה.';
    ask('תאריך עברי', text, 'המרה', '').then(function (answer) {
      if (!answer) return;
      var m = DATE_RE.exec(answer);
      if (!m) {
        toast('כתבו תאריך כמו 15.3.1985', true);
        return;
      }
      var date = m[3] + '-' + pad2(m[2]) + '-' + pad2(m[1]);
      var tree = S.tree;
      return call('/api/hebdate', { date: date }).then(function (reply) {
        if (S.tree !== tree || !own(tree.people, id)) return;
        change(function (t) {
          var p = t.people[id];
          p.dates = p.dates ? p.dates + ' · ' + reply.hebrew : reply.hebrew;
        });
      });
    }).catch(fail);
  }

  function pad2(digits) {
    return digits.length < 2 ? '0' + digits : digits;
  }

  function setPhoto(file, id) {
    if (!file) return;
    if (!/^image\//.test(file.type || '')) {
      toast('זה לא קובץ תמונה', true);
      return;
    }
    squarePhoto(file).then(function (data) {
      if (!S.tree || !own(S.tree.people, id)) return;
      change(function (t) {
        t.people[id].photo = data;
        t.show.photos = true;
      });
    }, function () {
      toast('לא הצלחנו לפתוח את התמונה', true);
    });
  }

  // A picture as a card's photo: its middle square, a little above the centre where faces are,
  // as a 240 × 240 JPEG data URL.
  function squarePhoto(blob) {
    return new Promise(function (resolve, reject) {
      var address = URL.createObjectURL(blob);
      var img = new Image();
      img.onload = function () {
        var side = Math.min(img.naturalWidth, img.naturalHeight);
        var sx = (img.naturalWidth - side) / 2;
        var sy = (img.naturalHeight - side) / 3;
        var canvas = document.createElement('canvas');
        canvas.width = PHOTO_SIDE;
        canvas.height = PHOTO_SIDE;
        canvas.getContext('2d').drawImage(img, sx, sy, side, side, 0, 0, PHOTO_SIDE, PHOTO_SIDE);
        URL.revokeObjectURL(address);
        resolve(canvas.toDataURL('image/jpeg', PHOTO_QUALITY));
      };
      img.onerror = function () {
        URL.revokeObjectURL(address);
        reject(new Error('לא הצלחנו לפתוח את התמונה'));
      };
      img.src = address;
    });
  }

  // On a short screen the details and the people list take turns as two tabs.
  function showSide(list) {
    document.querySelector('.side').classList.toggle('show-list', list);
    $('tabDet').setAttribute('aria-selected', String(!list));
    $('tabList').setAttribute('aria-selected', String(list));
  }

  function bindPanel() {
    $('tabDet').addEventListener('click', function () { showSide(false); });
    $('tabList').addEventListener('click', function () { showSide(true); });
    $('emptyFirst').addEventListener('click', addFirstPerson);
    $('emptyList').addEventListener('click', function () { openList(''); });
    $('photoFile').addEventListener('change', function () {
      setPhoto($('photoFile').files[0], photoFor);
      $('photoFile').value = '';
    });
  }
