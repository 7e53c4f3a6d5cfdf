// Reads the URL corpus (a JSON array of {input, base?}) and prints, for each entry, what the
// JavaScript URL class gives: {href, protocol} or {failure: true}. Used by the URL tests as the
// reference parser.
'use strict';
const fs = require('fs');
const cases = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const out = cases.map((c) => {
  try {
    const u = c.base === undefined ? new URL(c.input) : new URL(c.input, c.base);
    return { href: u.href, protocol: u.protocol };
  } catch (e) {
    return { failure: true };
  }
});
process.stdout.write(JSON.stringify(out));
