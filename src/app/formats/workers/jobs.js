// The work the picture pool takes: each job is one photo's, described by plain data (Blobs are
// shared with a worker, not copied), and done the same way wherever it runs.
import { thumbnailOf, Picture } from '../../media/index.js';
import { encodeImage } from '../pdf/index.js';

/** @typedef {import('../pdf/report.js').QualityLevel} QualityLevel */
/** @typedef {import('../pdf/report.js').Mark} Mark */

/**
 * @typedef {{ kind: 'thumbnail', kept: Blob, declared: { width: number, height: number }, turn: number, dated: boolean }} ThumbnailJob
 * @typedef {{ kind: 'report' } & import('../pdf/report.js').ImageRequest} ReportJob
 * @typedef {ThumbnailJob | ReportJob} Job
 */

/**
 * Does a job on this thread.
 * @param {Job} job
 * @returns {Promise<any>}
 */
export function performHere(job) {
  if (job.kind === 'thumbnail') return thumbnailOf(new Picture(job.kept, { turn: job.turn }), job);
  return encodeImage(job);
}
