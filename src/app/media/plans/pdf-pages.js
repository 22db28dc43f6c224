// The pages of a PDF plan through Mozilla's pdf.js: its parser in a module worker of its own,
// its drawing on a canvas here. Served as a script of its own, imported when a PDF plan is read.
// Nothing is fetched but pdf.js's own shipped scripts (no font, character map, colour profile
// or WebAssembly files: what a page needs it carries, or pdf.js draws with its fallbacks; JPEG
// 2000 and JBIG2 images are decoded by its decoders compiled to JavaScript, imported by the
// worker from beside it), nothing of the document runs (no JavaScript, no forms or annotation
// layer; annotations are drawn as their appearance, as on paper).
import { getDocument, PDFWorker, AnnotationMode } from 'pdfjs-dist';

/** @typedef {import('pdfjs-dist').PDFDocumentProxy} PDFDocumentProxy */
/** @typedef {import('pdfjs-dist').PDFDocumentLoadingTask} PDFDocumentLoadingTask */

/** Why pdf.js refused a document: its exception's name. */
export const PASSWORD = 'PasswordException';

/**
 * pdf.js's parsing worker, once it has started and said so; a worker that fails to load (the
 * engine or its policy refusing it) is an error here instead of a wait without end.
 * @returns {Promise<Worker>}
 */
function startedWorker() {
  const worker = new Worker(new URL('./plan-pages-worker.js', import.meta.url), { type: 'module' });
  return new Promise((resolve, reject) => {
    const failed = () => {
      worker.terminate();
      reject(new Error('Der PDF-Leser konnte nicht starten.'));
    };
    worker.addEventListener('error', failed, { once: true });
    worker.addEventListener('message', () => {
      worker.removeEventListener('error', failed);
      resolve(worker);
    }, { once: true });
  });
}

/** An open PDF document and the worker that parses it. */
export class PdfPages {
  /**
   * @param {PDFDocumentLoadingTask} task
   * @param {PDFDocumentProxy} pdf
   * @param {PDFWorker} port pdf.js's side of the worker
   * @param {Worker} worker
   * @param {boolean} encrypted
   */
  constructor(task, pdf, port, worker, encrypted) {
    this.task = task;
    this.pdf = pdf;
    this.port = port;
    this.worker = worker;
    /** Whether the file is encrypted, also when it opens without a password. */
    this.encrypted = encrypted;
  }

  /**
   * Opens `bytes` (which pdf.js takes over). Fails with pdf.js's own exceptions: a
   * `PasswordException` for a file that needs a password, others for a damaged file.
   * @param {Uint8Array} bytes
   */
  static async open(bytes) {
    const worker = await startedWorker();
    // pdf.js ends only the workers it starts itself; this one is ended here.
    const port = new PDFWorker({ port: /** @type {any} */ (worker) });
    const task = getDocument(/** @type {import('pdfjs-dist/types/src/display/api.js').DocumentInitParameters} */ ({
      data: bytes,
      worker: port,
      // This pdf.js compiles no code from a document at all; the option stays off in case a
      // later one brings the compiling back.
      isEvalSupported: false,
      enableXfa: false,
      useWasm: false,
      wasmUrl: new URL('./plan-pages/', import.meta.url).href,
      useWorkerFetch: false,
      disableAutoFetch: true,
      disableStream: true,
      disableRange: true,
      verbosity: 0,
    }));
    try {
      const pdf = await task.promise;
      const { info } = await pdf.getMetadata();
      return new PdfPages(task, pdf, port, worker, !!(/** @type {any} */ (info)?.EncryptFilterName));
    } catch (error) {
      await task.destroy();
      port.destroy();
      worker.terminate();
      throw error;
    }
  }

  get count() {
    return this.pdf.numPages;
  }

  /**
   * Page `n`'s size in points as shown: its crop box turned by its rotation, in user units.
   * @param {number} n from 1
   */
  async size(n) {
    const viewport = (await this.pdf.getPage(n)).getViewport({ scale: 1 });
    return { width: viewport.width, height: viewport.height };
  }

  /**
   * Page `n` drawn upright on white with its longer side `edge` pixels, as PNG.
   * @param {number} n from 1
   * @param {number} edge
   * @returns {Promise<Blob>}
   */
  async render(n, edge) {
    const page = await this.pdf.getPage(n);
    const whole = page.getViewport({ scale: 1 });
    const viewport = page.getViewport({ scale: edge / Math.max(whole.width, whole.height) });
    const canvas = document.createElement('canvas');
    canvas.width = Math.max(1, Math.round(viewport.width));
    canvas.height = Math.max(1, Math.round(viewport.height));
    try {
      await page.render({ canvas, viewport, annotationMode: AnnotationMode.ENABLE, background: 'rgb(255,255,255)' }).promise;
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
      if (!blob || blob.size === 0) throw new Error('Die PDF-Seite konnte nicht gezeichnet werden.');
      return /** @type {Blob} */ (blob);
    } finally {
      canvas.width = canvas.height = 0;
      page.cleanup();
    }
  }

  async close() {
    try {
      await this.task.destroy();
    } finally {
      this.port.destroy();
      this.worker.terminate();
    }
  }
}
