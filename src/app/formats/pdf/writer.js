// Streaming PDF object writer: every piece goes to the sink as soon as it is formed, so a
// report never lies in memory as a whole. Numbers can be reserved and written later.

/** The first 19 bytes of every report: version line and a binary comment line. */
export const FILE_HEADER = '%PDF-1.6\n%\u00e2\u00e3\u00cf\u00d3\n';

/** @typedef {(bytes: Uint8Array) => (void | Promise<unknown>)} Sink */
/** @typedef {string | Uint8Array} Piece */

const utf8 = new TextEncoder();

/** @param {Piece | ArrayBuffer} piece */
function bytesOf(piece) {
  if (typeof piece === 'string') return utf8.encode(piece);
  if (piece instanceof Uint8Array) return piece;
  if (piece instanceof ArrayBuffer) return new Uint8Array(piece);
  throw new TypeError('PDF-Teil muss Text oder Bytes sein.');
}

export class Pdf {
  /** @param {Sink} sink receives each piece once; the writer waits for it */
  constructor(sink) {
    this.sink = sink;
    /** Bytes handed to the sink so far: the offset of the next byte. */
    this.length = 0;
    /** Byte offset per object number; null while reserved but not yet written. @type {(number | null)[]} */
    this.offsets = [null];
  }

  /**
   * Hands one text (as UTF-8) or byte array to the sink. Byte arrays go on uncopied.
   * @param {Piece | ArrayBuffer} piece
   */
  async write(piece) {
    const bytes = bytesOf(piece);
    this.length += bytes.length;
    await this.sink(bytes);
  }

  /** @returns {number} a new object number, to be written later with `put` */
  reserve() {
    this.offsets.push(null);
    return this.offsets.length - 1;
  }

  /**
   * Writes an object under a reserved number.
   * @param {number} number
   * @param {Piece | Piece[]} object
   * @returns {Promise<number>}
   */
  async put(number, object) {
    // Writing an unreserved number, or one twice, would leave a table that lies about the file.
    if (!Number.isInteger(number) || number < 1 || number >= this.offsets.length || this.offsets[number] !== null) {
      throw new Error('PDF-Objektnummer ungültig.');
    }
    this.offsets[number] = this.length;
    await this.write(`${number} 0 obj\n`);
    for (const part of Array.isArray(object) ? object : [object]) await this.write(part);
    await this.write('\nendobj\n');
    return number;
  }

  /**
   * @param {Piece | Piece[]} object
   * @returns {Promise<number>}
   */
  add(object) {
    return this.put(this.reserve(), object);
  }

  /**
   * Adds a stream object; the writer supplies /Length.
   * @param {string} dictionary dictionary body, may be empty
   * @param {Uint8Array | string} data
   * @returns {Promise<number>}
   */
  stream(dictionary, data) {
    const bytes = bytesOf(data);
    return this.add([`<< ${dictionary} /Length ${bytes.length} >>\nstream\n`, bytes, '\nendstream']);
  }

  /**
   * Writes the cross-reference table and the trailer.
   * @param {number} root object number of the document catalog
   * @param {number} [info] object number of the document information, if there is one
   * @returns {Promise<number>} the file's size in bytes
   */
  async finish(root, info = 0) {
    const start = this.length;
    const count = this.offsets.length;
    if (this.offsets.some((offset, i) => i > 0 && offset === null)) throw new Error('PDF-Objekt fehlt.');
    let table = `xref\n0 ${count}\n0000000000 65535 f \n`;
    for (let i = 1; i < count; i++) table += `${String(this.offsets[i]).padStart(10, '0')} 00000 n \n`;
    await this.write(table);
    const entries = `/Size ${count} /Root ${root} 0 R${info > 0 ? ` /Info ${info} 0 R` : ''}`;
    await this.write(`trailer\n<< ${entries} >>\nstartxref\n${start}\n%%EOF\n`);
    return this.length;
  }
}
