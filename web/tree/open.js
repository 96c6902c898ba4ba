// The tree library: one global FT of plain functions over plain tree documents.
// Loaded by the editor page as it stands and by Node through require().
(function (root) {
  'use strict';

