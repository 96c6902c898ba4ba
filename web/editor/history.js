  // --- The texts of the undo history, made fast and, for the tree as it stands, ahead of time.

  // Undo snapshots are JSON texts in which every photo stands as a short reference into `photos`,
  // so sixty snapshots of a tree with many photos hold each photo once, not sixty times.
  var photos = [];
  var photoIndex = new Map();
  var PHOTO_REF = '\u0000photo:';
  // A reference as it reads inside a JSON text, where the NUL is escaped.
  var PHOTO_REF_JSON = '\\u0000photo:';

  function photoRef(key, value) {
    if (key !== 'photo' || typeof value !== 'string' || value.length < 64) return value;
    var at = photoIndex.get(value);
    if (at === undefined) {
      at = photos.length;
      photos.push(value);
      photoIndex.set(value, at);
    }
    refsWritten++;
    return PHOTO_REF + at;
  }

  function forgetPhotos() {
    photos = [];
    photoIndex = new Map();
  }

  // --- JSON.stringify of a tree, to the byte, a member at a time. The engine writes the object of
  // a large family's people several times slower whole than person by person, and a member at a
  // time the work can also be spread over idle moments.

  // Whether JSON.stringify would write this object member by member as a plain record.
  function plainRecord(value) {
    if (!value || typeof value !== 'object' || Array.isArray(value) || typeof value.toJSON === 'function') return false;
    var proto = Object.getPrototypeOf(value);
    return proto === Object.prototype || proto === null;
  }

  // Whether a text holds a member "photo" whose value is a non-empty string: the only places where
  // photoRef could write something else than the value itself. In a JSON text the sequence can be
  // nothing else, since a quotation mark inside a string is escaped.
  function mayHoldPhoto(text) {
    for (var at = text.indexOf('"photo":"'); at >= 0; at = text.indexOf('"photo":"', at + 9)) {
      if (text.charCodeAt(at + 9) !== 34) return true;
    }
    return false;
  }

  // The text JSON.stringify(object, replacer) writes for one member `key` of an object (what follows
  // the colon), or undefined when it leaves the member out. The replacer is photoRef or none.
  function memberText(key, value, replacer) {
    var text;
    if (key !== 'photo' || !replacer) {
      text = JSON.stringify(value);
      if (text === undefined || !replacer || !mayHoldPhoto(text)) return text;
    }
    var holder = {};
    Object.defineProperty(holder, key, { value: value, enumerable: true, writable: true, configurable: true });
    var whole = JSON.stringify(holder, replacer);
    return whole === '{}' ? undefined : whole.slice(JSON.stringify(key).length + 2, -1);
  }

  // A text being made: the tree's members in order, and the members of a plain record among them
  // one by one (the people and the unions of a large family), so it can be made a slice at a time.
  // `pieces` hold the text between the outer braces, in order. A job for a save also encodes its
  // pieces into UTF-8 as it goes (`bytes`): the browser encodes a large family's text whole several
  // times slower than in pieces of a few hundred people, and what idle moments encode, a save does
  // not. A job notes when it wrote a photo reference (`refs`): its text is then no save's.
  function textJob(tree, replacer, encoding) {
    return { tree: tree, replacer: replacer, keys: Object.keys(tree), k: 0, members: 0, inner: null, pieces: [],
      text: '', done: false, refs: false, bytes: encoding ? [] : null, encoded: 0 };
  }

  var refsWritten = 0;   // photo references photoRef has written, to tell a job that wrote one
  var utf8 = new TextEncoder();

  // Works on a job until it is done (true) or `enough()` says to stop for now.
  function workOn(job, enough) {
    var refsBefore = refsWritten;
    var done = workSlice(job, enough, refsBefore);
    encodeMade(job, refsBefore);
    job.done = done;
    return done;
  }

  function workSlice(job, enough, refsBefore) {
    var tree = job.tree, pieces = job.pieces;
    while (job.k < job.keys.length) {
      var key = job.keys[job.k];
      var value = tree[key];
      if (!job.inner) {
        if (key === 'photo' || !plainRecord(value)) {
          var text = memberText(key, value, job.replacer);
          if (text !== undefined) pieces.push((job.members++ ? ',' : '') + JSON.stringify(key) + ':' + text);
          job.k++;
          continue;
        }
        job.inner = { keys: Object.keys(value), i: 0, members: 0 };
        pieces.push((job.members++ ? ',' : '') + JSON.stringify(key) + ':{');
      }
      var inner = job.inner;
      while (inner.i < inner.keys.length) {
        var id = inner.keys[inner.i++];
        var one = memberText(id, value[id], job.replacer);
        if (one !== undefined) pieces.push((inner.members++ ? ',' : '') + JSON.stringify(id) + ':' + one);
        if ((inner.i & 255) === 0) {
          encodeMade(job, refsBefore);
          if (enough()) return false;
        }
      }
      pieces.push('}');
      job.inner = null;
      job.k++;
    }
    return true;
  }

  // The pieces made since the last call, encoded, unless the job's text can be no save's: the job
  // has written a photo reference, now or since `refsBefore`.
  function encodeMade(job, refsBefore) {
    if (refsWritten !== refsBefore) {
      job.refs = true;
      job.bytes = null;
    }
    if (!job.bytes || job.encoded === job.pieces.length) return;
    job.bytes.push(utf8.encode(job.pieces.slice(job.encoded).join('')));
    job.encoded = job.pieces.length;
  }

  // The text of a finished job, joined once; the pieces then go, their bytes made.
  function jobText(job) {
    if (job.pieces) {
      encodeMade(job, refsWritten);
      job.text = '{' + job.pieces.join('') + '}';
      job.pieces = null;
    }
    return job.text;
  }

  function never() {
    return false;
  }

  // JSON.stringify(tree, replacer), the same text. A tree is always a plain record.
  function treeText(tree, replacer) {
    if (!plainRecord(tree)) return JSON.stringify(tree, replacer);
    var job = textJob(tree, replacer, false);
    workOn(job, never);
    return jobText(job);
  }

  // A snapshot's tree: JSON.parse(text) with every photo reference given back its photo.
  function stateOf(text) {
    var tree = JSON.parse(text);
    if (text.indexOf(PHOTO_REF_JSON) >= 0) photosBack(tree);
    return tree;
  }

  // Puts back, at any depth, the photos that photoRef put references for.
  function photosBack(value) {
    if (!value || typeof value !== 'object') return;
    if (Array.isArray(value)) {
      for (var i = 0; i < value.length; i++) photosBack(value[i]);
      return;
    }
    for (var key in value) {
      if (!Object.prototype.hasOwnProperty.call(value, key)) continue;
      var v = value[key];
      if (key === 'photo' && typeof v === 'string' && v.startsWith(PHOTO_REF)) value[key] = photos[Number(v.slice(PHOTO_REF.length))];
      else photosBack(v);
    }
  }

  // --- The snapshot of the tree as it stands, made in idle moments after an edit settles, so the
  // edit that follows (the first key of a typing run, an undo) finds it made. Any change to the
  // tree drops it, and one under way starts over.

  var IDLE_SLICE_MS = 8;   // the least idle time a slice of the work goes on into
  var ready = { job: null, asked: 0 };

  function dropReadyState() {
    ready.job = null;
    if (ready.asked) cancelIdle(ready.asked);
    ready.asked = 0;
  }

  // The job of the snapshot of `tree` made ahead, finished now when idle moments made part of it;
  // null when none is under way for it. Every change drops the work, so what was made still holds.
  function readyJobOf(tree) {
    var job = ready.job;
    if (!job || job.tree !== tree) return null;
    if (!job.done) {
      if (tree !== S.tree) return null;
      workOn(job, never);
    }
    return job;
  }

  // The snapshot text of the open tree: the one made ahead when it is still the tree's, else made now.
  function stateNow() {
    var job = readyJobOf(S.tree);
    var text = job ? jobText(job) : treeText(S.tree, photoRef);
    dropReadyState();
    return text;
  }

  // The text a save sends, JSON.stringify(tree): the snapshot made ahead when it is the same text,
  // as it is while no photo in it stands as a reference.
  function saveText(tree) {
    var job = readyJobOf(tree);
    return job && !job.refs ? jobText(job) : treeText(tree);
  }

  // The same text as a save's body, in UTF-8: from the pieces encoded ahead where there are some.
  function saveBody(tree) {
    var job = readyJobOf(tree);
    if (job && job.bytes) return new Blob(['{'].concat(job.bytes, '}'));
    return new Blob([saveText(tree)]);
  }

  // Asks for the snapshot of the open tree to be made when the page is idle.
  function prepareState() {
    dropReadyState();
    if (!S.tree) return;
    ready.job = textJob(S.tree, photoRef, true);
    ready.asked = whenIdle(prepareSlice);
  }

  function prepareSlice(deadline) {
    ready.asked = 0;
    var job = ready.job;
    if (!job || job.done || job.tree !== S.tree) return;
    if (!workOn(job, function () { return deadline.timeRemaining() < IDLE_SLICE_MS / 4; })) {
      ready.asked = whenIdle(prepareSlice);
      return;
    }
    // Joined now, so that the first key of a typing run, which takes the snapshot, finds it whole:
    // the join of a large family's text, left to that key, held its redraw by as long.
    jobText(job);
  }

  // A browser without idle callbacks gets slices of a few milliseconds on a timer.
  function whenIdle(work) {
    if (typeof requestIdleCallback === 'function') return requestIdleCallback(work, { timeout: 5000 });
    return -setTimeout(function () {
      var until = performance.now() + IDLE_SLICE_MS;
      work({ timeRemaining: function () { return until - performance.now(); } });
    }, 50);
  }

  function cancelIdle(asked) {
    if (asked < 0) clearTimeout(-asked);
    else cancelIdleCallback(asked);
  }

  // --- Steps of typing. Such a step changes the texts of a person or two and of the tree, and its
  // note keeps them as they were, so that undoing it, or doing it again, puts them back in place.
  // Made again from the step's snapshot instead, a large family was parsed whole, compared person
  // by person and redrawn from new records: half a second at 50,000 people.

  // The texts a person's card and row show; a change to any other member is a change of more.
  var PERSON_TEXTS = ['name', 'honor', 'dates', 'note'];
  var TREE_TEXTS = ['title', 'subtitle'];

  // The note of a step about to be typed into `tree`: filled by keepTexts before each key writes.
  function textsNote(tree) {
    return { people: new Map(), tree: null, modified: tree.modified };
  }

  // A record's members in their order and the values of its texts (`names`) among them.
  function textsOf(record, names) {
    var texts = {};
    names.forEach(function (name) { if (own(record, name)) texts[name] = record[name]; });
    return { keys: Object.keys(record), names: names, texts: texts };
  }

  // Keeps in `note`, before a key writes them, the texts of `who` (a person's id, or "" for the
  // tree's title and subtitle) as the step found them; texts kept already are the step's own.
  function keepTexts(note, tree, who) {
    if (who === '') {
      if (!note.tree) note.tree = textsOf(tree, TREE_TEXTS);
    } else if (!note.people.has(who)) {
      note.people.set(who, textsOf(tree.people[who], PERSON_TEXTS));
    }
  }

  // Whether `tree` has the records a note names, each with the members the note found: every
  // opened tree's people have all their texts, so typing only ever changes values.
  function textsFit(note, tree) {
    var fit = !note.tree || sameValue(Object.keys(tree), note.tree.keys);
    note.people.forEach(function (was, id) {
      fit = fit && own(tree.people, id) && sameValue(Object.keys(tree.people[id]), was.keys);
    });
    return fit;
  }

  // The texts a note names as they stand in `tree`: the note of the way back.
  function textsNow(note, tree) {
    var now = { people: new Map(), tree: note.tree && textsOf(tree, TREE_TEXTS), modified: tree.modified };
    note.people.forEach(function (was, id) { now.people.set(id, textsOf(tree.people[id], PERSON_TEXTS)); });
    return now;
  }

  // Puts the noted texts back into `tree`, which they fit, and returns the ids of their people.
  function putTexts(note, tree) {
    if (note.tree) putRecordTexts(tree, note.tree);
    note.people.forEach(function (was, id) { putRecordTexts(tree.people[id], was); });
    tree.modified = note.modified;
    return Array.from(note.people.keys());
  }

  function putRecordTexts(record, kept) {
    kept.names.forEach(function (name) { if (own(kept.texts, name)) record[name] = kept.texts[name]; });
  }
