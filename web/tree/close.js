  var FT = {
    // Members in their fixed order. Each section uncomments its own entries as it defines them.
    HONORS: HONORS,
    THEMES: THEMES,
    blank: blank,
    person: person,
    union: union,
    unionsOf: unionsOf,
    kidsOf: kidsOf,
    spouseOf: spouseOf,
    parentUnion: parentUnion,
    addChild: addChild,
    addSpouse: addSpouse,
    addParents: addParents,
    remove: remove,
    move: move,
    walk: walk,
    count: count,
    parseList: parseList,
    toList: toList,
    parseName: parseName,
    isolate: isolate,
    andName: andName,
    peopleText: peopleText,
    gensText: gensText,
    render: render,
    scene: scene,
    sceneEstimated: sceneEstimated,
    measurePending: measurePending,
    knownLetters: knownLetters,
    learnLetters: learnLetters,
    svgOf: svgOf,
    pieceIndex: pieceIndex,
    svgIn: svgIn,
    sketchOf: sketchOf,
    merge: merge
  };

  root.FT = FT;
  if (typeof module === 'object' && module && module.exports) module.exports = FT;
})(typeof globalThis !== 'undefined' ? globalThis : this);
