// The tree library: one global FT of plain functions over plain tree documents.
// Written one file per concern under web/tree/ and joined in the order of parts.txt, this file
// first: the build joins them into the script the pages embed, and web/tree.js for Node.
(function (root) {
  'use strict';

