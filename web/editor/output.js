  // --- The output dialog: paper, PDF, printing, pictures, exchange files, the list as text.

  var PAPER = {
    A4: { w: 210, h: 297 },
    A3: { w: 297, h: 420 },
    A2: { w: 420, h: 594 },
    A1: { w: 594, h: 841 },
    A0: { w: 841, h: 1189 }
  };
  var MM_PER_UNIT = 0.2646;
  var NAME_UNITS = 17;
  var READABLE_MM = 2.2;     // a printed name below this is too small to read
  var COMFORTABLE_MM = 3;    // from this on it reads without effort
  var PNG_SCALE_MAX = 3;
  var PNG_SIDE_MAX = 9000;
  var PNG_SIDE_MIN = 600;

  function chosenSize() {
    var radio = document.querySelector('#sizes input[name=size]:checked');
    return radio ? radio.value : '';
  }

  function paper() {
    var v = chosenSize() || 'A3';
    if (v === 'poster') return posterPaper();
    var ratio = S.w / S.h;
    if (v === 'fit') {
      var w = 420;
      var h = Math.round(420 / ratio);
      if (h > 1189) {
        h = 1189;
        w = Math.round(1189 * ratio);
      }
      return { W: w, H: Math.max(h, 100), size: v, margin: 0 };
    }
    var p = PAPER[v];
    var landscape = ratio > 1;
    return { W: landscape ? p.h : p.w, H: landscape ? p.w : p.h, size: v, margin: 8 };
  }

  function treeTitle() {
    return S.tree.title || 'עץ משפחה';
  }

  // The drawing is made in the proportions of the area it is printed on: inside the margins of one
  // sheet, or the whole poster; "fit" keeps the drawing's own.
  function job() {
    var pp = paper();
    var aspect = pp.size === 'fit' ? 0 : pp.size === 'poster' ? pp.pw / pp.ph : (pp.W - 2 * pp.margin) / (pp.H - 2 * pp.margin);
    var out = FT.render(S.tree, { credit: CREDIT, date: S.today, aspect: aspect });
    var made = { svg: out.svg, w: pp.W, h: pp.H, margin: pp.margin, title: treeTitle() };
    if (pp.size === 'poster') {
      made.cols = pp.cols;
      made.rows = pp.rows;
    }
    return made;
  }

  // The printed height of a name, in millimetres, when the preview's drawing is enlarged to fill
  // an area of w by h millimetres.
  function nameHeight(w, h) {
    return NAME_UNITS * MM_PER_UNIT * Math.min(w / (S.w * MM_PER_UNIT), h / (S.h * MM_PER_UNIT));
  }

  // The note's sentence on a name of that height, with the advice for one too small to read.
  function legibility(nameMM, advice) {
    var text = 'שם יודפס בגובה של כ-' + nameMM.toFixed(1) + ' מ"מ';
    return text + (nameMM < READABLE_MM ? '. זה קטן מדי לקריאה, ' + advice : nameMM < COMFORTABLE_MM ? '. קטן, אבל קריא.' : '.');
  }

  function noteSize() {
    var pp = paper();
    if (pp.size === 'poster') {
      $('oNote').textContent = posterNote(pp);
      return;
    }
    var people = FT.count(S.tree).people;
    var text = 'בגודל הזה, ' + legibility(nameHeight(pp.W - 2 * pp.margin, pp.H - 2 * pp.margin), 'כדאי לבחור דף גדול יותר.');
    if (people > 80 && pp.size === 'A4') text += ' לעץ גדול כמו שלכם מומלץ A2 ומעלה.';
    $('oNote').textContent = text;
  }

  function openOutput() {
    if (!S.tree) return;
    flush();
    var wanted = S.prefs.size || (FT.count(S.tree).people > 60 ? 'A2' : 'A3');
    var radio = document.querySelector('#sizes input[value="' + CSS.escape(String(wanted)) + '"]');
    if (radio) radio.checked = true;
    var parts = String(S.folder || '').split(/[\\/]/);
    $('oFolderName').textContent = parts[parts.length - 1] || 'עצי משפחה';
    showPosterOptions();
    noteSize();
    openDialog($('outDlg'), document.querySelector('#sizes input[name=size]:checked'));
  }

  function pickSize() {
    S.prefs.size = chosenSize();
    showPosterOptions();
    noteSize();
    storePrefs();
  }

  function storePrefs() {
    call('/api/prefs', { last: S.tree.id, prefs: S.prefs }).catch(function () {});
  }

  function openPath(path) {
    return call('/api/open', path ? { path: path } : {}).catch(fail);
  }

  function saved(reply, more) {
    toast('נשמר: ' + reply.name + (more || ''), false, [
      { text: 'פתיחה', gold: true, action: function () { openPath(reply.path); } },
      { text: 'פתיחת התיקייה', action: function () { openPath(''); } }
    ]);
  }

  // Each stage of a long output says what it does, painted before the work holds the page.
  function stage(text) {
    busy(text);
    return painted();
  }

  function makePdf() {
    closeDialog($('outDlg'));
    stage('מכינים את הציור…').then(function () {
      var made = job();
      return stage('מצלמים את העץ ל-PDF… (בעץ גדול זה לוקח כמה שניות)').then(function () {
        return call('/api/pdf', made);
      });
    }).then(function (reply) {
      busy();
      saved(reply);
    }).catch(fail);
  }

  function printTree() {
    closeDialog($('outDlg'));
    call('/api/print', job()).then(function (reply) {
      window.open(reply.url, '_blank', 'width=1000,height=900');
    }).catch(fail);
  }

  // Draws the picture at the given scale and resolves with its PNG file; null when the browser could
  // not rasterise it at that size (it then yields no file or a canvas left transparent).
  // The PNG is encoded off the script thread: encoding a picture of 9000 pixels takes seconds, and a
  // page held that long sends no keep-alive ping, so the host could take the page for closed.
  function rasterise(img, w, h, scale) {
    var canvas = document.createElement('canvas');
    canvas.width = Math.round(w * scale);
    canvas.height = Math.round(h * scale);
    var ctx = canvas.getContext('2d');
    if (!ctx) return Promise.resolve(null);
    ctx.scale(scale, scale);
    ctx.drawImage(img, 0, 0);
    if (!drawn(ctx, canvas.width, canvas.height)) return Promise.resolve(null);
    return new Promise(function (resolve) {
      canvas.toBlob(resolve, 'image/png');
    }).then(function (png) {
      canvas.width = canvas.height = 0;
      return png && png.size ? png : null;
    });
  }

  // The body of /api/png, {"title":…,"data":"<the PNG in Base64>"}, as a Blob that the request sends
  // without the script thread copying it. The browser makes the Base64 a slice at a time, off the
  // script thread, for the same reason as above: a 9000-pixel picture is some 100 MB of Base64.
  var BASE64_SLICE = 3 << 20;  // a multiple of 3, so the slices' Base64 texts join into one

  function pngBody(title, png) {
    var parts = ['{"title":' + JSON.stringify(title) + ',"data":"'];
    function from(at) {
      if (at >= png.size) {
        parts.push('"}');
        return Promise.resolve(new Blob(parts, { type: 'application/json' }));
      }
      return base64Of(png.slice(at, at + BASE64_SLICE)).then(function (text) {
        if (text === null) return null;
        parts.push(new Blob([text]));
        return from(at + BASE64_SLICE);
      });
    }
    return from(0);
  }

  function base64Of(blob) {
    return new Promise(function (resolve) {
      var reader = new FileReader();
      reader.onload = function () {
        var address = String(reader.result);
        var comma = address.indexOf(',');
        resolve(comma > 0 && address.length > comma + 1 ? address.slice(comma + 1) : null);
      };
      reader.onerror = function () { resolve(null); };
      reader.readAsDataURL(blob);
    });
  }

  // The drawing paints its whole page, so a rasterised picture is never transparent at these points.
  function drawn(ctx, w, h) {
    var points = [[0.5, 0.5], [0.02, 0.02], [0.98, 0.98], [0.25, 0.75], [0.75, 0.25]];
    for (var i = 0; i < points.length; i++) {
      var px = ctx.getImageData(Math.floor(points[i][0] * (w - 1)), Math.floor(points[i][1] * (h - 1)), 1, 1).data;
      if (px[3] > 0) return true;
    }
    return false;
  }

  // A PNG of a drawing holds about 1.6 bytes a pixel; above this size the picture's size is said
  // first, with the choice of half of it.
  var PNG_BYTES_PER_PIXEL = 1.6;
  var PNG_ASK_BYTES = 30e6;

  function pngScale(w, h) {
    var full = Math.min(PNG_SCALE_MAX, PNG_SIDE_MAX / Math.max(w, h));
    var bytes = Math.round(w * full) * Math.round(h * full) * PNG_BYTES_PER_PIXEL;
    if (bytes <= PNG_ASK_BYTES) return Promise.resolve(full);
    var text = 'התמונה בגודל המלא תהיה כ-' + Math.round(bytes / 1e6) + ' MB (' + Math.round(w * full) + '×' +
      Math.round(h * full) + ' פיקסלים), ויצירתה לוקחת זמן. אפשר ליצור אותה בחצי הגודל, כ-' +
      Math.round(bytes / 4e6) + ' MB.';
    return ask('תמונה גדולה', text, 'בגודל המלא', null, 'בחצי הגודל').then(function (answer) {
      return answer === null ? 0 : answer ? full : full / 2;
    });
  }

  function makePng() {
    closeDialog($('outDlg'));
    var out = FT.render(S.tree, { credit: CREDIT, date: S.today });
    pngScale(out.w, out.h).then(function (scale) {
      if (scale) return stage('מכינים את הציור…').then(function () { drawPng(out, scale); });
    }).catch(fail);
  }

  function drawPng(out, full) {
    var title = treeTitle();
    var img = new Image();
    var address = URL.createObjectURL(new Blob([out.svg], { type: 'image/svg+xml;charset=utf-8' }));
    img.onload = function () {
      busy('מצלמים את העץ…');
      // A picture too large for the browser is made smaller rather than saved blank.
      function attempt(scale) {
        return rasterise(img, out.w, out.h, scale).then(function (png) {
          if (png || Math.max(out.w, out.h) * scale <= PNG_SIDE_MIN) return { png: png, scale: scale };
          return attempt(scale * 0.7);
        });
      }
      attempt(full).then(function (made) {
        URL.revokeObjectURL(address);
        if (!made.png) return pngFailed();
        busy('שומרים את התמונה…');
        return pngBody(title, made.png).then(function (body) {
          if (!body) return pngFailed();
          var smaller = made.scale < full;
          var size = Math.round(out.w * made.scale) + '×' + Math.round(out.h * made.scale);
          return call('/api/png', body, true).then(function (reply) {
            busy();
            saved(reply, smaller ? '. העץ רחב מדי לתמונה בגודל המלא, ולכן היא נשמרה קטנה יותר: ' + size + ' פיקסלים.' : '');
          });
        });
      }).catch(fail);
    };
    img.onerror = function () {
      URL.revokeObjectURL(address);
      pngFailed();
    };
    img.src = address;
  }

  function pngFailed() {
    busy();
    toast('לא הצלחנו ליצור תמונה. אפשר לשמור PDF במקום.', true);
  }

  // Writes the stored tree into the output folder in a format of /api/export, after the pending
  // save, so the file holds every edit; `after` is the toast's sentence after the file's name.
  // `note`, when given, adds a line of its own to the toast: a promise of text for the tree's id,
  // asked beside the export; a note that fails is left out.
  function exportTree(format, after, more, note) {
    closeDialog($('outDlg'));
    var id = S.tree.id;
    flush().then(function () {
      return Promise.all([call('/api/export', format ? { id: id, format: format } : { id: id }),
        note ? note(id).catch(function () { return ''; }) : '']);
    }).then(function (replies) {
      var reply = replies[0];
      toast('נשמר הקובץ ' + reply.name + after + replies[1], false,
        [{ text: 'פתיחת התיקייה', gold: true, action: function () { openPath(''); } }].concat(more || []));
    }).catch(fail);
  }

  function shareTree() {
    exportTree('', '. אפשר לשלוח אותו במייל לבני המשפחה: מי שיש לו את התוכנה פותח אותו, מוסיף ושולח בחזרה.');
  }

  function copyList() {
    var text = (S.tree.title ? S.tree.title + '\n\n' : '') + FT.toList(S.tree) + '\n\n' + CREDIT;
    navigator.clipboard.writeText(text).then(function () {
      toast('הרשימה הועתקה. אפשר להדביק אותה במייל או במסמך.');
    }, function () {
      toast('לא הצלחנו להעתיק', true);
    });
  }

  function bindOutput() {
    $('outBtn').addEventListener('click', openOutput);
    document.querySelectorAll('#sizes input[name=size]').forEach(function (radio) {
      radio.addEventListener('change', pickSize);
    });
    $('oPdf').addEventListener('click', makePdf);
    $('oPrint').addEventListener('click', printTree);
    $('oPng').addEventListener('click', makePng);
    $('oShare').addEventListener('click', shareTree);
    $('oList').addEventListener('click', copyList);
    $('oFolder').addEventListener('click', function () { openPath(''); });
    bindPoster();
  }
