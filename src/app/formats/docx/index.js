// The report as a Word document, written with the `docx` package: for now one page with the
// report's title and each photo's caption, so that the save around it can be built and tried.
import { Document, Packer, Paragraph, TextRun } from 'docx';

/**
 * @param {{ project?: string, photos: { caption: string }[] }} input what the PDF report takes
 * @param {(bytes: Uint8Array) => Promise<void> | void} write the save target's write
 * @param {(step: number, total: number) => void} progress
 * @param {unknown} [renderer] the report's renderer, as the PDF report gets it
 */
export async function writeWordReport(input, write, progress, renderer) {
  const total = input.photos.length;
  /** @type {Paragraph[]} */
  const lines = [];
  for (const [i, photo] of input.photos.entries()) {
    progress(i, total);
    lines.push(new Paragraph({ children: [new TextRun(`Foto ${i + 1}: ${photo.caption}`)] }));
    // A step the busy dialog can show.
    await new Promise((resolve) => setTimeout(resolve));
  }
  const title = new Paragraph({ children: [new TextRun({ text: input.project || 'Fotodokumentation', bold: true })] });
  const document = new Document({ creator: 'MerkaloBilder 1.0.0', sections: [{ children: [title, ...lines] }] });
  const bytes = new Uint8Array(await Packer.toArrayBuffer(document));
  progress(total, total);
  await write(bytes);
}
