// The work the picture pool takes: each job is one photo's, described by plain data (Blobs are
// shared with a worker, not copied), and done the same way wherever it runs.
import { thumbnailOf } from '../../media/index.js';
import { encodeImage } from '../pdf/index.js';

/** @typedef {import('../pdf/report.js').QualityLevel} QualityLevel */
/** @typedef {import('../pdf/report.js').Mark} Mark */

/**
 * @typedef {{ kind: 'thumbnail', kept: Blob, declared: { width: number, height: number }, turn: number, dated: boolean }} ThumbnailJob
 * @typedef {{ kind: 'report', bytes: import('../../media/image-meta/byte-window.js').ImageBytes, marks: readonly Mark[], levels: readonly QualityLevel[], turn: number, reduceTo: number }} ReportJob
 * @typedef {ThumbnailJob | ReportJob} Job
 */

/**
 * Does a job on this thread.
 * @param {Job} job
 * @returns {Promise<any>}
 */
export function performHere(job) {
  if (job.kind === 'thumbnail') return thumbnailOf(job.kept, job.declared, job.turn, job.dated);
  return encodeImage(job.bytes, job.marks, job.levels, job.turn, job.reduceTo);
}
