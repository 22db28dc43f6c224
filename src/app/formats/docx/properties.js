// The document properties, as the PDF's document information: the title and the author from
// the project data where given, the program that made it and when; nothing else about the user
// or the machine. They replace the package's own property parts, which would name a default
// author and the moment of packing.
import { CREATOR, clean } from '../pdf/index.js';

/** @param {string} value */
const xml = (value) => value.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

/**
 * The moment in UTC to the second, as the properties give dates.
 * @param {Date} when
 */
export function propertyDate(when) {
  return `${when.toISOString().slice(0, 19)}Z`;
}

/**
 * The parts `docProps/core.xml` and `docProps/app.xml`.
 * @param {{ project?: string, author?: string }} fields
 * @param {Date} created
 * @returns {{ path: string, data: string }[]}
 */
export function propertyParts(fields, created) {
  const title = clean(fields.project);
  const author = clean(fields.author);
  const date = propertyDate(created);
  const core =
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
    '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" ' +
    'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" ' +
    'xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">' +
    (title ? `<dc:title>${xml(title)}</dc:title>` : '') +
    (author ? `<dc:creator>${xml(author)}</dc:creator>` : '') +
    '<dc:language>de-DE</dc:language>' +
    `<dcterms:created xsi:type="dcterms:W3CDTF">${date}</dcterms:created>` +
    `<dcterms:modified xsi:type="dcterms:W3CDTF">${date}</dcterms:modified>` +
    '</cp:coreProperties>';
  const app =
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
    '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" ' +
    'xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">' +
    `<Application>${xml(CREATOR)}</Application>` +
    '</Properties>';
  return [{ path: 'docProps/core.xml', data: core }, { path: 'docProps/app.xml', data: app }];
}
