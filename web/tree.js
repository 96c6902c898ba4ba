// The tree library: one global FT of plain functions over plain tree documents.
// Loaded by the editor page as it stands and by Node through require().
(function (root) {
  'use strict';

  // ===== model: tree document, operations, names and the quick list =====
  // (model section: owned by the tree model work)

  // ===== drawing: styles, measuring, cards, layouts, composition =====
  // (drawing section: owned by the drawing work)

  var FT = {
    // Members in their fixed order. Each section uncomments its own entries as it defines them.
    // HONORS: HONORS,
    // THEMES: THEMES,
    // blank: blank,
    // person: person,
    // union: union,
    // unionsOf: unionsOf,
    // kidsOf: kidsOf,
    // spouseOf: spouseOf,
    // parentUnion: parentUnion,
    // addChild: addChild,
    // addSpouse: addSpouse,
    // addParents: addParents,
    // remove: remove,
    // move: move,
    // walk: walk,
    // count: count,
    // parseList: parseList,
    // toList: toList,
    // parseName: parseName,
    // render: render
  };

  root.FT = FT;
  if (typeof module === 'object' && module && module.exports) module.exports = FT;
})(typeof globalThis !== 'undefined' ? globalThis : this);
